// The component classes Peerway serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace peerway {

// The module's lock count: live objects, class objects held by clients and server locks.
inline constinit ComModule::ModuleLock g_moduleLock;

// The fourteen classes in registration order (peerway_classes.cpp).
std::span<const ComModule::ServedClass> PeerwayClasses();

}  // namespace peerway
