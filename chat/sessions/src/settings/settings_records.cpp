/*
 * Opens the settings key and finds or adds per-Uin records in its arrays, with a null pointer as
 * the one sign of failure. The calls chain: the key from OpenKey goes to OpenArray, whose array
 * goes to FindByUin and AppendRecord, and a null from one step comes out of the next as null.
 */
#include "settings/settings_records.h"

#include "interfaces/storage_registry.h"
#include "shared/base_data.h"

namespace talkpane::settings_records {

ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry) {
  ComPtr<IIMRegistryKey> domain;
  if (!registry ||
      FAILED(registry->RegisterDomain(BStr(u"Talkpane_Setting").get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER,
                                      domain.put())) ||
      !domain)
    return {};
  const BStr name(u"Talkpane");
  ComPtr<IIMRegistryKey> key;
  if (SUCCEEDED(domain->OpenKey(name.get(), key.put())) && key) return key;
  key = nullptr;
  // Reached only when opening failed or gave no key, so an existing key is not created again.
  if (FAILED(domain->CreateKey(name.get(), key.put()))) return {};
  return key;
}

ComPtr<IBaseArray> OpenArray(IIMRegistryKey* key, const char16_t* name) {
  ComPtr<IBaseArray> array;
  if (!key || FAILED(key->CreateArrayData(BStr(name).get(), array.put()))) return {};
  return array;
}

ComPtr<IBaseData> FindByUin(IBaseArray* records, DWORD uin) {
  UINT count = 0;
  if (!records || FAILED(records->GetCount(&count))) return {};
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    DWORD value = 0;
    // A record that lacks "dwUin" is skipped, so a search for Uin 0 does not match it through the
    // preset 0.
    if (SUCCEEDED(records->GetData(i, record.put())) && record && SUCCEEDED(record->GetDword(u"dwUin", &value)) &&
        value == uin)
      return record;
  }
  return {};
}

ComPtr<IBaseData> AppendRecord(IBaseArray* records, DWORD uin) {
  ComPtr<IBaseData> record;
  if (!records || FAILED(records->CreateData(record.put())) || !record || FAILED(record->SetDword(u"dwUin", uin)))
    return {};
  return record;
}

}  // namespace talkpane::settings_records
