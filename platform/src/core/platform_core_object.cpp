/*
 * Passes a module's calls on to the core centre through a bridge shared with whoever set it. Each
 * forwarded call looks up the centre afresh, so unbinding the bridge takes effect from the next
 * call on. The name and root path are answered from the object's own copies and therefore need
 * neither bridge nor centre.
 */
#include "platform_core_object.h"

#include "core_center.h"
#include "port/answer_as.h"

namespace core {

// The interface answers to a second identifier, which the base class is not relied on to know;
// both lead to the same IIMPlatformCore pointer.
HRESULT CPlatformCore::QueryInterface(REFIID riid, void** object) {
  if (riid == IIMPlatformCore::iidAlias) return AnswerAs(static_cast<IIMPlatformCore*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

template <typename Call>
HRESULT CPlatformCore::Forward(Call&& call) {
  // A missing bridge is an error, an unbound one is not. In both cases the out parameters of the
  // forwarded method are not written, so after S_OK a caller must still check the pointer it asked
  // for.
  if (!m_bridge) return E_FAIL;
  CCoreCenter* center = m_bridge->Center();
  if (!center) return S_OK;
  // The centre may be released by a module while the call runs; keep it for the call.
  ComPtr<CCoreCenter> keep(center);
  return call(*center);
}

HRESULT CPlatformCore::CreateObject(REFIID riid, void** object) {
  return Forward([&](CCoreCenter& c) { return c.CreateObject(riid, object); });
}

HRESULT CPlatformCore::GetService(REFIID riid, void** service) {
  return Forward([&](CCoreCenter& c) { return c.GetService(riid, service); });
}

HRESULT CPlatformCore::QueryService(REFIID riid, void** service) {
  return Forward([&](CCoreCenter& c) { return c.QueryService(riid, service); });
}

HRESULT CPlatformCore::GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) {
  return Forward([&](CCoreCenter& c) { return c.GetExtensionPoint(pointId, point); });
}

HRESULT CPlatformCore::RegisterExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown* provider) {
  // Unlike the other forwards, this one also passes the core object itself, which tells the centre
  // through which object the extension was registered.
  return Forward([&](CCoreCenter& c) { return c.RegisterExtension(this, pointId, agentId, config, provider); });
}

HRESULT CPlatformCore::UnregisterExtension(REFGUID pointId, REFGUID agentId) {
  return Forward([&](CCoreCenter& c) { return c.UnregisterExtension(pointId, agentId); });
}

HRESULT CPlatformCore::UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) {
  return Forward([&](CCoreCenter& c) { return c.UnregisterExtensionByProvider(pointId, provider); });
}

HRESULT CPlatformCore::AddExtensionListener(REFGUID pointId, IIMExtensionListener* listener) {
  return Forward([&](CCoreCenter& c) { return c.AddExtensionListener(pointId, listener); });
}

HRESULT CPlatformCore::RemoveExtensionListener(REFGUID pointId, IIMExtensionListener* listener) {
  return Forward([&](CCoreCenter& c) { return c.RemoveExtensionListener(pointId, listener); });
}

HRESULT CPlatformCore::NotifyExtension(REFGUID pointId, REFGUID agentId, DWORD value) {
  return Forward([&](CCoreCenter& c) { return c.NotifyExtension(pointId, agentId, value); });
}

// Hands out a newly made string, which the caller must free.
HRESULT CPlatformCore::GetName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = ToBstr(m_name);
  return S_OK;
}

HRESULT CPlatformCore::GetRootPath(BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = ToBstr(m_rootPath);
  return S_OK;
}

HRESULT CPlatformCore::LoadConfig(LPCWSTR path) {
  return Forward([&](CCoreCenter& c) { return c.LoadConfig(path); });
}

}  // namespace core
