// The small files the client shares with the upgrade program: INI values written the way the
// upgrade program reads them (code page 936, CRLF lines), and the garbage list of files the
// upgrade program moved aside.
#pragma once

#include <QString>

namespace kernel::upgrade {

// Sets `key` of `section` in the INI file, keeping every other line; creates the file, the
// section or the key when missing. False when the file cannot be written.
[[nodiscard]] bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                                      const QString& value);

// Deletes the files the garbage list names (one full path a line) that lie inside
// `installFolder`; lines naming a missing file, a folder or a file outside the installation
// are dropped. The list is rewritten with the files that could not be deleted, or removed
// when none is left. Returns how many files were deleted.
int CleanGarbageList(const QString& listPath, const QString& installFolder);

}  // namespace kernel::upgrade
