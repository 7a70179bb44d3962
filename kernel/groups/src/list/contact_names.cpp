/*
 * Looks up display names for contacts and rooms. A contact's name comes from the cached record;
 * when that gives none, the number stands in and a request for the contact's details goes out.
 * Room names are left to ContactUtil.
 */
#include "list/contact_names.h"

#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/contact_info.h"
#include "interfaces/group_mgr.h"
#include "kernel/groups/group.h"
#include "kernel/web/group_util.h"
#include "list/group_values.h"
#include "shared/base_data.h"

namespace groupnames {

// Uin 0 skips the service lookup and gives an empty text.
QString KnownContactName(const ServiceSource& services, DWORD uin) {
  const auto info = uin != 0 ? FindService<IContactInfoCore>(services) : ComPtr<IContactInfoCore>();
  ComPtr<IBaseData> record;
  if (!info || FAILED(info->GetContactInfo(uin, 1, record.Put()))) return {};
  return groups::ReadStr(record.get(), u"strName");
}

QString ContactName(const ServiceSource& services, DWORD uin) {
  if (QString name = KnownContactName(services, uin); !name.isEmpty()) return name;
  const auto info = uin != 0 ? FindService<IContactInfoCore>(services) : ComPtr<IContactInfoCore>();
  ComPtr<IBaseArray> uins;
  // No call-back is passed, so a caller that wants the real name has to ask again later.
  if (info && BaseData::CreateArray(uins.Put()) && SUCCEEDED(uins->AddDword(uin)))
    (void)info->RequestBasicInfo(uins.get(), nullptr, nullptr);
  return groupvalues::Number(uin);
}

QString RoomName(const ServiceSource& services, DWORD room, DWORD group) {
  return ContactUtil::GetRoomName(services, room, group);
}

}  // namespace groupnames
