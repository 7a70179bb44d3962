// Kernel as a component server: the class objects of the component classes of every part
// and their self-registration.
#include "kernel_classes.h"
#include "port/module.h"

namespace {

// One line per part of Kernel that serves classes.
const ComModule::ClassTableOf kTables[] = {
    kernel::LoginServiceClasses,    kernel::LoginSessionClasses,         kernel::PresenceClasses,
    kernel::ContactsInfoClasses,    kernel::MessagesCoreClasses,         kernel::MessagesPicturesClasses,
    kernel::MessagesDiscussClasses, kernel::MessagesGroupSessionClasses, kernel::GroupsStockClasses,
    kernel::GroupsListClasses,      kernel::GroupsGroupClasses,          kernel::WebClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL};

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(kTables, clsid, riid, object);
}

// Kernel keeps process-wide state (the version record, message numbers): never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(kTables, kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterClasses(kTables, kIdentity, false); }
