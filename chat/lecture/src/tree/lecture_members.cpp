/*
 * Small queries about one lecture member, answered through the service source or the group, plus
 * the step that opens a chat. No state is kept between calls. Results start from a default, which
 * stands when a lookup writes nothing.
 */
#include "tree/lecture_members.h"

#include "interfaces/contact_info.h"
#include "interfaces/group.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "links/link_actions.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "storage/file_view.h"

namespace lecture {

// The lookup's result is ignored, so 255 is what the caller gets when no status was written.
WORD MemberStatus(const ServiceSource& services, DWORD uin) {
  WORD status = 255;
  (void)ContactUtil::GetContactStatus(services, uin, status);
  return status;
}

MemberRights RightsOf(IGroup* group, DWORD uin) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (group) (void)group->GetMemberRole(uin, &admin, &owner);
  return {admin != FALSE, owner != FALSE};
}

// Status 0 and 255 count as offline even when the lookup succeeds.
bool SelfOnline(const ServiceSource& services) {
  WORD status = 0;
  return ContactUtil::GetContactStatus(services, ContactUtil::GetSelfUin(services), status) && status != 0 &&
         status != 255;
}

QString MemberHeadPicture(const ServiceSource& services, DWORD uin) {
  WORD index = 0;
  if (const auto contacts = FindService<IContactInfoCore>(services)) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(contacts->GetContactInfo(uin, 1, record.Put())) && record)
      (void)record->GetWord(u"wHeadIndex", &index);
  }
  return StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(services, uin, index));
}

void OpenMemberChat(const ServiceSource& services, DWORD uin, BYTE sessionType, DWORD root) {
  // The leading :: picks the global function, not this one of the same name.
  if (uin != 0) ::OpenMemberChat(services, uin, TempChatRoot{sessionType, root});
}

}  // namespace lecture
