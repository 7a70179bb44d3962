// The skin's key colour (magenta) left showing in the client's windows: a picture whose key
// pixels were drawn as they are instead of see-through. Each top-level window is looked at
// once each time it, or a control, page or panel inside it, is shown (at the probe's next
// request), and the shown ones once more when a test asks at its end.
#pragma once

#include <QJsonArray>

class QEvent;
class QObject;

namespace zv_probe {

// A window that shows something new is looked at again: called with every event the
// application sees.
void noteShown(QObject* watched, const QEvent* event);
// Looks at the shown windows not looked at since they were shown (all shown windows when
// `again`); answers each window found with key colour as {"title", "pixels"}.
QJsonArray lookForKeyColour(bool again);

}  // namespace zv_probe
