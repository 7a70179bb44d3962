#include "items/item_rows.h"

#include <algorithm>

namespace talkpane {

namespace {

// The skin's rows assume 12-pixel texts.
constexpr int kSkinLineHeight = 12;
constexpr int kCaptionTop = 21;
constexpr int kNameTop = 39;
constexpr int kProgressTop = 61;
constexpr int kFiguresTop = 78;
constexpr int kButtonsTop = 91;

// A row's top: the skin's, or higher when the row would reach into the one below it.
int RowTop(int skinTop, int height, int nextTop) { return std::min(skinTop, nextTop - height); }

}  // namespace

ItemRows LayOutItemRows(int textLine, int buttonLine) {
  // Laid from the bottom up, so a taller line moves a row up just enough to clear the next.
  ItemRows rows;
  rows.textHeight = std::max(kSkinLineHeight, textLine);
  rows.buttonHeight = std::max(kSkinLineHeight, buttonLine);
  rows.buttonsTop = RowTop(kButtonsTop, rows.buttonHeight, kItemHeight);
  rows.figuresTop = RowTop(kFiguresTop, rows.textHeight, rows.buttonsTop);
  rows.progressTop = RowTop(kProgressTop, kItemProgressHeight, rows.figuresTop);
  rows.nameTop = RowTop(kNameTop, rows.textHeight, rows.progressTop);
  rows.captionTop = RowTop(kCaptionTop, rows.textHeight, rows.nameTop);
  return rows;
}

}  // namespace talkpane
