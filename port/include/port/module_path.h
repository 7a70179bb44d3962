// The file of the loaded module (program or shared library) that holds an address.
#pragma once

#include <QString>

#include "port/visibility.h"

namespace port {

// Absolute path of the module containing `address`; empty when no module holds it.
ZV_API QString ModuleFileOf(const void* address);

}  // namespace port
