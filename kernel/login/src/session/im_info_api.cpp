/*
 * Acts both as an extension that offers itself as an object provider and as the information object
 * it provides. GetExtension leads the host to GetApiObject, which hands out this same instance
 * under its name.
 */
#include "im_info_api.h"

#include "kernel/extension_provider.h"
#include "kernel/version.h"
#include "port/answer_as.h"
#include "port/variant.h"

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t kObjectName[] = u"iminfoobject";
constexpr LONG kClientVersion = 0;
}  // namespace

HRESULT CIMInfoAPI::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CIMInfoAPI::GetObjectName(VARIANT* result) {
  if (!result) return E_INVALIDARG;
  // VariantInit does not free an old value, so the variant passed in must own nothing.
  VariantInit(result);
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocString(kObjectName);
  return result->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CIMInfoAPI::GetInfo(LONG kind, VARIANT, VARIANT* result) {
  if (kind != kClientVersion) return E_FAIL;
  if (!result) return E_INVALIDARG;
  VariantInit(result);
  result->vt = VT_UINT;
  // Byte 6 at 3 and byte 7 at 25 give 325.
  result->uintVal = UINT(Version::GetByte6()) * 100 + Version::GetByte7();
  return S_OK;
}

HRESULT CIMInfoAPI::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  *provider = nullptr;
  return ProvideSelfAs<IIMAPIObjectProvider>(this, pointId, provider, E_FAIL);
}

HRESULT CIMInfoAPI::GetApiObject(BSTR name, LONG, IDispatch** object) {
  if (!object) return E_INVALIDARG;
  if (!name || QString::compare(ToQString(name), QString::fromUtf16(kObjectName), Qt::CaseInsensitive) != 0)
    return E_FAIL;
  // The reference added here belongs to the caller, who has to release it.
  IIMInfoAPI* self = this;
  self->AddRef();
  *object = self;
  return S_OK;
}
