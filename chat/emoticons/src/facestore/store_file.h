// The store files: one packed data object per file, under a path alias.
#pragma once

#include <QString>

#include "port/com.h"

class QByteArray;
struct IBaseData;

namespace facestore {

// The object packed in the file; null when the file is missing or cannot be read or unpacked.
ComPtr<IBaseData> ReadStoreFile(const QString& path);
// Writes "face2.tmp" beside the file and renames it over the file, so a failed write leaves
// the old file whole.
bool WriteStoreFile(IBaseData* store, const QString& path);
// Renames an unreadable store file to its name with ".bad", so a new store does not lose it.
void SetStoreFileAside(const QString& path);
// Creates or empties the file and writes the bytes.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace facestore
