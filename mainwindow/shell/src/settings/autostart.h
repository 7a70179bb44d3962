// Automatic start at log-in: a desktop entry in the user's autostart folder runs the launcher.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/visibility.h"

namespace homedeck::autostart {

// "<XDG config home>/autostart/zv.desktop".
QString DefaultEntryPath();
// The launcher "zv" in the folder of the running program.
QString DefaultLauncher();

bool EntryExists(const QString& entry);
// The entry's text: it runs `launcher` with no arguments. Empty when the path cannot stand in
// an entry (a line break in it).
ZV_TEST_API QByteArray EntryText(const QString& launcher);
// Writes the entry (and its folder) at once; false when it cannot be written.
ZV_TEST_API bool WriteEntry(const QString& entry, const QString& launcher);
// True when no entry is left.
bool RemoveEntry(const QString& entry);

}  // namespace homedeck::autostart
