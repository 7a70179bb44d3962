// Clipvault as a component server: the class object of its recorder, kept once made, the
// module's lock count and the class's self-registration under the application "Clipvault".
#include "module/clipvault_classes.h"
#include "shared/cached_component_server.h"

namespace {

constexpr GUID kAppId = "{C1BFE079-9505-40C9-87FC-3AB27CD048BC}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, kAppId};  // no type library here

}  // namespace

ZV_CACHED_COMPONENT_SERVER(clipvault::ClipvaultClasses, clipvault::g_moduleLock, kIdentity)
