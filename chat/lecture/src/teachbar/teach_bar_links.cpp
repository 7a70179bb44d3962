#include "teachbar/teach_bar_links.h"

#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/tonejack.h"
#include "interfaces/video_center.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "shared/cs_cmd.h"

namespace lecture::teachbar {

TeachBarLinks ShippedTeachBarLinks() {
  TeachBarLinks links;
  links.selfUin = [] { return ContactUtil::GetSelfUin(); };
  links.contactName = [](DWORD uin) { return ContactUtil::GetContactName(uin); };
  links.group = [](DWORD number) {
    ComPtr<IGroup> group;
    const auto groups = CsCmd::Service<IGroupMgr>();
    if (!groups || FAILED(groups->GetGroup(number, group.put()))) group.reset();
    return group;
  };
  links.fauxcam = [] { return CsCmd::Service<IFauxcamMgr>(); };
  links.videoCenter = [] { return CsCmd::Service<IVideoCenter>(); };
  links.setting = [] { return CsCmd::Service<IHomedeckSetting>(); };
  links.music = [] { return CsCmd::Service<ITonejackMgr>(); };
  return links;
}

}  // namespace lecture::teachbar
