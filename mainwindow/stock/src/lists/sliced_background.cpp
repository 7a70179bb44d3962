/*
 * Draws a picture over a strip in two or three pieces, so that the strip's width can vary without
 * stretching the picture's ends sideways.
 */
#include "lists/sliced_background.h"

#include <algorithm>

#include "port/ui/gdi.h"

namespace homedeck::stock {

namespace {
constexpr int kEdge = 5;
constexpr int kMiddleColumns = 10;
}  // namespace

void DrawSlicedBackground(CDC* dc, const CRect& client, const CBitmap& picture) {
  if (picture.IsNull()) return;
  const int width = picture.Width();
  const int height = picture.Height();
  const int right = client.Width() - kEdge;
  // A picture 30 wide on a client 100 wide gives right 95 and leftEnd 25, and the middle fills 25
  // to 95. On a client 20 wide both are 15, so the left piece is cut short and the middle skipped.
  const int leftEnd = std::min(right, width - kEdge);
  const auto draw = [&](int from, int to, int sourceLeft, int sourceWidth) {
    dc->DrawBitmap(CRect(client.left + from, client.top, client.left + to, client.bottom), picture,
                   CRect(sourceLeft, 0, sourceLeft + sourceWidth, height));
  };
  draw(0, leftEnd, 0, leftEnd);
  if (leftEnd < right) draw(leftEnd, right, kEdge, kMiddleColumns);
  draw(right, client.Width(), width - kEdge, kEdge);
}

}  // namespace homedeck::stock
