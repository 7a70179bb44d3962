// The component classes Tonejack serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace tonejack {

// The module's lock count: live objects, class objects held by clients and server locks.
inline constinit ComModule::ModuleLock g_moduleLock;

// The classes in registration order (tonejack_classes.cpp).
std::span<const ComModule::ServedClass> TonejackClasses();

}  // namespace tonejack
