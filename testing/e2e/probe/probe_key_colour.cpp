/*
 * A dynamic property on each top-level window remembers whether it was looked at: a Show event
 * inside the window clears it, the lookup sets it, so repeated requests do not grab an unchanged
 * window again.
 */
#include "probe_key_colour.h"

#include <QEvent>
#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include "probe_windows.h"
#include "testing/ui/key_colour_pixels.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

constexpr char kLookedAt[] = "zvProbeKeyColourLookedAt";

}  // namespace

void noteShown(QObject* watched, const QEvent* event) {
  if (event->type() != QEvent::Show) return;
  // A page or panel shown inside a window changes what the window shows as well.
  if (auto* widget = qobject_cast<QWidget*>(watched)) widget->window()->setProperty(kLookedAt, false);
}

QJsonArray lookForKeyColour(bool again) {
  QJsonArray found;
  for (QWidget* window : topLevelWindows()) {
    // A window without the property reads as not looked at. Hidden and minimized ones are skipped
    // unmarked, so they stay due.
    if (!window->isVisible() || window->isMinimized() || (!again && window->property(kLookedAt).toBool())) continue;
    window->setProperty(kLookedAt, true);
    if (const int pixels = testing_ui::KeyColourPixels(window->grab().toImage()); pixels > 0)
      found.append(QJsonObject{{u"title"_s, titleOf(window)}, {u"pixels"_s, pixels}});
  }
  return found;
}

}  // namespace zv_probe
