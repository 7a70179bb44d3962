/*
 * Reads and writes whole files through the storage layer, so paths may start with an alias. A
 * store is packed into a buffer, written to a temporary sibling and then renamed into place;
 * reading unpacks the whole file into a new data object. Plain bytes take the same write routine
 * but go directly to their target.
 */
#include "facestore/store_file.h"

#include <algorithm>

#include <QByteArray>

#include "interfaces/storage_file.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace facestore {

namespace {

constexpr DWORD kCreateReadWrite = FileOpen::Create | FileOpen::ReadWrite;

// The path in the same folder with another file name.
QString Sibling(const QString& path, const QString& name) {
  // The last separator or the first colon ends the folder part: "dir:a.db" gives "dir:face2.tmp".
  // With none of them the cut is -1 and the bare name remains.
  const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.indexOf(u':')});
  return path.left(cut + 1) + name;
}

bool WriteBuffer(const QString& path, IBuffer* bytes) {
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(path, kCreateReadWrite, file.Put()) || !file) return false;
  const bool written = SUCCEEDED(file->Write(bytes));
  // Close comes first in the condition so that it also runs after a failed write, and its own
  // failure counts too.
  return SUCCEEDED(file->Close()) && written;
}

}  // namespace

ComPtr<IBaseData> ReadStoreFile(const QString& path) {
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(path, FileOpen::Read, file.Put()) || !file) return {};
  ComPtr<IBuffer> bytes;
  ComPtr<IBaseData> store;
  if (FAILED(file->ReadAll(bytes.Put())) || !bytes || !BaseData::CreateData(store.Put()) ||
      FAILED(store->LoadFromBuffer(bytes.get())))
    return {};
  return store;
}

bool WriteStoreFile(IBaseData* store, const QString& path) {
  ComPtr<IBuffer> packed;
  // Packing comes before any file access, so a store that cannot be packed leaves the disk alone.
  if (!store || FAILED(store->SaveToBuffer(packed.Put())) || !packed) return false;
  const QString temporary = Sibling(path, u"face2.tmp"_s);
  if (!WriteBuffer(temporary, packed.get())) {
    (void)StorageBase::File::DeleteFileW(temporary);
    return false;
  }
  return StorageBase::File::RenameFile(temporary, path);
}

// Does nothing for a missing file, and a failed rename is not reported.
void SetStoreFileAside(const QString& path) {
  if (StorageBase::File::IsFileExist(path)) (void)StorageBase::File::RenameFile(path, path + u".bad"_s);
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  return WriteBuffer(path, buffer.GetBuffer());
}

}  // namespace facestore
