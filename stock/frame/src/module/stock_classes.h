// The component classes Stock serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace stock {

using ComModule::ServedClass;

// The module's lock count: live objects, class objects held by clients and server locks.
extern ComModule::ModuleLock g_moduleLock;

// A table line for a Stock class: made by identifier, counted in the module lock and open to
// aggregation.
template <typename Class>
constexpr ServedClass Served(const CLSID& clsid, const char16_t* name) {
  return ComModule::AggregableClass<Class, g_moduleLock>(clsid, name);
}

// The classes built so far, in registration order (stock_classes.cpp).
std::span<const ServedClass> StockClasses();

}  // namespace stock
