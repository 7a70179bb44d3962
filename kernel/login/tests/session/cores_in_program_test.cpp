// Kernel's tests carry Kernel's code in the program: the shared test cores make Kernel's
// components there too, never out of Kernel's module file, which would hold a second copy of
// Kernel's code and static data.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interfaces/group_mgr.h"
#include "interfaces/im_center.h"
#include "port/module_path.h"
#include "testing/login/groups_core.h"
#include "testing/login/login_core.h"

namespace {

// The file that holds the class of `object`, the one holding its table of virtual functions;
// empty for no object.
template <typename I>
QString ClassFile(const ComPtr<I>& object) {
  return object ? port::ModuleFileOf(*reinterpret_cast<void* const*>(object.get())) : QString();
}

QString ProgramFile() { return port::ModuleFileOf(reinterpret_cast<const void*>(&ProgramFile)); }

TEST(KernelTestCores, MakeKernelsComponentsInTheProgram) {
  const struct {
    const char* core;
    std::function<QString()> kernelClassFile;  // of a Kernel component the core made
  } cases[] = {
      {"sign-in core",
       [] {
         const testing_login::LoginCore core({});
         EXPECT_TRUE(core.ready());
         return ClassFile(core.service<IIMCenter>());
       }},
      {"groups core",
       [] {
         const testing_login::groups::GroupsCore core;
         EXPECT_TRUE(core.ready());
         return ClassFile(core.service<IGroupMgr>());
       }},
  };
  const std::string program = ProgramFile().toStdString();
  ASSERT_FALSE(program.empty());
  for (const auto& c : cases) EXPECT_EQ(c.kernelClassFile().toStdString(), program) << c.core;
}

}  // namespace
