#include "settings/settings_store.h"

#include <algorithm>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "interfaces/storage_registry.h"
#include "shared/base_data.h"

namespace homedeck::settings_store {

namespace {

constexpr char16_t kDomain[] = u"Homedeck_Setting";
constexpr char16_t kKey[] = u"Homedeck";

// Calls `match` with each data record of the array until it answers true.
template <typename Match>
ComPtr<IBaseData> findRecord(IBaseArray* records, Match match) {
  UINT count = 0;
  if (!records || FAILED(records->GetCount(&count))) return {};
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(records->GetData(i, record.put())) && record && match(record.get())) return record;
  }
  return {};
}

ComPtr<IBaseData> findByDword(IBaseArray* records, LPCWSTR field, DWORD wanted) {
  return findRecord(records, [&](IBaseData* record) {
    DWORD value = 0;
    return SUCCEEDED(record->GetDword(field, &value)) && value == wanted;
  });
}

}  // namespace

ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry) {
  ComPtr<IIMRegistryKey> domain;
  if (!registry ||
      FAILED(registry->RegisterDomain(BStr(kDomain).get(), REG_FILE_TYPE_DB, REG_SCOPE_ALLUSER, domain.put())) ||
      !domain)
    return {};
  ComPtr<IIMRegistryKey> key;
  if (SUCCEEDED(domain->OpenKey(BStr(kKey).get(), key.put())) && key) return key;
  if (FAILED(domain->CreateKey(BStr(kKey).get(), key.put())) || !key) return {};
  (void)key->SetBool(BStr(u"bIsTopMost").get(), FALSE);
  (void)key->SetBool(BStr(u"bAutoHide").get(), TRUE);
  return key;
}

ComPtr<IBaseArray> OpenArray(IIMRegistryKey* key, const char16_t* name) {
  ComPtr<IBaseArray> array;
  if (!key || FAILED(key->CreateArrayData(BStr(name).get(), array.put()))) return {};
  return array;
}

ComPtr<IBaseData> FindByUin(IBaseArray* records, DWORD uin) { return findByDword(records, u"dwUin", uin); }

ComPtr<IBaseData> FindByGroup(IBaseArray* records, DWORD group) { return findByDword(records, u"dwGroupID", group); }

ComPtr<IBaseData> FindByAccount(IBaseArray* records, const QString& account) {
  return findRecord(records, [&](IBaseData* record) {
    QString stored;
    return BaseData::GetStr(record, u"strAccount", stored) && stored == account;
  });
}

ComPtr<IBaseData> AppendUinRecord(IBaseArray* records, DWORD uin) {
  ComPtr<IBaseData> record;
  if (!records || !BaseData::CreateData(record.put()) || FAILED(record->SetDword(u"dwUin", uin)) ||
      FAILED(records->AddData(record.get())))
    return {};
  return record;
}

bool ContainsDword(IBaseArray* values, DWORD wanted) {
  const std::vector<DWORD> stored = BaseData::DwordsOf(values);
  return std::ranges::find(stored, wanted) != stored.end();
}

void KeepPrivate(const QString& file) {
  const QFileInfo info(file);
  if (file.isEmpty() || !info.isFile()) return;
  (void)QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  (void)QFile::setPermissions(info.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace homedeck::settings_store
