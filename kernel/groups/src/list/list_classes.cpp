// The component class of the group list manager.
#include "kernel_classes.h"
#include "list/group_mgr.h"

namespace kernel {

std::span<const ServedClass> GroupsListClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CGroupMgr, u"CGroupMgr", CreateServed<grouplist::CGroupMgr>},
  };
  return classes;
}

}  // namespace kernel
