// Notibar as a component server: the class objects of every area's component classes and
// their self-registration.
#include "module/notibar_classes.h"
#include "shared/tabled_component_server.h"

namespace notibar {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace notibar

namespace {

// One line per area of Notibar that serves classes.
const ComModule::ClassTableOf kTables[] = {
    notibar::IconClasses,
    notibar::ManagerClasses,
    notibar::ReconnectClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, notibar::kNotibarAppId};

}  // namespace

ZV_TABLED_COMPONENT_SERVER(kTables, notibar::g_moduleLock, kIdentity, [] {})
