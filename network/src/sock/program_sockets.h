// The program's socket registry, which the socket factories hand to every socket they make.
#pragma once

#include "port/visibility.h"

namespace netsock {

class CIMSocketRegistry;

ZV_TEST_API CIMSocketRegistry& ProgramSockets();

}  // namespace netsock
