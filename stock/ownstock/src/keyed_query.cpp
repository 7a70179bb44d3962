#include "keyed_query.h"

#include "folder_packets.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace stock {

HRESULT CheckQueryCommand(IBaseData* request, WORD subCommand) {
  if (!request) return E_INVALIDARG;
  WORD command = 0;
  WORD sub = 0;
  if (FAILED(request->GetWord(u"wCsCmdNo:", &command)) || command != kSelfStockCommand) return E_FAIL;
  if (FAILED(request->GetWord(u"wSubCmdNo:", &sub)) || sub != subCommand) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"Unhandled Case!");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT GetStoredList(IIMInfoAspect* store, DWORD key, const char16_t* name, IBaseArray** list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (!store) return E_FAIL;
  ComPtr<IBaseData> record;
  if (FAILED(store->GetData(key, record.put())) || !record || FAILED(record->GetArray(name, list)) || !*list)
    return HRESULT(0x80070490);
  return S_OK;
}

void StoreList(IIMInfoAspect* store, DWORD key, const char16_t* name, IBaseArray* list) {
  ComPtr<IBaseData> record;
  if (!store || FAILED(store->GetOrCreateData(key, record.put())) || !record) return;
  (void)record->SetArray(name, list);
  (void)store->SetModified();
}

}  // namespace stock
