/*
 * Finds a buddy's head picture by reading the head index from the contact information and turning
 * it into a file path.
 */
#include "common/buddy_head.h"

#include "interfaces/contact_info.h"
#include "kernel/web/display_files.h"
#include "shared/field_read.h"
#include "storage/file_view.h"

namespace notibar {

QString BuddyHeadFile(const ServiceSource& services, DWORD uin, IContactInfoCore* contacts) {
  if (!contacts) return {};
  ComPtr<IBaseData> info;
  WORD headIndex = 0;
  // If the lookup fails, the index stays 0 and a path is still asked for.
  if (SUCCEEDED(contacts->GetContactInfo(uin, 0, info.Put())) && info)
    headIndex = BaseData::ReadWord(info.get(), u"wHeadIndex");
  return StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(services, uin, headIndex));
}

}  // namespace notibar
