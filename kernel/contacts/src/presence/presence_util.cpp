/*
 * Gives the managers short forms of common object, array, info storage and registry calls.
 * Failures are folded into an empty pointer or false, so callers test one value instead of an
 * HRESULT and a pointer. The lookups find their service anew at each call and keep nothing.
 */
#include "presence/presence_util.h"

#include <algorithm>

#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "kernel/contacts/contact_util.h"

namespace presence {

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  return data;
}

ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put())) return {};
  return array;
}

// Compares with S_OK since SUCCEEDED would also accept S_FALSE.
bool HasType(IBaseData* data, LPCWSTR name, BYTE type) { return data && data->IsType(name, type) == S_OK; }

ComPtr<IBaseArray> ReadArray(IBaseData* data, LPCWSTR name) {
  ComPtr<IBaseArray> array;
  if (!data || FAILED(data->GetArray(name, array.Put()))) return {};
  return array;
}

// Accepts a null array, so the result of ReadArray can be passed on unchecked.
ComPtr<IBaseData> ArrayItem(IBaseArray* array, UINT index) {
  ComPtr<IBaseData> item;
  if (!array || FAILED(array->GetData(index, item.Put()))) return {};
  return item;
}

ComPtr<IBaseData> FailPrompt(IBaseData* reply) {
  ComPtr<IBaseData> result = NewData();
  if (result) result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  return result;
}

std::vector<DWORD> NonBuddies(const ServiceSource& services, IBaseArray* uins, bool dropSelf) {
  // The result of the fetch is ignored: if the set stays empty, no Uin is filtered out as a buddy.
  std::set<DWORD> buddies;
  (void)ContactUtil::GetBuddyList(services, buddies);
  const DWORD self = dropSelf ? ContactUtil::GetSelfUin(services) : 0;
  std::set<DWORD> kept;
  // With uins 30, 10, 10, 20, buddy 20, own Uin 30 and dropSelf set, only 10 is kept. Without
  // dropSelf the result is 10, 30.
  for (DWORD uin : DwordsOf(uins))
    if (!buddies.count(uin) && !(dropSelf && uin == self)) kept.insert(uin);
  return {kept.begin(), kept.end()};
}

ComPtr<IIMInfoAspect> InfoAspect(const ServiceSource& services, const char16_t* domain, const char16_t* aspect) {
  const ComPtr<IIMInfoStorage> storage = FindService<IIMInfoStorage>(services);
  ComPtr<IIMInfoAspect> result;
  if (!storage || FAILED(storage->GetAspect(BStr(domain).get(), BStr(aspect).get(), result.Put()))) return {};
  return result;
}

ComPtr<IIMRegistryKey> RegistryDomain(const ServiceSource& services, const char16_t* name) {
  const ComPtr<IIMRegistry> registry = FindService<IIMRegistry>(services);
  ComPtr<IIMRegistryKey> key;
  if (!registry) return {};
  // Opening comes first, so registration happens only when the domain cannot be opened or no key
  // comes back.
  if (SUCCEEDED(registry->OpenDomain(BStr(name).get(), key.Put())) && key) return key;
  if (FAILED(registry->RegisterDomain(BStr(name).get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, key.Put()))) return {};
  return key;
}

bool SaveRegistryDomain(const ServiceSource& services, const char16_t* name) {
  const ComPtr<IIMRegistry> registry = FindService<IIMRegistry>(services);
  // Saving is done by closing the domain, so a later user has to open it again through
  // RegistryDomain.
  return registry && SUCCEEDED(registry->CloseDomain(BStr(name).get()));
}

}  // namespace presence
