/*
 * Remembers partly received files, each under its targetUin and identity, so that a later transfer
 * can find the temporary file and go on with it. An instance binds to the signed-in account's
 * store on first use and keeps it; instances bound to the same file share one list in memory. The
 * list is read from disk once, by the first Find, Add or Remove. Add and Remove change only the
 * memory, so a caller must follow them with Save to make the change last. No lock is taken, so
 * instances that share a store belong on one thread.
 */
#include "regain_records.h"

#include <algorithm>
#include <map>

#include "interfaces/storage_file.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

// The list of one account's file, shared by every instance working on that file.
struct CRegainRecords::Store {
  QString file;  // "OSRoot:" and the file's own path; empty while no account is signed in
  bool loaded = false;
  std::deque<tagRegainRecord> records;
};

namespace {

constexpr char16_t kFile[] = u"UserDataMisc:regain.db";
// These spellings are part of the stored file. Changing one, even to tidy it, would make Load stop
// at the first record written with the old key.
constexpr char16_t kKeyUin[] = u"dwTargeUin";
constexpr char16_t kKeyIdentity[] = u"bufHash";
constexpr char16_t kKeyFinalName[] = u"strFinalName";
constexpr char16_t kKeyResumeName[] = u"strResumeName";

using Records = std::deque<tagRegainRecord>;

// The signed-in account's file as a path of its own, so that a list kept across a change of
// account is still written where it was read from.
QString AccountFile() {
  const QString aliased = QString::fromUtf16(kFile);
  // An empty path leads to a store that Load leaves empty and Save refuses to write, so records
  // then live in memory only.
  if (!StorageBase::FileView::IsFileViewFile(aliased)) return {};
  return QString::fromUtf16(PathAlias::OSRoot) + StorageBase::File::ConvertToPureFile(aliased);
}

bool Fits(const CBuffer& identity, const QString& finalName, const QString& resumeName) {
  return identity.GetSize() == CRegainRecords::kIdentitySize && finalName.size() <= CRegainRecords::kMaxNameLength &&
         resumeName.size() <= CRegainRecords::kMaxNameLength;
}

// Both parts of the key must match, so the same file offered by two peers has two records.
Records::iterator FindRecord(Records& records, DWORD targetUin, const CBuffer& identity) {
  return std::find_if(records.begin(), records.end(),
                      [&](const tagRegainRecord& r) { return r.targetUin == targetUin && r.identity == identity; });
}

// The oldest record is at the front and goes first. The test runs before the push, so the list
// levels off at kKeptBeforeAdding + 1 records. Adding invalidates iterators into the deque, so
// callers have to fetch theirs again.
void Append(Records& records, tagRegainRecord record) {
  if (records.size() > CRegainRecords::kKeptBeforeAdding) records.pop_front();
  records.push_back(std::move(record));
}

// `base`, or `base` followed by the smallest number that no other record uses as its resume
// name and no existing file has.
QString UniqueResumeName(const Records& records, const tagRegainRecord& self, const QString& base) {
  // The record itself is left out by address, so self must refer to an element of records and not
  // to a copy.
  const auto taken = [&](const QString& candidate) {
    return std::any_of(records.begin(), records.end(),
                       [&](const tagRegainRecord& r) { return &r != &self && r.resumeName == candidate; });
  };
  QString candidate = base;
  // The number goes after the whole base: when "a.tmp" is taken, "a.tmp1" is tried, then "a.tmp2".
  // The base is subject to the file test too.
  for (int counter = 1; taken(candidate) || StorageBase::File::IsFileExist(candidate); ++counter)
    candidate = base + QString::number(counter);
  return candidate;
}

// A missing or unreadable file just leaves the list empty; the caller is not told.
void Load(const QString& path, Records& records) {
  ComPtr<IFile> file;
  if (path.isEmpty() || !StorageBase::File::CreateFileW(path, FileOpen::Read | FileOpen::ShareRead, file.Put()) ||
      !file)
    return;
  ComPtr<IBuffer> bytes;
  const HRESULT read = file->ReadAll(bytes.Put());
  (void)file->Close();
  ComPtr<IBaseArray> array;
  if (FAILED(read) || !bytes || !BaseData::CreateArray(array.Put()) || FAILED(array->LoadFromBuffer(bytes.get())))
    return;
  UINT count = 0;
  if (FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    tagRegainRecord record;
    // A record that lacks a field ends the list; those before it stay.
    if (FAILED(array->GetData(i, item.Put())) || !item || FAILED(item->GetDword(kKeyUin, &record.targetUin)) ||
        !BaseData::GetMem(item.get(), kKeyIdentity, record.identity) ||
        !BaseData::GetStr(item.get(), kKeyFinalName, record.finalName) ||
        !BaseData::GetStr(item.get(), kKeyResumeName, record.resumeName))
      return;
    // A complete record with an identity of the wrong size or an overlong name is passed over, and
    // reading goes on with the next one.
    if (!Fits(record.identity, record.finalName, record.resumeName)) continue;
    // When a key appears twice, the later names win but the record keeps its earlier place, which
    // decides when it is dropped.
    const auto known = FindRecord(records, record.targetUin, record.identity);
    if (known == records.end()) {
      Append(records, std::move(record));
    } else {
      known->finalName = record.finalName;
      known->resumeName = record.resumeName;
    }
  }
}

// Written beside the file and renamed over it, so that a failed write leaves the old file.
bool WriteReplacing(const QString& path, IBuffer* bytes) {
  // The rename comes only after a successful write and after the close, so the path never names a
  // half-written list. Whichever of the steps after opening fails, the temporary file is deleted.
  const QString temporary = path + u".tmp"_s;
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(temporary, FileOpen::Create | FileOpen::Write, file.Put()) || !file) return false;
  const bool written = SUCCEEDED(file->Write(bytes));
  (void)file->Close();
  if (written && StorageBase::File::RenameFile(temporary, path)) return true;
  (void)StorageBase::File::DeleteFileW(temporary);
  return false;
}

}  // namespace

CRegainRecords::CRegainRecords() = default;
CRegainRecords::~CRegainRecords() = default;

// Without sharing, two instances would each save their own list and the later one would wipe out
// the other's records. The map holds weak pointers, so a store ends with its last instance, along
// with changes that were not saved.
std::shared_ptr<CRegainRecords::Store> CRegainRecords::SharedStore(const QString& file) {
  static std::map<QString, std::weak_ptr<Store>> stores;
  std::erase_if(stores, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<Store>& slot = stores[file];
  if (auto shared = slot.lock()) return shared;
  auto made = std::make_shared<Store>();
  made->file = file;
  slot = made;
  return made;
}

// Binds without loading. The account is looked up only once, so an instance stays with its file
// after a change of account.
CRegainRecords::Store& CRegainRecords::Bound() {
  if (!m_store) m_store = SharedStore(AccountFile());
  return *m_store;
}

// Find, Add and Remove come through here because they need the stored records; Save uses Bound, so
// saving alone does not trigger a read.
CRegainRecords::Store& CRegainRecords::CurrentStore() {
  Bound();
  if (!m_store->loaded) {
    m_store->loaded = true;  // a file that cannot be read is not read again
    Load(m_store->file, m_store->records);
  }
  return *m_store;
}

// The two names are set as soon as a record matches, even if false follows because its file cannot
// be opened; length is set only on success. The length is measured on the file each time and is
// not part of the record.
bool CRegainRecords::Find(DWORD targetUin, const CBuffer& identity, QString& finalName, QString& resumeName,
                          DWORD& length) {
  Records& records = CurrentStore().records;
  const auto record = FindRecord(records, targetUin, identity);
  if (record == records.end()) return false;
  finalName = record->finalName;
  resumeName = record->resumeName;
  ComPtr<IFile> file;
  DWORD size = 0;
  if (!StorageBase::File::CreateFileW(resumeName, FileOpen::Read | FileOpen::ShareRead, file.Put()) || !file ||
      FAILED(file->GetLength(&size)))
    return false;
  length = size;
  return true;
}

// resumeName goes in as a wish and comes out as the name recorded, possibly with a number, and the
// caller has to write to that one. On a false return nothing has changed.
bool CRegainRecords::Add(DWORD targetUin, const CBuffer& identity, const QString& finalName, QString& resumeName) {
  if (!Fits(identity, finalName, resumeName)) return false;
  Records& records = CurrentStore().records;
  auto record = FindRecord(records, targetUin, identity);
  if (record == records.end()) {
    // The record enters the list with an empty resume name because UniqueResumeName needs it as an
    // element there.
    Append(records, {targetUin, identity, finalName, QString()});
    record = std::prev(records.end());
  } else {
    record->finalName = finalName;
    // An unchanged name is kept without the uniqueness test. That test would find the partly
    // received file on disk and move the record to "a.tmp1", losing the bytes already there.
    if (record->resumeName == resumeName) return true;
  }
  record->resumeName = UniqueResumeName(records, *record, resumeName);
  resumeName = record->resumeName;
  return true;
}

// Drops the record only; the temporary file stays on disk.
bool CRegainRecords::Remove(DWORD targetUin, const CBuffer& identity) {
  Records& records = CurrentStore().records;
  const auto record = FindRecord(records, targetUin, identity);
  if (record == records.end()) return false;
  records.erase(record);
  return true;
}

bool CRegainRecords::Save() {
  const Store& shared = Bound();
  // An unloaded store has no changes to keep, and writing its empty list would erase the records
  // in the file.
  if (!shared.loaded) return true;
  if (shared.file.isEmpty()) return false;
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put())) return false;
  // Written oldest first, so the order that Append relies on survives a reload. A failure on one
  // item returns before the file is touched.
  for (const tagRegainRecord& record : shared.records) {
    ComPtr<IBaseData> item;
    if (FAILED(array->CreateData(item.Put())) || !item || FAILED(item->SetDword(kKeyUin, record.targetUin)) ||
        FAILED(item->SetMem(kKeyIdentity, record.identity.PeekBuffer())) ||
        FAILED(item->SetStr(kKeyFinalName, BaseData::Wide(record.finalName))) ||
        FAILED(item->SetStr(kKeyResumeName, BaseData::Wide(record.resumeName))))
      return false;
  }
  ComPtr<IBuffer> bytes;
  if (FAILED(array->SaveToBuffer(bytes.Put())) || !bytes) return false;
  return WriteReplacing(shared.file, bytes.get());
}
