/*
 * Gives callers short functions for reaching the services and extension points of the platform
 * core, and helpers that build and read the data objects used for commands. Calls to the core go
 * through WithCore, which fetches the core afresh each time and turns every failure into FALSE.
 * The data helpers work on BaseData objects and do not need the core.
 */
#include "shared/cs_cmd.h"

#include "common/platform_core.h"
#include "shared/base_data.h"

namespace CsCmd {
namespace {

// Runs `call` on the published core object; FALSE when there is none or the call fails.
template <typename Call>
BOOL WithCore(Call call) {
  IIMPlatformCore* raw = nullptr;
  if (!PlatformCore::GetCore(&raw) || !raw) return FALSE;
  // Takes over the reference from GetCore, so it is released on return; `call` must not keep the
  // bare pointer beyond its own run.
  const ComPtr<IIMPlatformCore> core = ComPtr<IIMPlatformCore>::Adopt(raw);
  return SUCCEEDED(call(core.get())) ? TRUE : FALSE;
}

}  // namespace

BOOL GetService(REFIID riid, void** service) {
  if (!service) return FALSE;
  return WithCore([&](IIMPlatformCore* core) { return core->GetService(riid, service); });
}

HRESULT CoreService(REFIID riid, void** service) {
  if (!service) return E_POINTER;
  *service = nullptr;
  // GetService does not touch the output when there is no core, which is why it is cleared first.
  // A call that succeeds but delivers null also counts as not found.
  return GetService(riid, service) && *service ? S_OK : E_NOTFOUND;
}

BOOL GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) {
  if (!point) return FALSE;
  return WithCore([&](IIMPlatformCore* core) { return core->GetExtensionPoint(pointId, point); });
}

BOOL GetCsSender(ICSSender** sender) { return GetService(IID_ICSSender, reinterpret_cast<void**>(sender)); }
BOOL GetGroupMgr(IGroupMgr** manager) { return GetService(IID_IGroupMgr, reinterpret_cast<void**>(manager)); }

BOOL RegisterExtension(REFGUID pointId, IBaseData* filter, IUnknown* sink) {
  return WithCore([&](IIMPlatformCore* core) { return core->RegisterExtension(pointId, GUID_NULL, filter, sink); });
}

BOOL UnregisterExtension(REFGUID pointId, IUnknown* sink) {
  return WithCore([&](IIMPlatformCore* core) { return core->UnregisterExtensionByProvider(pointId, sink); });
}

BOOL MakeCmdData(WORD command, WORD subCommand, IBaseData** request) {
  if (!request) return FALSE;
  *request = nullptr;
  IBaseData* data = nullptr;
  if (!BaseData::CreateData(&data) || !data) return FALSE;
  // The colon at the end belongs to both key names, so readers must use the same spelling. The
  // caller's pointer is set only once both numbers are stored; until then a failure releases the
  // object and leaves null.
  if (FAILED(data->SetWord(u"wCsCmdNo:", command)) || FAILED(data->SetWord(u"wSubCmdNo:", subCommand))) {
    data->Release();
    return FALSE;
  }
  *request = data;
  return TRUE;
}

HRESULT SetCallbackResult(IBaseData* reply, DWORD* code, BSTR* message, IBaseData** result) {
  if (!reply) return E_INVALIDARG;
  DWORD retCode = 0xFFFFFFFF;
  // The default is set again after a failed read, so whatever the getter may have left there is
  // not reported. A reply without a code thus yields 0xFFFFFFFF.
  if (FAILED(reply->GetDword(u"dwRetCode", &retCode))) retCode = 0xFFFFFFFF;
  BStr text;
  if (FAILED(reply->GetStr(u"strRetMsg", text.Put()))) text = BStr();
  if (result) {
    *result = nullptr;
    IBaseData* data = nullptr;
    if (!BaseData::CreateData(&data) || !data) return E_OUTOFMEMORY;
    (void)data->SetDword(u"@CallbackResult_dwRetCode", retCode);
    (void)data->SetStr(u"@CallbackResult_strFailPrompt", text.IsNull() ? u"" : text.get());
    *result = data;
  }
  // The plain outputs come last: if the result object cannot be made, they are left untouched.
  // Detach hands the string to the caller, who must free it, and empties `text`, so it has to
  // follow the copy into the result object.
  if (code) *code = retCode;
  if (message) *message = text.Detach();
  return S_OK;
}

HRESULT CollectUins(IBaseArray* items, IBaseArray** uins) {
  // The output pointer must be null on entry, so an array the caller already holds is not
  // overwritten.
  if (!items || !uins || *uins) return E_INVALIDARG;
  if (!BaseData::CreateArray(uins) || !*uins) return E_OUTOFMEMORY;
  UINT count = 0;
  if (FAILED(items->GetCount(&count))) return E_FAIL;
  for (UINT i = 0; i < count; ++i) {
    IBaseData* raw = nullptr;
    if (FAILED(items->GetData(i, &raw)) || !raw) return E_FAIL;
    const ComPtr<IBaseData> item = ComPtr<IBaseData>::Adopt(raw);
    DWORD uin = 0;
    // An item without a number adds 0 instead of being skipped, which keeps positions in both
    // arrays the same.
    if (FAILED(item->GetDword(u"dwUin", &uin))) uin = 0;
    if (FAILED((*uins)->AddDword(uin))) return E_FAIL;
  }
  return S_OK;
}

}  // namespace CsCmd
