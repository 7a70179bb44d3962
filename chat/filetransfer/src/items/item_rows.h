// The size of a file-transfer item and its rows, top to bottom: caption, name, progress bar,
// speed and amount, buttons. The rows keep the skin's places while the fonts fit them.
#pragma once

#include "port/visibility.h"

namespace talkpane {

inline constexpr int kItemWidth = 222;
inline constexpr int kItemHeight = 109;
inline constexpr int kItemProgressHeight = 10;

struct ItemRows {
  int textHeight = 0;    // caption, name, speed and amount
  int buttonHeight = 0;  // the buttons' captions
  int captionTop = 0;
  int nameTop = 0;
  int progressTop = 0;
  int figuresTop = 0;  // speed and amount
  int buttonsTop = 0;
};

// The rows for the measured line heights of the texts and of the buttons' captions.
ZV_TEST_API ItemRows LayOutItemRows(int textLine, int buttonLine);

}  // namespace talkpane
