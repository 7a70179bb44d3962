/*
 * Stores password digests and their check values by account in one file, inside a folder that only
 * the system user may enter. Load turns the file into a map and Save replaces the file with a
 * whole map, so a caller changes one entry by loading, editing and saving everything.
 */
#include "services/saved_passwords.h"

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute permission as well, or its owner could not open files inside it.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerOnly | QFileDevice::ExeOwner;

QByteArray BytesOf(IBaseData* record, LPCWSTR name) {
  CBuffer buffer;
  (void)BaseData::GetMem(record, name, buffer);
  return buffer.ToByteArray();
}

void SetBytes(IBaseData* record, LPCWSTR name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  record->SetMem(name, buffer.GetBuffer());
}

}  // namespace

SavedPasswordStore::SavedPasswordStore(QString folder)
    : m_folder(folder.isEmpty() ? PathUtil::GetAppDataRoot() + u"Private/"_s : std::move(folder)) {}

QString SavedPasswordStore::FilePath() const { return QDir(m_folder).filePath(u"SavedPasswords.dat"_s); }

std::map<QString, SavedPassword> SavedPasswordStore::Load() const {
  std::map<QString, SavedPassword> entries;
  QFile file(FilePath());
  // A missing file gives an empty map, as does one that cannot be parsed below; callers cannot
  // tell these from a store without entries.
  if (!file.open(QIODevice::ReadOnly)) return entries;
  const QByteArray bytes = file.readAll();
  ComPtr<IBaseData> root;
  ComPtr<IBaseArray> records;
  if (!BaseData::CreateData(root.Put()) ||
      FAILED(root->LoadFromBytes(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()))) ||
      FAILED(root->GetArray(u"FieldDatas", records.Put())) || !records)
    return entries;
  UINT count = 0;
  (void)records->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    QString account;
    if (FAILED(records->GetData(i, record.Put())) || !record || !BaseData::GetStr(record.get(), u"bsAccount", account))
      continue;
    // If an account occurs twice, the later record replaces the earlier one.
    entries[account] = {BytesOf(record.get(), u"bufAccountPassW"), BytesOf(record.get(), u"bufVerifyFlag")};
  }
  return entries;
}

bool SavedPasswordStore::Save(const std::map<QString, SavedPassword>& entries) const {
  QDir folder(m_folder);
  if (!folder.exists() && !QDir().mkpath(m_folder)) return false;
  // Applied at every save, so a folder that already existed with wider permissions is narrowed
  // too, before anything is written into it.
  if (!QFile::setPermissions(m_folder, kOwnerFolder)) return false;
  ComPtr<IBaseData> root;
  ComPtr<IBaseArray> records;
  if (!BaseData::CreateData(root.Put()) || FAILED(root->CreateArray(u"FieldDatas", records.Put())) || !records)
    return false;
  for (const auto& [account, saved] : entries) {
    ComPtr<IBaseData> record;
    // Failing here gives up the whole save and leaves the old file in place, where skipping the
    // record would lose that account's entry.
    if (FAILED(records->CreateData(record.Put())) || !record) return false;
    record->SetStr(u"bsAccount", BaseData::Wide(account));
    SetBytes(record.get(), u"bufAccountPassW", saved.digest);
    SetBytes(record.get(), u"bufVerifyFlag", saved.verifyFlag);
  }
  ComPtr<IBuffer> packed;
  CBuffer bytes;
  if (FAILED(root->SaveToBuffer(packed.Put())) || !packed) return false;
  bytes = packed.get();
  // Written to a new file made with owner-only permissions, then renamed over the old one,
  // so the digests are never readable by others, not even for a moment.
  const QString temporary = FilePath() + u".new"_s;
  (void)QFile::remove(temporary);
  QFile file(temporary);
  // The permissions take effect only when the file is created, so NewOnly refuses one that already
  // exists; a leftover from an earlier save was removed just above.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) return false;
  const QByteArray data = bytes.ToByteArray();
  // A short write or failed flush must not reach the rename, which would replace a good file with
  // a partial one.
  if (file.write(data) != data.size() || !file.flush()) {
    file.close();
    (void)QFile::remove(temporary);
    return false;
  }
  file.close();
  std::error_code error;
  // This rename replaces an existing target, which QFile::rename refuses to do. Both names are in
  // the same folder, so no copying between file systems is involved.
  std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(FilePath()).toStdString(),
                          error);
  return !error;
}

}  // namespace kernel
