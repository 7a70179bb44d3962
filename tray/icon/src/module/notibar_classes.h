// The component classes Notibar serves through DllGetClassObject. Each area keeps its own
// table and module_entry.cpp lists the tables.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace notibar {

using ComModule::ServedClass;

inline constexpr GUID kNotibarAppId = "{A2C47C2A-C800-4E12-9690-F62DF9E108DC}"_guid;

// Live objects and server locks of the module (module_entry.cpp).
extern constinit ComModule::ModuleLock g_moduleLock;

std::span<const ServedClass> IconClasses();       // the tray icon and its factory
std::span<const ServedClass> ManagerClasses();    // the tray manager
std::span<const ServedClass> ReconnectClasses();  // the automatic reconnection

}  // namespace notibar
