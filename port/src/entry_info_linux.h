// The entry information of file_entries.h from a stat record, shared by the entry functions
// and the directory reader.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>

#include "port/file_entries.h"

namespace port::detail {

inline QByteArray NativePath(const QString& path) { return QFile::encodeName(path); }

EntryInfo InfoFromStat(const struct stat& st, const QString& name);

}  // namespace port::detail
