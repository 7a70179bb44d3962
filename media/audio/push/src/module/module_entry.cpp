// Audio as a component server: the class objects of its classes, kept once made, the module's
// lock count and the classes' self-registration.
#include "module/audio_classes.h"
#include "shared/cached_component_server.h"

namespace {

// The module's identifier names its type library and its application.
constexpr GUID kModuleId = "{5B0F6A0E-2C59-4E0B-9C47-7D3E8A51C2F4}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kModuleId};

}  // namespace

ZV_CACHED_COMPONENT_SERVER(audio::AudioClasses, audio::g_moduleLock, kIdentity)
