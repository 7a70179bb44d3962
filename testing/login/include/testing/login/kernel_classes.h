// Where the cores of this folder (LoginCore, GroupsCore) have Kernel's classes made. Every other
// module's tests have them loaded from Kernel's shipped module file, the default. Kernel's own
// test programs carry Kernel's static form and link `zv_testing_linked_kernel`, which sets the
// program's own entry point here before any test runs: loading the file as well would put
// Kernel's code and static data in the process twice.
#pragma once

#include "testing/core/linked_classes.h"

namespace testing_login {

testing_core::ClassModule KernelClasses();
void SetKernelClasses(const testing_core::ClassModule& module);

}  // namespace testing_login
