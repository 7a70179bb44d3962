// The skin's key colours (magenta, and the bitmaps' near-magenta) left showing in a drawn
// window: a picture whose see-through pixels were drawn as they are.
#pragma once

class QImage;

namespace testing_ui {

// Key-coloured pixels in patches of at least 2 × 2 (a stock chart's one-pixel magenta lines
// are drawn on purpose and never form one).
int KeyColourPixels(const QImage& picture);

}  // namespace testing_ui
