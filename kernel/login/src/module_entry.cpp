// Kernel as a component server: the class objects of the component classes of every part
// and their self-registration.
#include "kernel_classes.h"
#include "shared/component_server.h"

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

// Kernel keeps process-wide state (the version record, message numbers): never unloaded.
ZV_RESIDENT_CLASS_OBJECTS(kTables)
ZV_SELF_REGISTRATION(kTables, kIdentity, ComModule::NoModuleEntries)
