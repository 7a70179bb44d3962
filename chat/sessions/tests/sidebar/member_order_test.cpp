/*
 * Checks the order of members in the side bar and the facts that order is decided on. Hand-made
 * facts go in pairs to FactsGoBefore, which needs no service. The second test fills the fake
 * statuses, contacts and group first, since GatherMemberFacts reads them through the service
 * look-up, and then sorts bare Uins with MemberGoesBefore.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "module/talkpane_service.h"
#include "sidebar/member_order.h"
#include "testing/login/login_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr DWORD kSelf = 10000;

MemberFacts Facts(DWORD uin, WORD status, const QString& name, bool admin = false, bool owner = false) {
  return {uin, status, name, admin, owner};
}

TEST(MemberOrder, StatusClassesThenBusyOwnAccountOwnerAdminsOwnAccountAndNames) {
  // Most names run against the expected result, as with "z" going before "a", so that the name
  // cannot be what decided the row. Several pairs appear both ways round because a sort needs a
  // strict order: if a goes before b, b must not go before a, and equal facts give false both
  // ways.
  struct Case {
    const char* label;
    MemberFacts a, b;
    bool before;
  } cases[] = {
      {"status 2 before 7", Facts(1, 2, u"b"_s), Facts(2, 7, u"a"_s), true},
      {"status 7 after 2", Facts(2, 7, u"a"_s), Facts(1, 2, u"b"_s), false},
      {"status 1 before 3", Facts(1, 1, u"z"_s), Facts(2, 3, u"a"_s), true},
      {"7 and 9 alike: names decide", Facts(1, 7, u"a"_s), Facts(2, 9, u"b"_s), true},
      {"7 and 9 alike: names decide back", Facts(2, 9, u"b"_s), Facts(1, 7, u"a"_s), false},
      {"busy own account first", Facts(kSelf, 5, u"z"_s), Facts(2, 7, u"a"_s, true, true), true},
      {"nobody before the busy own account", Facts(2, 7, u"a"_s, true, true), Facts(kSelf, 5, u"z"_s), false},
      {"owner before admin", Facts(1, 1, u"z"_s, false, true), Facts(2, 1, u"a"_s, true), true},
      {"admin before member", Facts(1, 1, u"z"_s, true), Facts(2, 1, u"a"_s), true},
      {"member after admin", Facts(2, 1, u"a"_s), Facts(1, 1, u"z"_s, true), false},
      {"own account among equals first", Facts(kSelf, 1, u"z"_s), Facts(2, 1, u"a"_s), true},
      {"nobody before the own account", Facts(2, 1, u"a"_s), Facts(kSelf, 1, u"z"_s), false},
      {"names", Facts(1, 1, u"Alice"_s), Facts(2, 1, u"Bob"_s), true},
      {"same names by Uin", Facts(2, 1, u"Li"_s), Facts(1, 1, u"Li"_s), false},
      {"never before itself", Facts(kSelf, 5, u"me"_s), Facts(kSelf, 5, u"me"_s), false},
  };
  for (const Case& c : cases) EXPECT_EQ(FactsGoBefore(c.a, c.b, kSelf), c.before) << c.label;
}

TEST(MemberOrder, FactsComeFromStatusesNamesAndTheGroupsRoles) {
  testing_ui::UiCore core{kSelf};
  // 10003 and 10004 get no status here; the checks on them look at the role marks and the name.
  testing_login::StatusState().status->others = {{10001, 1}, {10002, 3}};
  testing_ui::State().contacts[10001].name = u"Alice"_s;
  auto& group = testing_ui::State().groups[50001];
  group.members = {10001, 10002, 10003};
  group.admins = {10002};
  group.owner = 10003;

  const MemberFacts alice = GatherMemberFacts(talkpane::PlatformService, 10001, 50001, false);
  EXPECT_EQ(alice.status, 1);
  EXPECT_EQ(alice.name, u"Alice"_s);
  EXPECT_FALSE(alice.admin || alice.owner);
  // Without the roles flag no mark counts.
  EXPECT_FALSE(GatherMemberFacts(talkpane::PlatformService, 10003, 50001, false).owner);
  EXPECT_TRUE(GatherMemberFacts(talkpane::PlatformService, 10003, 50001, true).owner);
  EXPECT_TRUE(GatherMemberFacts(talkpane::PlatformService, 10002, 50001, true).admin);
  EXPECT_FALSE(GatherMemberFacts(talkpane::PlatformService, 10002, 59999, true).admin);  // no such group
  // A contact without a name goes by its Uin.
  EXPECT_EQ(GatherMemberFacts(talkpane::PlatformService, 10004, 50001, false).name, u"10004"_s);

  // The input starts with 10003 and has 10001 third, so the expected order cannot come from
  // leaving it alone. 10001 ends before 10002, although 10002 is the group's admin, in line with
  // status 1 going before 3.
  std::vector<DWORD> members = {10003, 10002, 10001, kSelf};
  std::stable_sort(members.begin(), members.end(), [](DWORD a, DWORD b) {
    return MemberGoesBefore(talkpane::PlatformService, MemberEntry{a, 50001, 1}, MemberEntry{b, 50001, 1});
  });
  EXPECT_EQ(members, (std::vector<DWORD>{10001, 10002, 10003, kSelf}));
}

}  // namespace
