/*
 * A scroll bar painted from the skin bitmap but laid out by the Qt style. The mouse handlers
 * record the hovered and the pressed part and ask for a repaint; paintEvent turns the two into a
 * state for each part and passes it to HandleCustomDraw. InstallSkinScrollBars gives a scroll area
 * a pair of these bars.
 */
#include "lookkit/skin_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "lookkit/scroll_skin.h"
#include "port/ui/gdi.h"

namespace lookkit {
namespace {

// As wide as the arrow pictures across the bar, 14 and 16 pixels, so they need no scaling there.
constexpr int kVerticalThickness = 14;
constexpr int kHorizontalThickness = 16;

}  // namespace

SkinScrollBar::SkinScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  // event() relies on this attribute for its hover events.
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

QStyle::SubControl SkinScrollBar::PartAt(const QPoint& point) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
}

bool SkinScrollBar::event(QEvent* event) {
  // The style option of a scroll bar does not carry the part under the mouse: follow it.
  const QEvent::Type type = event->type();
  if (type == QEvent::HoverEnter || type == QEvent::HoverMove || type == QEvent::HoverLeave) {
    const QStyle::SubControl hovered =
        type == QEvent::HoverLeave ? QStyle::SC_None : PartAt(static_cast<QHoverEvent*>(event)->position().toPoint());
    if (hovered != m_hovered) {
      m_hovered = hovered;
      update();
    }
  }
  return QScrollBar::event(event);
}

void SkinScrollBar::mousePressEvent(QMouseEvent* event) {
  // Taken before the base class runs, as its handling can move the slider and put another part
  // under the mouse.
  if (event->button() == Qt::LeftButton) m_pressed = PartAt(event->position().toPoint());
  QScrollBar::mousePressEvent(event);
  update();
}

void SkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  QScrollBar::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) m_pressed = QStyle::SC_None;
  update();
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
    // Disabled parts use the normal pictures, since the skin tables have none for that state.
    // While one part is held down no other turns hot.
    UINT state = CDIS_DEFAULT;
    if (!isEnabled())
      state = CDIS_DISABLED;
    else if (m_pressed == part.control)
      state = CDIS_SELECTED;
    else if (m_pressed == QStyle::SC_None && m_hovered == part.control && underMouse())
      state = CDIS_HOT;
    NMCSBCUSTOMDRAW draw;
    // HandleCustomDraw returns without painting for CDDS_PREPAINT, so an item stage is needed.
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.hdc = &dc;
    // QRect::right() is the last pixel inside, RECT's the first outside: a part 14 wide at 0 has
    // right() 13 and needs 14.
    draw.rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    draw.uItem = part.number;
    draw.uState = state;
    draw.nBar = bar;
    HandleCustomDraw(0, &draw);
  }
}

void InstallSkinScrollBars(QAbstractScrollArea* area) {
  if (!area) return;
  // The area takes ownership and deletes the bar it had.
  area->setVerticalScrollBar(new SkinScrollBar(Qt::Vertical, area));
  area->setHorizontalScrollBar(new SkinScrollBar(Qt::Horizontal, area));
}

}  // namespace lookkit
