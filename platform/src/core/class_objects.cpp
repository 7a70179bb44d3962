// Common as a component server: the class objects of the classes it serves.
#include "class_objects.h"

#include "common/data_route.h"
#include "common/task_scheduler.h"
#include "core_center.h"
#include "data_route_center.h"
#include "data_route_filter.h"
#include "msg_pack_object.h"
#include "port/module.h"
#include "services/task_scheduler.h"
#include "shared/com_module.h"

namespace core {

namespace {

class CClassFactory : public ComObject<CClassFactory, AtomicCount, IClassFactory> {
 public:
  explicit CClassFactory(InstanceCreator create) : m_create(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_create(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  InstanceCreator m_create;
};

template <BYTE kType>
HRESULT createMsgPartInstance(REFIID riid, void** object) {
  return createMsgPart(kType, nullptr)->QueryInterface(riid, object);
}

struct ClassEntry {
  const CLSID* clsid;
  const char16_t* name;  // registered as "<name> Object", ProgID "<name>.<name>.1"
  InstanceCreator create;
};

const ClassEntry kClasses[] = {
    {&CLSID_CoreCenter, u"CCoreCenter", &createCoreCenter},
    {&CLSID_DataRouteCenter, u"CIMDataRouteCenter", &createInstance<CIMDataRouteCenter>},
    {&CLSID_DataRouteFilterMatch, u"CIMDataRouteFilterMatch", &createInstance<CIMDataRouteFilterMatch>},
    {&CLSID_MsgText, u"CIMMsgText", &createMsgPartInstance<MSG_ELEM_TEXT>},
    {&CLSID_MsgSysFace, u"CIMMsgSysFace", &createMsgPartInstance<MSG_ELEM_SYSFACE>},
    {&CLSID_MsgImage, u"CIMMsgImage", &createMsgPartInstance<MSG_ELEM_IMAGE>},
    {&CLSID_MsgFile, u"CIMMsgFile", &createMsgPartInstance<MSG_ELEM_FILE>},
    {&CLSID_MsgPack, u"CIMMsgPack", &createInstance<CIMMsgPack>},
    {&CLSID_TaskScheduler, u"CIMTaskScheduler", &services::createTaskScheduler},
};

// Writes (or removes) the registry entries of every class served above.
HRESULT updateRegistry(bool registering) {
  const ComModule::ModuleIdentity identity{GUID_NULL};  // Common carries no type library
  for (const ClassEntry& entry : kClasses) {
    const HRESULT hr = ComModule::UpdateRegistry(identity, *entry.clsid, QString::fromUtf16(entry.name), registering);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT createCoreCenter(REFIID riid, void** object) { return createInstance<CCoreCenter>(riid, object); }

}  // namespace core

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const auto& entry : core::kClasses)
    if (*entry.clsid == clsid) return core::CClassFactory::create(entry.create)->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Components may live on in other modules' objects; Common stays loaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

ZV_EXPORT HRESULT DllRegisterServer() { return core::updateRegistry(true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return core::updateRegistry(false); }
