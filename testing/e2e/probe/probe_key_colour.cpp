#include "probe_key_colour.h"

#include <QEvent>
#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include "probe_windows.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

constexpr char kLookedAt[] = "zvProbeKeyColourLookedAt";

bool keyLike(QRgb p) { return qRed(p) >= 224 && qBlue(p) >= 224 && qGreen(p) <= 48; }

}  // namespace

int keyColourPixels(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y + 1 < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* below = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
    for (int x = 0; x + 1 < image.width(); ++x)
      count += keyLike(line[x]) && keyLike(line[x + 1]) && keyLike(below[x]) && keyLike(below[x + 1]);
  }
  return count;
}

void noteShown(QObject* watched, const QEvent* event) {
  if (event->type() != QEvent::Show) return;
  // A page or panel shown inside a window changes what the window shows as well.
  if (auto* widget = qobject_cast<QWidget*>(watched)) widget->window()->setProperty(kLookedAt, false);
}

QJsonArray lookForKeyColour(bool again) {
  QJsonArray found;
  for (QWidget* window : topLevelWindows()) {
    if (!window->isVisible() || window->isMinimized() || (!again && window->property(kLookedAt).toBool())) continue;
    window->setProperty(kLookedAt, true);
    if (const int pixels = keyColourPixels(window->grab().toImage()); pixels > 0)
      found.append(QJsonObject{{u"title"_s, titleOf(window)}, {u"pixels"_s, pixels}});
  }
  return found;
}

}  // namespace zv_probe
