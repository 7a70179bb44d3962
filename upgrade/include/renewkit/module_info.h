// One module of the client as the version list publishes it and the state file tracks it,
// and the flat encoding both files use: nine zero-terminated code page 936 texts and four
// 32-bit little-endian integers a record, a 32-bit count before the records.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace renewkit {

enum class DownloadState : qint32 { kNone = 0, kDownloaded = 1, kCancelled = 2, kFailed = 3 };

struct CModuleInfo {
  QString name;           // module file name; records match by it without regard to case
  QString installFolder;  // below the install root: empty, or "\sub" (stored form)
  QString isCompress;     // "1": a package to extract
  QString version;        // compared for exact equality only
  QString text5;          // carried unchanged
  QString describe;       // carried unchanged
  QString downAddress;
  QString targetPath;  // working folder joined with the name
  QString localPath;   // download folder joined with the address's file name
  qint32 size = 0;
  qint32 installPending = 1;
  qint32 downloadState = 0;
  qint32 downloadPending = 1;

  bool operator==(const CModuleInfo&) const = default;
};

using ModuleList = QList<CModuleInfo>;

QByteArray EncodeModules(const ModuleList& modules);
// Reads a flat list from `data` at `offset` and moves `offset` past it; false (and an empty
// list) when a count, text or integer runs beyond the data.
bool DecodeModules(const QByteArray& data, qsizetype& offset, ModuleList& modules);
// A zero-terminated code page 936 text at `offset`; false when it has no terminator.
bool DecodeText(const QByteArray& data, qsizetype& offset, QString& text);

}  // namespace renewkit
