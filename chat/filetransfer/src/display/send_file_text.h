// The configured file-transfer texts: a format whose places take the arguments; peer texts
// enter only as arguments, never as the format.
#pragma once

#include <QString>
#include <QStringList>

namespace talkpane {

QString SendFileText(const QString& key, const QStringList& args = {});

}  // namespace talkpane
