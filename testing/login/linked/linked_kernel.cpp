// Linked into the programs that carry Kernel's static form (Kernel's own tests): the cores of
// testing/login make Kernel's classes through the program's own entry point.
#include "testing/core/linked_module.h"
#include "testing/login/kernel_classes.h"

namespace {

[[maybe_unused]] const bool g_kernelClassesLinked =
    (testing_login::SetKernelClasses(testing_core::kLinkedModule), true);

}  // namespace
