/*
 * Reaches the lists held in info storage records. GetStoredList only reads and reports a miss,
 * while ListToFill asks for whatever is missing to be created.
 */
#include "stored_lists.h"

#include "interfaces/info_storage.h"
#include "shared/base_data.h"

namespace stock {

HRESULT GetStoredList(IIMInfoAspect* aspect, DWORD id, const char16_t* name, IBaseArray** list) {
  ComPtr<IBaseData> record;
  ComPtr<IBaseArray> stored;
  if (!aspect || FAILED(aspect->GetData(id, record.Put())) || !record || FAILED(record->GetArray(name, stored.Put())) ||
      !stored)
    return HRESULT(0x80070490);
  *list = stored.Detach();
  return S_OK;
}

ComPtr<IBaseArray> ListToFill(IIMInfoAspect* aspect, DWORD id, const char16_t* name, IBaseData** record) {
  ComPtr<IBaseData> found;
  ComPtr<IBaseArray> list;
  if (!aspect || FAILED(aspect->GetOrCreateData(id, found.Put())) || !found) return {};
  if ((FAILED(found->GetArray(name, list.Put())) || !list) && (FAILED(found->CreateArray(name, list.Put())) || !list))
    return {};
  // The record is handed over only once the list exists, so a failure leaves the caller's pointer
  // as it was.
  if (record) *record = found.Detach();
  return list;
}

}  // namespace stock
