// The file of the loaded module (program or shared library) that holds an address.
#pragma once

#include <QString>

namespace port {

// Absolute path of the module containing `address`; empty when no module holds it.
QString moduleFileOf(const void* address);

}  // namespace port
