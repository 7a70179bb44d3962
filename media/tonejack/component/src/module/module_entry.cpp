// Tonejack as a component server: the class objects of its class, kept once made, the module's
// lock count and the class's self-registration under the application "Tonejack".
#include "module/tonejack_classes.h"
#include "shared/cached_component_server.h"

namespace {

constexpr GUID kAppId = "{B580AD86-DA5F-4D83-8D72-575C44C34D32}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kAppId, kAppId};

}  // namespace

ZV_CACHED_COMPONENT_SERVER(tonejack::TonejackClasses, tonejack::g_moduleLock, kIdentity)
