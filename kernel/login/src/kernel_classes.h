// The component classes Kernel serves through DllGetClassObject. Each part of Kernel keeps
// its own table and module_entry.cpp lists the tables.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace kernel {

using ComModule::ClassCreator;
using ComModule::CreateServed;
using ComModule::ServedClass;

// The tables of the parts (one line each in module_entry.cpp).
std::span<const ServedClass> LoginServiceClasses();
std::span<const ServedClass> LoginSessionClasses();
std::span<const ServedClass> PresenceClasses();
std::span<const ServedClass> ContactsInfoClasses();
std::span<const ServedClass> MessagesCoreClasses();
std::span<const ServedClass> MessagesPicturesClasses();
std::span<const ServedClass> MessagesDiscussClasses();
std::span<const ServedClass> MessagesGroupSessionClasses();
std::span<const ServedClass> GroupsStockClasses();
std::span<const ServedClass> GroupsListClasses();
std::span<const ServedClass> GroupsGroupClasses();
std::span<const ServedClass> WebClasses();

}  // namespace kernel
