/*
 * Keeps one module setting for the whole process, libKernel.so until it is replaced; reading it
 * returns a copy, so earlier readers keep their old value.
 */
#include "testing/login/kernel_classes.h"

using namespace Qt::StringLiterals;

namespace testing_login {

namespace {

testing_core::ClassModule& KernelClassesSetting() {
  static testing_core::ClassModule module = u"libKernel.so"_s;
  return module;
}

}  // namespace

testing_core::ClassModule KernelClasses() { return KernelClassesSetting(); }

void SetKernelClasses(const testing_core::ClassModule& module) { KernelClassesSetting() = module; }

}  // namespace testing_login
