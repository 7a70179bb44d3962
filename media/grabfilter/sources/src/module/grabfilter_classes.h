// The filter classes Grabfilter serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace grabfilter {

using ComModule::ServedClass;

// The module's lock count: live objects, class objects held by clients and server locks.
extern ComModule::ModuleLock g_moduleLock;

// The classes in registration order (grabfilter_classes.cpp).
std::span<const ServedClass> GrabfilterClasses();

}  // namespace grabfilter
