#include "platform_core_object.h"

#include "core_center.h"
#include "port/answer_as.h"

namespace core {

HRESULT CPlatformCore::QueryInterface(REFIID riid, void** object) {
  if (riid == IIMPlatformCore::iidAlias) return AnswerAs(static_cast<IIMPlatformCore*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

template <typename Call>
HRESULT CPlatformCore::forward(Call&& call) {
  if (!m_bridge) return E_FAIL;
  CCoreCenter* center = m_bridge->center();
  if (!center) return S_OK;
  // The centre may be released by a module while the call runs; keep it for the call.
  ComPtr<CCoreCenter> keep(center);
  return call(*center);
}

HRESULT CPlatformCore::CreateObject(REFIID riid, void** object) {
  return forward([&](CCoreCenter& c) { return c.createObject(riid, object); });
}

HRESULT CPlatformCore::GetService(REFIID riid, void** service) {
  return forward([&](CCoreCenter& c) { return c.getService(riid, service); });
}

HRESULT CPlatformCore::QueryService(REFIID riid, void** service) {
  return forward([&](CCoreCenter& c) { return c.queryService(riid, service); });
}

HRESULT CPlatformCore::GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) {
  return forward([&](CCoreCenter& c) { return c.getExtensionPoint(pointId, point); });
}

HRESULT CPlatformCore::RegisterExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown* provider) {
  return forward([&](CCoreCenter& c) { return c.registerExtension(this, pointId, agentId, config, provider); });
}

HRESULT CPlatformCore::UnregisterExtension(REFGUID pointId, REFGUID agentId) {
  return forward([&](CCoreCenter& c) { return c.unregisterExtension(pointId, agentId); });
}

HRESULT CPlatformCore::UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) {
  return forward([&](CCoreCenter& c) { return c.unregisterExtensionByProvider(pointId, provider); });
}

HRESULT CPlatformCore::AddExtensionListener(REFGUID pointId, IIMExtensionListener* listener) {
  return forward([&](CCoreCenter& c) { return c.addExtensionListener(pointId, listener); });
}

HRESULT CPlatformCore::RemoveExtensionListener(REFGUID pointId, IIMExtensionListener* listener) {
  return forward([&](CCoreCenter& c) { return c.removeExtensionListener(pointId, listener); });
}

HRESULT CPlatformCore::NotifyExtension(REFGUID pointId, REFGUID agentId, DWORD value) {
  return forward([&](CCoreCenter& c) { return c.notifyExtension(pointId, agentId, value); });
}

HRESULT CPlatformCore::GetName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = toBSTR(m_name);
  return S_OK;
}

HRESULT CPlatformCore::GetRootPath(BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = toBSTR(m_rootPath);
  return S_OK;
}

HRESULT CPlatformCore::LoadConfig(LPCWSTR path) {
  return forward([&](CCoreCenter& c) { return c.loadConfig(path); });
}

}  // namespace core
