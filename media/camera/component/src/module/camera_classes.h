// The component classes Camera serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace camera {

using ComModule::ServedClass;

// The module's lock count: live objects, class objects held by clients and server locks.
extern ComModule::ModuleLock g_moduleLock;

// A table line for a Camera class: made by identifier, counted in the module lock and open
// to aggregation.
template <typename Class>
constexpr ServedClass Served(const CLSID& clsid, const char16_t* name) {
  return ComModule::AggregableClass<Class, g_moduleLock>(clsid, name);
}

// The classes in registration order (camera_classes.cpp).
std::span<const ServedClass> CameraClasses();

}  // namespace camera
