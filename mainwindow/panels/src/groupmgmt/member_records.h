// The rows of the group member page and the rules around them: roles from the group's flags,
// the gender and last-login texts, and the orders a column click sorts by.
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::groupmgmt {

inline constexpr int kRoleMember = 0;
inline constexpr int kRoleAdmin = 1;
inline constexpr int kRoleOwner = 2;

struct MemberRecord {
  int role = kRoleMember;
  int headImage = -1;
  QString name;
  QString genderText;
  DWORD uin = 0;
  DWORD lastLogin = 0;  // seconds since 1970 (UTC), 0 = none
};

// The administrator flag wins over the owner flag.
ZV_TEST_API int RoleFromFlags(bool admin, bool owner);
// "男" for 1, "女" for anything else.
ZV_TEST_API QString GenderText(BYTE gender);
// "未登陆" for 0, else the local time as "yyyy-MM-dd hh:mm:ss".
ZV_TEST_API QString LastLoginText(DWORD seconds);
// The name a row shows: the stored name, or the Uin in decimal when that is empty.
ZV_TEST_API QString MemberName(const QString& name, DWORD uin);

// Sorts by the order of `column` (0 role, 1 name, 2 gender, 3 last login); `second` picks
// the column's reversed order.
ZV_TEST_API void SortRecords(std::vector<MemberRecord>& records, int column, bool second);

}  // namespace homedeck::groupmgmt
