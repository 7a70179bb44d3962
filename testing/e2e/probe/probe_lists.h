// The probe's requests on the client's own list controls: the contact lists of the main
// window, its tab rows and the buttons of toolbars.
#pragma once

#include <functional>

#include <QJsonObject>

class QWidget;

namespace zv_probe {

// The contact lists of the visible windows: folders and items.
QJsonObject lists();
// Double-clicks the item `id` in the shown contact list that holds it.
QJsonObject activate(qint64 id, std::function<void()>& input);
// Clicks the tab `tab` of a tab row control.
QJsonObject selectTab(QWidget* control, int tab, std::function<void()>& input);
// Clicks the button of the command `command` on a toolbar control.
QJsonObject clickToolbarButton(QWidget* control, int command, std::function<void()>& input);

}  // namespace zv_probe
