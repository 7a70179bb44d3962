/*
 * Keeps follow lists and fellow records in one storage aspect, which the caller opens first and
 * passes to the other functions. The list functions reach their array through GetFellowList, so a
 * name used for the first time starts as an empty list. Storing is best effort: the void functions
 * give up quietly when the aspect refuses, and mark the aspect modified after they have written.
 */
#include "miniblog/fellow_store.h"

#include "interfaces/info_storage.h"
#include "port/bstr.h"
#include "shared/base_data.h"

namespace miniblog::fellows {
namespace {

constexpr const char16_t* kFields[] = {u"FellowUin", u"FellowName", u"FollowedNum", u"PostNum"};

}  // namespace

ComPtr<IIMInfoAspect> OpenAspect(const ServiceSource& services) {
  const auto storage = FindService<IIMInfoStorage>(services);
  ComPtr<IIMInfoAspect> aspect;
  if (!storage) return {};
  const BStr domain(u"MiniBlog");
  const BStr name(u"Fellow");
  if (FAILED(storage->GetAspect(domain.get(), name.get(), aspect.Put()))) return {};
  return aspect;
}

bool CopyFellow(IBaseData* from, IBaseData* to) {
  for (const char16_t* field : kFields)
    if (!BaseData::CopyValue(from, to, field, field)) return false;
  return true;
}

HRESULT GetFellowList(IIMInfoAspect* aspect, const char16_t* name, IBaseArray** list) {
  if (!aspect || !list) return E_POINTER;
  *list = nullptr;
  ComPtr<IBaseData> common;
  if (FAILED(aspect->GetReservedData(common.Put())) || !common) return E_FAIL;
  // A call that succeeds but yields null counts as missing too, so the array is then created under
  // the same name.
  if (SUCCEEDED(common->GetSubArray(name, list)) && *list) return S_OK;
  return SUCCEEDED(common->CreateArray(name, list)) && *list ? S_OK : E_FAIL;
}

void SaveFellowList(IIMInfoAspect* aspect, const char16_t* name, const Collection& entries) {
  ComPtr<IBaseArray> list;
  if (FAILED(GetFellowList(aspect, name, list.Put()))) return;
  (void)list->Clear();
  for (const auto& [uin, entry] : entries) {
    (void)list->AddDword(uin);
    ComPtr<IBaseData> record;
    // A record that cannot be made or fully copied is passed over, while its Uin stays in the
    // list.
    if (SUCCEEDED(aspect->GetOrCreateData(uin, record.Put())) && record) (void)CopyFellow(entry.get(), record.get());
  }
  (void)aspect->SetModified();
}

void RemoveFromFellowList(IIMInfoAspect* aspect, const char16_t* name, DWORD uin) {
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (FAILED(GetFellowList(aspect, name, list.Put())) || FAILED(list->GetCount(&count))) return;
  bool removed = false;
  // Runs from the last index down, because a removal moves the later elements forward: with 7, 5,
  // 7 and uin 7 it removes index 2, then index 0, and leaves 5.
  for (UINT i = count; i-- > 0;) {
    DWORD value = 0;
    if (SUCCEEDED(list->GetDword(i, &value)) && value == uin) {
      (void)list->RemoveAt(i);
      removed = true;
    }
  }
  // The list lives in the info storage: a change must reach the disk.
  if (removed) (void)aspect->SetModified();
}

void SaveFellow(IIMInfoAspect* aspect, DWORD uin, IBaseData* entry) {
  ComPtr<IBaseData> record;
  const bool existed = SUCCEEDED(aspect->GetData(uin, record.Put())) && record;
  if (!existed && (FAILED(aspect->GetOrCreateData(uin, record.Put())) || !record)) return;
  (void)CopyFellow(entry, record.get());
  (void)aspect->SetModified();
}

}  // namespace miniblog::fellows
