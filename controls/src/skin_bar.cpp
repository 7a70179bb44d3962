/*
 * Makes vertical scroll bars in the skin's look, fits them to their content and passes on the
 * custom draw notices of skinned scroll bars. A bar starts hidden; FitSkinBar then places it along
 * the parent's right edge and decides whether it shows.
 */
#include "widgetry/skin_bar.h"

#include <QProxyStyle>

#include "lookkit/drawing.h"
#include "lookkit/scroll_skin.h"
#include "lookkit/skin_scroll_bar.h"

using namespace Qt::StringLiterals;

namespace widgetry {
namespace {

constexpr int kBarSize = 14;

// Fixes the bar's thickness, arrow length and shortest thumb.
class BarStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_ScrollBarExtent:
      case PM_ScrollBarSliderMin:
        return kBarSize;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

}  // namespace

void EnsureScrollBarSkin() {
  static bool loaded = false;
  if (loaded) return;
  // Set before the loading, so the skin is loaded at most once, even if that attempt fails.
  loaded = true;
  CoolSB_InitializeApp();
  InitSkin(lookkit::SkinPath(u"public\\scrollbar\\sbskin.bmp"_s));
}

QScrollBar* CreateSkinBar(QWidget* parent) {
  EnsureScrollBarSkin();
  auto* bar = new lookkit::SkinScrollBar(Qt::Vertical, parent);
  auto* style = new BarStyle();
  // QWidget::setStyle does not take ownership, so the bar is made the style's parent and deletes
  // it with itself.
  style->setParent(bar);
  bar->setStyle(style);
  bar->setFixedWidth(kBarSize);
  bar->setAttribute(Qt::WA_Hover);
  bar->hide();
  return bar;
}

bool FitSkinBar(QScrollBar& bar, int contentHeight, int pageHeight, int step) {
  // A content one pixel taller than the page shows no bar either.
  const bool shown = contentHeight > pageHeight + 1;
  if (shown) {
    // The range is the hidden part: content 500 on a page of 200 scrolls from 0 to 300. When the
    // bar is hidden, its old range and position stay.
    bar.setRange(0, contentHeight - pageHeight);
    bar.setPageStep(pageHeight);
    bar.setSingleStep(step);
    bar.setGeometry(bar.parentWidget()->width() - kBarSize, 0, kBarSize, pageHeight);
  }
  bar.setVisible(shown);
  return shown;
}

bool ForwardScrollCustomDraw(NMHDR* header, LRESULT* result) {
  // False tells the caller to handle the notice itself; the result is then left unwritten.
  if (!header || header->code != NM_COOLSB_CUSTOMDRAW) return false;
  const LRESULT answer = HandleCustomDraw(0, reinterpret_cast<NMCSBCUSTOMDRAW*>(header));
  if (result) *result = answer;
  return true;
}

}  // namespace widgetry
