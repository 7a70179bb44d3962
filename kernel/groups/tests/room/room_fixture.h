// A group of the user's list with its member records, for the room tests: the user (10001),
// members 20002 and 20003, all in room 1, nobody in a lesson.
#pragma once

#include <gtest/gtest.h>

#include "kernel/groups/group.h"
#include "kernel/groups/group_cmd.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/groups_core.h"

namespace room_test {

using namespace testing_login::groups;
using testing_login::FakeGroupService;

// Sets up one loaded group for the room tests: the core takes a one-entry group list, and the
// queued information reply fills the member records. Tests then act through m_group or
// m_core.groups() and read the outcome back with lesson(), room() and hasRoom().
inline constexpr DWORD kGroup = 5000;

class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    // Queued before the list update and GetGroup below, so the reply is ready when the information
    // is requested.
    m_core.fake().queue(
        18, GroupCmd::kGetGroupInfo,
        FakeGroupService::GroupInfoReply(kGroup, u"Lecture"_s, 2, {{kSelf, 0, 1}, {20002, 0, 1}, {20003, 1, 1}}));
    ASSERT_EQ(m_core.groups()->UpdateGroupList(GroupsCore::List({GroupsCore::Entry(kGroup, u"Lecture"_s, 2)}).get()),
              S_OK);
    ASSERT_EQ(m_core.groups()->GetGroup(kGroup, m_group.Put()), S_OK);
    // S_OK from the calls above does not mean the member records have arrived, so wait until 20002
    // has room 1.
    ASSERT_TRUE(testing_support::runUntil([&] { return member(20002) && room(20002) == 1; }));
    // Events raised while loading are dropped, so a test compares only those it caused.
    m_core.events().events.clear();
  }
  void TearDown() override { m_group.reset(); }

  ComPtr<IBaseData> member(DWORD uin) const {
    ComPtr<IBaseData> record;
    if (FAILED(m_group->GetMember(uin, record.Put()))) return {};
    return record;
  }
  DWORD lesson(DWORD uin) const { return Dword(member(uin).get(), u"dwGroupMemLessonStatus"); }
  DWORD room(DWORD uin) const { return Dword(member(uin).get(), u"dwGroupMemRoomId"); }
  bool hasRoom(DWORD id) const {
    ComPtr<IBaseData> record;
    return SUCCEEDED(m_group->GetRoom(id, record.Put())) && record;
  }

  GroupsCore m_core;
  ComPtr<IGroup> m_group;
};

}  // namespace room_test
