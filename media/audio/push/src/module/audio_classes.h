// The component classes Audio serves through DllGetClassObject, in one table.
#pragma once

#include <span>

#include "shared/class_table.h"

namespace audio {

// The module's lock count: live objects, class objects held by clients and server locks.
inline constinit ComModule::ModuleLock g_moduleLock;

// The classes in registration order (audio_classes.cpp).
std::span<const ComModule::ServedClass> AudioClasses();

}  // namespace audio
