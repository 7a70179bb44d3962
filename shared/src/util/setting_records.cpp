/*
 * Opens keys in the registry and finds or adds records in the arrays below them. A caller goes
 * from OpenKey to OpenArray and then searches or appends. Failed interface calls come back as
 * empty pointers without an error code, so each result has to be tested before use.
 */
#include "shared/setting_records.h"

#include "interfaces/storage_registry.h"
#include "shared/base_data.h"

namespace SettingRecords {

ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry, const char16_t* domain, LONG scope, const char16_t* name,
                               bool* created) {
  if (created) *created = false;
  ComPtr<IIMRegistryKey> root;
  if (!registry || FAILED(registry->RegisterDomain(BStr(domain).get(), REG_FILE_TYPE_DB, scope, root.Put())) || !root)
    return {};
  const BStr keyName(name);
  ComPtr<IIMRegistryKey> key;
  if (SUCCEEDED(root->OpenKey(keyName.get(), key.Put())) && key) return key;
  // Emptied before the second Put, in case the failed open left something in it.
  key = nullptr;
  if (FAILED(root->CreateKey(keyName.get(), key.Put())) || !key) return {};
  if (created) *created = true;
  return key;
}

ComPtr<IBaseArray> OpenArray(IIMRegistryKey* key, const char16_t* name) {
  ComPtr<IBaseArray> array;
  if (!key || FAILED(key->CreateArrayData(BStr(name).get(), array.Put()))) return {};
  return array;
}

ComPtr<IBaseData> FindRecord(IBaseArray* records, const std::function<bool(IBaseData*)>& match) {
  UINT count = 0;
  if (!records || FAILED(records->GetCount(&count))) return {};
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    // An unreadable record is skipped without ending the search, and the first match wins.
    if (SUCCEEDED(records->GetData(i, record.Put())) && record && match(record.get())) return record;
  }
  return {};
}

ComPtr<IBaseData> FindByDword(IBaseArray* records, const char16_t* field, DWORD wanted) {
  return FindRecord(records, [&](IBaseData* record) {
    DWORD value = 0;
    // A record whose field cannot be read does not match, even when the wanted value is 0.
    return SUCCEEDED(record->GetDword(field, &value)) && value == wanted;
  });
}

ComPtr<IBaseData> FindByUin(IBaseArray* records, DWORD uin) { return FindByDword(records, u"dwUin", uin); }

// Does not look for a record that already has this uin; FindByUin does that.
ComPtr<IBaseData> AppendUinRecord(IBaseArray* records, DWORD uin) {
  ComPtr<IBaseData> record;
  if (!records || FAILED(records->CreateData(record.Put())) || !record || FAILED(record->SetDword(u"dwUin", uin)))
    return {};
  return record;
}

}  // namespace SettingRecords
