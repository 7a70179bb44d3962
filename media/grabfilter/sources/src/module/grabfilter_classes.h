// The filter classes Grabfilter serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace grabfilter {

// The module's lock count: live objects, class objects held by clients and server locks.
inline constinit ComModule::ModuleLock g_moduleLock;

// The classes in registration order (grabfilter_classes.cpp).
std::span<const ComModule::ServedClass> GrabfilterClasses();

}  // namespace grabfilter
