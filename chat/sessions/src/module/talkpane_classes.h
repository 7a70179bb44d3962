// The component classes Talkpane serves through DllGetClassObject. Each area keeps its own
// table and module_entry.cpp lists the tables.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace talkpane {

using ComModule::ClassCreator;
using ComModule::CreateServed;
using ComModule::ServedClass;

inline constexpr GUID kTalkpaneAppId = "{B68D2877-38D8-467E-AF35-A20693A1323E}"_guid;

// Live objects and server locks of the module (module_entry.cpp).
extern constinit ComModule::ModuleLock g_moduleLock;

// The tables of the areas (one line each in module_entry.cpp).
std::span<const ServedClass> ManagerClasses();       // the session manager and the chat settings
std::span<const ServedClass> SessionClasses();       // the four chat sessions
std::span<const ServedClass> MessageViewClasses();   // the message view's in-text objects
std::span<const ServedClass> FileTransferClasses();  // the file-transfer manager, settings and security
std::span<const ServedClass> EmoticonClasses();      // the emoticon store

}  // namespace talkpane
