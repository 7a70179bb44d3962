#include "lookkit/skin_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "lookkit/scroll_skin.h"
#include "port/ui/gdi.h"

namespace lookkit {
namespace {

constexpr int kVerticalThickness = 14;
constexpr int kHorizontalThickness = 16;

}  // namespace

SkinScrollBar::SkinScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  setAttribute(Qt::WA_Hover);
}

QSize SkinScrollBar::sizeHint() const {
  QSize hint = QScrollBar::sizeHint();
  if (orientation() == Qt::Vertical)
    hint.setWidth(kVerticalThickness);
  else
    hint.setHeight(kHorizontalThickness);
  return hint;
}

void SkinScrollBar::paintEvent(QPaintEvent* event) {
  if (ScrollBarSkin().isNull()) {
    QScrollBar::paintEvent(event);
    return;
  }
  QStyleOptionSlider option;
  initStyleOption(&option);
  const UINT bar = orientation() == Qt::Horizontal ? SB_HORZ : SB_VERT;
  // The style's places of the parts are also where it hit-tests them.
  struct Part {
    QStyle::SubControl control;
    UINT number;
  };
  const Part parts[] = {{QStyle::SC_ScrollBarSubLine, HTSCROLL_LEFT},
                        {QStyle::SC_ScrollBarAddLine, HTSCROLL_RIGHT},
                        {QStyle::SC_ScrollBarSubPage, HTSCROLL_PAGELEFT},
                        {QStyle::SC_ScrollBarAddPage, HTSCROLL_PAGERIGHT},
                        {QStyle::SC_ScrollBarSlider, HTSCROLL_THUMB}};
  CDC dc(this);
  for (const Part& part : parts) {
    const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &option, part.control, this);
    if (r.isEmpty()) continue;
    UINT state = CDIS_DEFAULT;
    if (!isEnabled())
      state = CDIS_DISABLED;
    else if ((option.activeSubControls & part.control) && (option.state & QStyle::State_Sunken))
      state = CDIS_SELECTED;
    else if ((option.activeSubControls & part.control) && (option.state & QStyle::State_MouseOver))
      state = CDIS_HOT;
    NMCSBCUSTOMDRAW draw;
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.hdc = &dc;
    draw.rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    draw.uItem = part.number;
    draw.uState = state;
    draw.nBar = bar;
    HandleCustomDraw(0, &draw);
  }
}

void InstallSkinScrollBars(QAbstractScrollArea* area) {
  if (!area) return;
  area->setVerticalScrollBar(new SkinScrollBar(Qt::Vertical, area));
  area->setHorizontalScrollBar(new SkinScrollBar(Qt::Horizontal, area));
}

}  // namespace lookkit
