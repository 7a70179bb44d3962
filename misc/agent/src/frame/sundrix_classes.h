// The component classes Sundrix serves through DllGetClassObject. Each area keeps its own
// table and module_entry.cpp lists the tables.
#pragma once

#include <span>

#include "port/visibility.h"
#include "shared/class_table.h"

namespace sundrix {

using ComModule::ServedClass;

// The module's lock count: live objects and server locks (DllCanUnloadNow).
extern ZV_TEST_API ComModule::ModuleLock g_moduleLock;

// A table line for a Sundrix class: made by identifier, counted in the module lock, and
// open to aggregation, as every Sundrix class is.
template <typename Class>
constexpr ServedClass Served(const CLSID& clsid, const char16_t* name) {
  return ComModule::AggregableClass<Class, g_moduleLock>(clsid, name);
}

// An instance that Sundrix's own code makes and may hand to other modules: it holds the module
// lock like one made by identifier.
template <typename Class>
ComPtr<Class> MakeLocked() {
  return ComPtr<Class>(new ComModule::LockedObject<Class, g_moduleLock>());
}

// The tables of the areas (one line each in module_entry.cpp). The four agent areas' tables are
// exported: the module's tests count them in the library the platform core loads.
ZV_API std::span<const ServedClass> FrameClasses();
ZV_API std::span<const ServedClass> NoticeClasses();
ZV_API std::span<const ServedClass> AgentClasses();
ZV_API std::span<const ServedClass> MiscClasses();
ZV_TEST_API std::span<const ServedClass> DialogClasses();

}  // namespace sundrix
