// The component class Clipvault serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace clipvault {

// The module's lock count: live objects, class objects held by clients and server locks.
inline constinit ComModule::ModuleLock g_moduleLock;

// The classes in registration order (clipvault_classes.cpp).
std::span<const ComModule::ServedClass> ClipvaultClasses();

}  // namespace clipvault
