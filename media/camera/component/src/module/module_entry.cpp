// Camera as a component server: the class objects of its class, kept once made, the module's
// lock count and the class's self-registration under the application "Camera".
#include "module/camera_classes.h"
#include "shared/cached_component_server.h"

namespace {

constexpr GUID kAppId = "{F1F7B028-E68C-4801-952D-50F4838B1F99}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kAppId, kAppId};

}  // namespace

ZV_CACHED_COMPONENT_SERVER(camera::CameraClasses, camera::g_moduleLock, kIdentity)
