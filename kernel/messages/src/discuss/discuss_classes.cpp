// The component classes of the discussions.
#include "discuss/discuss_mgr.h"
#include "discuss/discuss_object.h"
#include "discuss/discuss_session.h"
#include "kernel_classes.h"

namespace kernel {

// The table is static because the returned span points into it. CDiscuss has no create function
// here: CDiscussMgr::GetOrMake makes each discussion with CDiscuss::Make, gives it its id and
// keeps it in its map.
std::span<const ServedClass> MessagesDiscussClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CDiscussMgr, u"CDiscussMgr", CreateServed<discuss::CDiscussMgr>},
      {&CLSID_CDiscuss, u"CDiscuss", nullptr},
      {&discuss::CLSID_CDiscussSessionMgr, u"CDiscussSessionMgr", CreateServed<discuss::CDiscussSessionMgr>},
      {&discuss::CLSID_CDiscussSession, u"CDiscussSession", nullptr},
  };
  return classes;
}

}  // namespace kernel
