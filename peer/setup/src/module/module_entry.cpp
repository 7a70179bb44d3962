// Peerway as a component server: the class objects of its classes, kept once made, the
// module's lock count and the classes' self-registration.
#include "module/peerway_classes.h"
#include "shared/cached_component_server.h"

namespace {

// The module's identifier names its type library and its application.
constexpr GUID kModuleId = "{C3C7EFE5-3C33-4529-BF6C-CB4EA058A12F}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kModuleId};

}  // namespace

ZV_CACHED_COMPONENT_SERVER(peerway::PeerwayClasses, peerway::g_moduleLock, kIdentity)
