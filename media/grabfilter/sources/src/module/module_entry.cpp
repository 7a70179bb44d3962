// Grabfilter as a component server: the class objects of its two filters, kept once made, the
// module's lock count and the filters' self-registration. The recorder loads the module from
// the program folder by itself and needs no registration.
#include "module/grabfilter_classes.h"
#include "shared/cached_component_server.h"

namespace {

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL};  // the module has no type library

}  // namespace

ZV_CACHED_COMPONENT_SERVER(grabfilter::GrabfilterClasses, grabfilter::g_moduleLock, kIdentity)
