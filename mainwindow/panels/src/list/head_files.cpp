/*
 * Finds head pictures by asking the contact utilities for a path and converting it with
 * ConvertToPureFile.
 */
#include "list/head_files.h"

#include "interfaces/contact_info.h"
#include "kernel/web/display_files.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "storage/file_view.h"

namespace homedeck {

std::optional<WORD> ContactHeadIndex(const ServiceSource& services, DWORD uin) {
  const auto info = FindService<IContactInfoCore>(services);
  if (!info) return std::nullopt;
  ComPtr<IBaseData> record;
  // A failed fetch gives index 0, while a missing service gives nullopt above, so callers can tell
  // the two apart; those that don't care use value_or(0).
  if (FAILED(info->GetContactInfo(uin, 1, record.Put()))) return WORD(0);
  return BaseData::ReadWord(record.get(), u"wHeadIndex");
}

QString ContactHeadFile(const ServiceSource& services, DWORD uin, WORD headIndex) {
  return StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(services, uin, headIndex));
}

QString GroupHeadFile(const ServiceSource& services, DWORD group) {
  return StorageBase::File::ConvertToPureFile(ContactUtil::GetGroupHeadFile(services, group));
}

}  // namespace homedeck
