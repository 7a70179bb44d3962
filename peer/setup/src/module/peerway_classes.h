// The component classes Peerway serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace peerway {

using ComModule::ServedClass;

// The module's lock count: live objects, class objects held by clients and server locks.
extern ComModule::ModuleLock g_moduleLock;

// A table line for a Peerway class: made by identifier, counted in the module lock and open
// to aggregation. `progId` is for the classes whose ProgID is not made of their name.
template <typename Class>
constexpr ServedClass Served(const CLSID& clsid, const char16_t* name, const char16_t* progId = nullptr) {
  return ComModule::AggregableClass<Class, g_moduleLock>(clsid, name, progId);
}

// The fourteen classes in registration order (peerway_classes.cpp).
std::span<const ServedClass> PeerwayClasses();

}  // namespace peerway
