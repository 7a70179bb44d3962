/*
 * Computes where a hover card's top-left corner goes from the screen rectangle, the card's size
 * and the anchor, keeping no state between calls.
 */
#include "cards/card_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace homedeck::cards {
namespace {

constexpr LONG kChatBottomMargin = 50;

LONG BesideLeftFirst(const CRect& screen, LONG width, const CRect& anchor) {
  // With the screen's left at 0 and a width of 250, an anchor starting at 300 gives x = 50; one
  // starting at 200 puts the card at its right edge.
  return anchor.left - screen.left > width ? anchor.left - width : anchor.right;
}

}  // namespace

CRect ScreenOf(const CRect& anchor) {
  const CPoint centre = anchor.CenterPoint();
  QScreen* screen = QGuiApplication::screenAt(QPoint(centre.x, centre.y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect geometry = screen->geometry();
  // QRect::right() is left + width - 1, so the exclusive edges are summed from the size.
  return CRect(geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height());
}

CPoint MainCardPosition(const CRect& screen, CSize card, int top, const CRect& anchor) {
  LONG y = top;
  if (y + card.cy > screen.bottom) y = screen.bottom - card.cy;
  return {BesideLeftFirst(screen, card.cx, anchor), y};
}

CPoint ChatCardPosition(const CRect& screen, CSize card, int top, const CRect& anchor) {
  const LONG x = anchor.right + card.cx < screen.right ? anchor.right : anchor.left - card.cx;
  const LONG bottom = screen.bottom - kChatBottomMargin;
  // A screen bottom of 1080 gives a limit of 1030: a card 135 high asked for at 900 would end at
  // 1035 and moves up to 895.
  const LONG y = top + card.cy < bottom ? top : bottom - card.cy;
  return {x, y};
}

CPoint GroupCardPosition(const CRect& screen, CSize card, int top, const CRect& anchor) {
  return {BesideLeftFirst(screen, card.cx, anchor), top};
}

}  // namespace homedeck::cards
