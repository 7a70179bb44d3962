/*
 * Supplies the role, the texts and the order of group member rows. The helpers work on plain
 * values and keep no state between calls. SortRecords chooses a comparison by column and applies
 * it stably, so rows that tie keep the order an earlier sort gave them.
 */
#include "groupmgmt/member_records.h"

#include <algorithm>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace homedeck::groupmgmt {

int RoleFromFlags(bool admin, bool owner) {
  if (admin) return kRoleAdmin;
  return owner ? kRoleOwner : kRoleMember;
}

QString GenderText(BYTE gender) { return gender == 1 ? u"男"_s : u"女"_s; }

QString LastLoginText(DWORD seconds) {
  if (seconds == 0) return u"未登陆"_s;
  return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

QString MemberName(const QString& name, DWORD uin) { return name.isEmpty() ? QString::number(uin) : name; }

namespace {

// Owner, administrators, members; within a role by plain character code.
bool RoleFirst(const MemberRecord& a, const MemberRecord& b) {
  if (a.role != b.role) return a.role > b.role;
  return a.name < b.name;
}

bool Ascending(int column, const MemberRecord& a, const MemberRecord& b) {
  switch (column) {
    case 1:
      return QString::localeAwareCompare(a.name, b.name) < 0;
    case 2:
      return QString::localeAwareCompare(a.genderText, b.genderText) < 0;
    case 3:
      return a.lastLogin < b.lastLogin;
    default:
      return RoleFirst(a, b);
  }
}

}  // namespace

void SortRecords(std::vector<MemberRecord>& records, int column, bool second) {
  std::stable_sort(records.begin(), records.end(), [&](const MemberRecord& a, const MemberRecord& b) {
    // Reverses by swapping the operands, not by negating: for equal rows a negated result would be
    // true both ways, which std::stable_sort does not allow.
    return second ? Ascending(column, b, a) : Ascending(column, a, b);
  });
}

}  // namespace homedeck::groupmgmt
