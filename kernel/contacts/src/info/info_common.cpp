/*
 * Carries the storage and reply steps the contact managers have in common. A manager opens its
 * aspect, takes a user's record from it, changes and stores that record, and then announces the
 * event. Failures come back as null pointers, to be checked before use.
 */
#include "info_common.h"

#include "common/vec_sink.h"
#include "interfaces/contact_info.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"

namespace contacts {

ComPtr<IIMInfoAspect> OpenContactAspect(const ServiceSource& services, const char16_t* aspect) {
  const auto storage = FindService<IIMInfoStorage>(services);
  ComPtr<IIMInfoAspect> result;
  if (!storage) return {};
  BStr domain(u"Contact");
  BStr name(aspect);
  if (FAILED(storage->GetAspect(domain.get(), name.get(), result.Put()))) return {};
  return result;
}

ComPtr<IBaseData> RecordForWriting(IIMInfoAspect* aspect, DWORD uin) {
  ComPtr<IBaseData> record;
  if (!aspect || FAILED(aspect->GetOrCreateData(uin, record.Put())) || !record) return {};
  // Only the type is tested: a "dwUin" of another type is removed and rewritten, while an existing
  // dword stays even if it differs from uin.
  if (!HasType(record.get(), u"dwUin", BVT_DWORD)) {
    (void)record->Remove(u"dwUin", 0);
    record->SetDword(u"dwUin", uin);
  }
  return record;
}

ComPtr<IBaseData> ServerResult(IBaseData* reply, const char16_t* codeName, const char16_t* messageName) {
  ComPtr<IBaseData> result = NewData();
  if (!result) return {};
  // A missing code must not read as 0, which callers could take for success.
  result->SetDword(u"@CallbackResult_dwRetCode", ReadDword(reply, codeName, 0xFFFFFFFF));
  result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, messageName)));
  return result;
}

void AnnounceContactEvent(LONG event, DWORD uin) {
  for (IContactIMInfoEvt* sink : CVecSink<IContactIMInfoEvt>()) (void)sink->OnContactIMInfoEvt(event, uin);
}

}  // namespace contacts
