// The component classes of the contact-information managers.
#include "buddy_level_mgr.h"
#include "cfa_info_mgr.h"
#include "contact_info_mgr.h"
#include "custom_head_mgr.h"
#include "kernel_classes.h"
#include "long_nick_mgr.h"
#include "remark_mgr.h"

namespace kernel {

std::span<const ServedClass> ContactsInfoClasses() {
  // Static because the returned span only points at the array; a plain local would be gone when
  // the caller reads it. Each row ties a class id to its name and its creating function, so a
  // further manager needs its header above and a row here.
  static const ServedClass classes[] = {
      {&CLSID_CContactInfoMgr, u"CContactInfoMgr", CreateServed<contacts::CContactInfoMgr>},
      {&CLSID_CBuddyLevelMgr, u"CBuddyLevelMgr", CreateServed<contacts::CBuddyLevelMgr>},
      {&CLSID_CCustomHeadEx, u"CCustomHeadEx", CreateServed<contacts::CCustomHeadEx>},
      {&CLSID_CLongNickName, u"CLongNickName", CreateServed<contacts::CLongNickName>},
      {&CLSID_CContactRemarkMgr, u"CContactRemarkMgr", CreateServed<contacts::CContactRemarkMgr>},
      {&CLSID_CCFAInfo, u"CCFAInfo", CreateServed<contacts::CCFAInfo>},
  };
  return classes;
}

}  // namespace kernel
