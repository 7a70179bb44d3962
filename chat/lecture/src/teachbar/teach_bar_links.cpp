/*
 * Fills a table of callbacks that look a service up at the moment of the call. The tool bar keeps
 * the table and calls it as needed, so a service that appears or goes is noticed at the next call.
 */
#include "teachbar/teach_bar_links.h"

#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/tonejack.h"
#include "interfaces/video_center.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"

namespace lecture::teachbar {

TeachBarLinks ShippedTeachBarLinks(const ServiceSource& services) {
  TeachBarLinks links;
  // Each lambda holds its own copy of `services`, because the table outlives the reference passed
  // in.
  links.selfUin = [services] { return ContactUtil::GetSelfUin(services); };
  links.contactName = [services](DWORD uin) { return ContactUtil::GetContactName(services, uin); };
  links.group = [services](DWORD number) {
    ComPtr<IGroup> group;
    const auto groups = FindService<IGroupMgr>(services);
    // A failed lookup clears the pointer, whatever GetGroup left in it, so callers need only test
    // for null.
    if (!groups || FAILED(groups->GetGroup(number, group.Put()))) group.reset();
    return group;
  };
  links.fauxcam = [services] { return FindService<IFauxcamMgr>(services); };
  links.videoCenter = [services] { return FindService<IVideoCenter>(services); };
  links.setting = [services] { return FindService<IHomedeckSetting>(services); };
  links.music = [services] { return FindService<ITonejackMgr>(services); };
  return links;
}

}  // namespace lecture::teachbar
