// Fauxcam as a component server: the class objects of its classes, kept once made, the
// module's lock count and the classes' self-registration.
#include "module/fauxcam_classes.h"
#include "shared/cached_component_server.h"

namespace {

// The module's identifier names its type library and its application.
constexpr GUID kModuleId = "{8D51139E-7416-41F4-8D9A-7775C2210127}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kModuleId};

}  // namespace

ZV_CACHED_COMPONENT_SERVER(fauxcam::FauxcamClasses, fauxcam::g_moduleLock, kIdentity)
