// The answer a user gives the next file dialog: the probe stands in for the desktop's file
// dialogs, which the offscreen client cannot show to anyone.
#pragma once

#include <QJsonObject>
#include <QString>

namespace zv_probe {

// The next open, save or folder dialog the client asks for answers `path` at once, as a user
// typing it and pressing the dialog's button; later dialogs are the desktop's again.
QJsonObject answerNextFileDialog(const QString& path);

}  // namespace zv_probe
