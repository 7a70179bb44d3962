// The member page's rules without a window: roles from the group's flags, the row texts, the
// column orders, and the pending member changes that saving sends.
#include <gtest/gtest.h>

#include <QDateTime>

#include "groupmgmt/member_edits.h"
#include "groupmgmt/member_records.h"

using namespace Qt::StringLiterals;
using namespace homedeck::groupmgmt;

namespace {

std::vector<DWORD> Uins(const std::vector<MemberRecord>& records) {
  std::vector<DWORD> out;
  for (const MemberRecord& r : records) out.push_back(r.uin);
  return out;
}

MemberRecord Row(DWORD uin, int role, const QString& name, const QString& gender, DWORD login) {
  MemberRecord r;
  r.uin = uin;
  r.role = role;
  r.name = name;
  r.genderText = gender;
  r.lastLogin = login;
  return r;
}

}  // namespace

TEST(MemberRules, RoleAndRowTexts) {
  struct Case {
    bool admin, owner;
    int role;
  };
  for (const Case c : {Case{false, false, kRoleMember}, Case{true, false, kRoleAdmin}, Case{false, true, kRoleOwner},
                       Case{true, true, kRoleAdmin}})
    EXPECT_EQ(RoleFromFlags(c.admin, c.owner), c.role) << c.admin << c.owner;

  EXPECT_EQ(GenderText(1), u"男"_s);
  EXPECT_EQ(GenderText(0), u"女"_s);
  EXPECT_EQ(GenderText(255), u"女"_s);

  EXPECT_EQ(LastLoginText(0), u"未登陆"_s);
  const QDateTime local(QDate(2024, 2, 29), QTime(7, 5, 9));
  EXPECT_EQ(LastLoginText(DWORD(local.toSecsSinceEpoch())), u"2024-02-29 07:05:09"_s);

  // A nameless member shows the Uin, unsigned also above 2^31.
  EXPECT_EQ(MemberName(QString(), 3000000000u), u"3000000000"_s);
  EXPECT_EQ(MemberName(u"<b>x</b>"_s, 5), u"<b>x</b>"_s);
}

TEST(MemberRules, ColumnOrders) {
  const std::vector<MemberRecord> rows = {
      Row(1, kRoleMember, u"b"_s, u"男"_s, 20),        Row(2, kRoleOwner, u"z"_s, u"女"_s, 0),
      Row(3, kRoleAdmin, u"c"_s, u"男"_s, 0xFFFFFFFF), Row(4, kRoleMember, u"a"_s, u"女"_s, 10),
      Row(5, kRoleAdmin, u"bb"_s, u"男"_s, 30),
  };
  struct Case {
    int column;
    bool second;
    std::vector<DWORD> order;
  };
  // Role order: owner, administrators, members, names by character code.
  for (const Case& c : {Case{0, false, {2, 5, 3, 4, 1}}, Case{0, true, {1, 4, 3, 5, 2}},
                        Case{3, false, {2, 4, 1, 5, 3}}, Case{3, true, {3, 5, 1, 4, 2}}}) {
    std::vector<MemberRecord> sorted = rows;
    SortRecords(sorted, c.column, c.second);
    EXPECT_EQ(Uins(sorted), c.order) << c.column << c.second;
  }
  std::vector<MemberRecord> byName = rows;
  SortRecords(byName, 1, false);
  EXPECT_EQ(byName.front().uin, 4u);
  EXPECT_EQ(byName.back().uin, 2u);
  SortRecords(byName, 1, true);
  EXPECT_EQ(byName.front().uin, 2u);
  SortRecords(byName, 2, false);
  EXPECT_EQ(byName.front().genderText, byName[1].genderText);  // equal texts kept together
}

TEST(MemberRules, PendingEditsCancelOutAndSurviveReloads) {
  PendingMemberEdits edits;
  edits.Remove(11);  // a loaded member
  edits.Add(21);     // a picked contact
  edits.Add(22);
  edits.Add(21);  // twice picked: once sent
  EXPECT_EQ(edits.Deleted(), std::vector<DWORD>{11});
  EXPECT_EQ(edits.Added(), (std::vector<DWORD>{21, 22}));

  edits.Remove(22);  // picked and removed again: nothing to send
  edits.Add(11);     // deleted and picked again: stays a member
  EXPECT_TRUE(edits.Deleted().empty());
  EXPECT_EQ(edits.Added(), std::vector<DWORD>{21});

  edits.Remove(12);
  edits.Remove(13);
  // A reload: 21 joined meanwhile, 13 left; 12 is still there and still to be deleted.
  edits.Reconcile({10, 12, 21, 30});
  EXPECT_TRUE(edits.Added().empty());
  EXPECT_EQ(edits.Deleted(), std::vector<DWORD>{12});

  edits.Add(40);
  edits.ForgetDeleted({12});
  edits.ForgetAdded({41});
  EXPECT_TRUE(edits.Deleted().empty());
  EXPECT_EQ(edits.Added(), std::vector<DWORD>{40});
  edits.ForgetAdded({40});
  EXPECT_TRUE(edits.Empty());
}
