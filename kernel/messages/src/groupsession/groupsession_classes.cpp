// The component classes of the group sessions, the group message router, the one-to-one
// picture transfer and the custom group heads.
#include "c2cpic/c2c_image_mgr.h"
#include "grouphead/group_head_mgr.h"
#include "groupsession/group_router.h"
#include "groupsession/group_session.h"
#include "groupsession/group_session_mgr.h"
#include "kernel_classes.h"

namespace kernel {

std::span<const ServedClass> MessagesGroupSessionClasses() {
  static const ServedClass classes[] = {
      {&groupsession::CLSID_CGroupSessionMgr, u"CGroupSessionMgr", CreateServed<groupsession::CGroupSessionMgr>},
      {&groupsession::CLSID_CGroupSession, u"CGroupSession", nullptr},
      {&groupsession::CLSID_CGroupTOCProtocolCenter, u"CGroupTOCProtocolCenter",
       CreateServed<groupsession::CGroupTOCProtocolCenter>},
      {&c2cpic::CLSID_CC2CImageTransferMgr, u"CC2CImageTransferMgr", CreateServed<c2cpic::CC2CImageTransferMgr>},
      {&CLSID_CCustomGroupHeadEx, u"CCustomGroupHeadEx", CreateServed<grouphead::CCustomGroupHeadEx>},
  };
  return classes;
}

}  // namespace kernel
