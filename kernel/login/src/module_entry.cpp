// Kernel as a component server: the class objects of the component classes of every part
// and their self-registration.
#include "kernel_classes.h"
#include "port/module.h"

namespace {

using ClassTable = std::span<const kernel::ServedClass> (*)();

// One line per part of Kernel that serves classes.
const ClassTable kTables[] = {
    kernel::LoginServiceClasses,    kernel::LoginSessionClasses,         kernel::PresenceClasses,
    kernel::ContactsInfoClasses,    kernel::MessagesCoreClasses,         kernel::MessagesPicturesClasses,
    kernel::MessagesDiscussClasses, kernel::MessagesGroupSessionClasses, kernel::GroupsStockClasses,
    kernel::GroupsListClasses,      kernel::GroupsGroupClasses,          kernel::WebClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL};

HRESULT registerAll(bool registering) {
  for (const ClassTable table : kTables)
    if (const HRESULT hr = ComModule::RegisterClasses(table(), kIdentity, registering); FAILED(hr)) return hr;
  return S_OK;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  for (const ClassTable table : kTables) {
    const HRESULT hr = ComModule::GetClassObject(table(), clsid, riid, object);
    if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Kernel keeps process-wide state (the version record, message numbers): never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
ZV_EXPORT HRESULT DllRegisterServer() { return registerAll(true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return registerAll(false); }
