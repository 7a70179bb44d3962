/*
 * Scores a window's or control's own painting, fetched from the client, against a grab of the same
 * rectangle of the X screen, pixel by pixel. The wait in shownOnScreen looks up the place afresh
 * on each try, clips it to the screen and compares the two pictures, so a window still moving or
 * being drawn gets further tries. Place and share outlive the wait to word the failure.
 */
#include "on_screen.h"

#include <cstdlib>

#include <QImage>
#include <QJsonArray>

#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {

namespace {

// Pixels of the screen that may differ from the painting: a blinking caret, say.
constexpr double kLeastShareShown = 0.99;

bool SameColour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The share of the screen's pixels `shown` that show the painting's `part` (0 to 1).
double ShareShown(const QImage& painting, const QImage& shown, const QRect& part) {
  // A missing picture or a grab of another size scores 0, so the wait goes on; past this check
  // each x, y of the part lies inside the grab.
  if (painting.isNull() || shown.isNull() || shown.size() != part.size()) return 0;
  qsizetype same = 0;
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x) {
      const QPoint at = part.topLeft() + QPoint(x, y);
      // Points outside the painting count as differing, because the divisor is the whole part: of
      // 100 x 50 pixels, 4950 must match to reach 0.99.
      if (painting.rect().contains(at) && SameColour(painting.pixel(at), shown.pixel(x, y))) ++same;
    }
  return double(same) / (double(part.width()) * part.height());
}

}  // namespace

QRect placeOnScreen(ClientProcess& client, const QString& window, int id) {
  if (id != 0) {
    const QJsonObject control = client.control(window, id);
    if (!control[u"visible"_s].toBool()) return {};
    const QJsonArray r = control[u"screen"_s].toArray();
    return QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
  }
  const QJsonObject w = shownWindow(client, window);
  return w.isEmpty() ? QRect() : QRect(w[u"x"_s].toInt(), w[u"y"_s].toInt(), w[u"w"_s].toInt(), w[u"h"_s].toInt());
}

::testing::AssertionResult shownOnScreen(ClientProcess& client, XScreen& screen, const QString& window, int id) {
  if (!screen.ok()) return ::testing::AssertionFailure() << "no X server";
  QRect place;
  double share = 0;
  const bool shown = client.waitUntil([&] {
    place = placeOnScreen(client, window, id);
    // The part on the screen, in the window's (or control's) own coordinates.
    const QRect visible = place.intersected(screen.Area());
    if (visible.isEmpty()) return false;
    // With the window at x = -30 and the screen starting at 0, the grab's column 0 is compared
    // with the painting's column 30.
    share = ShareShown(client.pixels(window, id), screen.Grab(visible), visible.translated(-place.topLeft()));
    return share >= kLeastShareShown;
  });
  if (shown) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << window.toStdString();
  if (id != 0) failure << " control " << id;
  if (place.isEmpty()) return failure << " is not shown";
  return failure << " shows on the screen in " << share * 100 << "% of its place (" << place.x() << ", " << place.y()
                 << ", " << place.width() << " x " << place.height() << ")";
}

}  // namespace e2e
