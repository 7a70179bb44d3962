// The component classes Homedeck serves through DllGetClassObject. Each area keeps its own
// table and module_entry.cpp lists the tables.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace homedeck {

using ComModule::ClassCreator;
using ComModule::CreateServed;
using ComModule::ServedClass;

// Live objects and server locks of the module (module_entry.cpp).
extern constinit ComModule::ModuleLock g_moduleLock;

// The tables of the areas (one line each in module_entry.cpp).
std::span<const ServedClass> ShellClasses();
std::span<const ServedClass> PanelClasses();

}  // namespace homedeck
