#include "list/contact_names.h"

#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/contact_info.h"
#include "interfaces/group_mgr.h"
#include "kernel/groups/group.h"
#include "kernel/web/group_util.h"
#include "list/group_values.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace groupnames {

QString KnownContactName(DWORD uin) {
  ComPtr<IContactInfoCore> info;
  ComPtr<IBaseData> record;
  if (uin == 0 || !CsCmd::GetService(info.put()) || !info || FAILED(info->GetContactInfo(uin, 1, record.put())))
    return {};
  return groups::ReadStr(record.get(), u"strName");
}

QString ContactName(DWORD uin) {
  if (QString name = KnownContactName(uin); !name.isEmpty()) return name;
  ComPtr<IContactInfoCore> info;
  ComPtr<IBaseArray> uins;
  if (uin != 0 && CsCmd::GetService(info.put()) && info && BaseData::CreateArray(uins.put()) &&
      SUCCEEDED(uins->AddDword(uin)))
    (void)info->RequestBasicInfo(uins.get(), nullptr, nullptr);
  return groupvalues::Number(uin);
}

QString RoomName(DWORD room, DWORD group) { return ContactUtil::GetRoomName(room, group); }

}  // namespace groupnames
