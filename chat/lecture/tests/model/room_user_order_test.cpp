/*
 * Sorts short user lists with SortRoomUsers and compares the resulting numbers with the expected
 * order. Presence and names come from call-backs over a fixed table, so no contact list is needed.
 * The cases go from the strongest sort key to the weakest, and where a later key decides, the
 * stronger ones are equal.
 */
#include <gtest/gtest.h>

#include <map>

#include "model/room_user_order.h"

using namespace lecture;

namespace {

constexpr DWORD kOwnUin = 10001;

struct Person {
  DWORD uin;
  WORD status;
  QString name;
};

TEST(RoomUserOrder, SortsByPresenceOwnHandRoleSelfRoomStatusAndName) {
  // Number 3 alone has status 20. Number 6 has no name and sorts as the text "6", ahead of amy
  // (2), cat (4) and zed (1), which gives 6, 2, 4, 1 in the last case.
  const std::map<DWORD, Person> people = {
      {1, {1, 10, QStringLiteral("zed")}},
      {2, {2, 10, QStringLiteral("amy")}},
      {3, {3, 20, QStringLiteral("bob")}},
      {4, {4, 10, QStringLiteral("cat")}},
      {5, {5, 10, QStringLiteral("dan")}},
      {6, {6, 10, QString()}},
      {kOwnUin, {kOwnUin, 10, QStringLiteral("me")}},
  };
  // Status 20 becomes rank 1 and the others rank 2; the lower rank sorts first. The call-backs use
  // at(), so a case naming a user missing from the table throws.
  RoomUserFacts facts{kOwnUin, [&](DWORD uin) { return people.at(uin).status == 20 ? WORD(1) : WORD(2); },
                      [&](DWORD uin) { return people.at(uin).name; }};
  struct Case {
    const char* what;
    std::vector<RoomUserEntry> users;
    std::vector<DWORD> order;
  };
  // The first two cases set a strong key against weaker ones: user 3 is a member outside the
  // lesson, yet precedes a speaking owner because of presence alone.
  const Case cases[] = {
      {"online first", {{1, kRoleOwner, kSpeaking}, {3, kRoleMember, kNotInLesson}}, {3, 1}},
      {"the own raised hand before the owner",
       {{1, kRoleOwner, kSpeaking}, {kOwnUin, kRoleMember, kHandRaised}},
       {kOwnUin, 1}},
      {"owner, administrator, then the own user",
       {{kOwnUin, kRoleMember, kListening}, {2, kRoleAdmin, kNotInLesson}, {1, kRoleOwner, kNotInLesson}},
       {1, 2, kOwnUin}},
      {"questioner, raised hand, listener, absent",
       {{4, kRoleMember, kNotInLesson},
        {5, kRoleMember, kListening},
        {2, kRoleMember, kHandRaised},
        {1, kRoleMember, kQuestionerSpeaking}},
       {1, 2, 5, 4}},
      {"equal otherwise: by name, a nameless one by its number",
       {{1, kRoleMember, kListening},
        {4, kRoleMember, kListening},
        {6, kRoleMember, kListening},
        {2, kRoleMember, kListening}},
       {6, 2, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RoomUserEntry> users = c.users;
    SortRoomUsers(users, facts);
    std::vector<DWORD> order;
    for (const auto& user : users) order.push_back(user.dwGroupMemUin);
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
