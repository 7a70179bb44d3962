// The group object's requests against the fake service: the frame's header keys, group
// information and member downloads with sharing, refusal and time-out, sequence numbers,
// pending slots and the room list.
#include <gtest/gtest.h>

#include "../../../messages/tests/core/messages_fixture.h"
#include "interfaces/group_managers.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_events.h"
#include "testing/login/fake_group_service.h"

namespace {

using namespace messages_test;
using testing_login::FakeGroupService;

constexpr DWORD kGroup = 12345;

// Keeps the code and group of each OnResult call in order, but only the prompt of the latest one.
// Tests compare codes with a one-element vector, so a waiter that is told twice fails just as one
// that gets the wrong code.
class Callback final : public ComObject<Callback, SingleThreadCount, IGroupRequestCallback> {
 public:
  HRESULT OnResult(LONG code, DWORD group, IBaseData* data) override {
    codes.push_back(code);
    groups.push_back(group);
    // Cleared before the read, so a result with no data or no prompt text shows as empty and not
    // as the prompt of the result before it.
    prompt.clear();
    if (data) (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
    return S_OK;
  }
  std::vector<LONG> codes;
  std::vector<DWORD> groups;
  QString prompt;

 private:
  // A private destructor rules out instances on the stack; tests hold the object through the
  // pointer that Make returns, and raw pointers from get() are passed to the group.
  ~Callback() = default;
};

// Stores event and group number in arrival order and drops the third argument. Tests compare the
// whole vector, so an extra event or a changed order is a failure.
class GroupEvents final : public ComObject<GroupEvents, SingleThreadCount, IGroupEventSink> {
 public:
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t) override {
    events.emplace_back(event, group);
    return S_OK;
  }
  // System messages and group messages are accepted and discarded, so they cannot disturb the
  // comparisons made on events.
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }
  std::vector<std::pair<LONG, DWORD>> events;

 private:
  ~GroupEvents() = default;
};

class GroupRequestsTest : public MessagesTest {
 protected:
  // The order matters: the user signs in first, the fakes attach before a request can go out, and
  // the sink is registered before the group object exists so that no event of the group is missed.
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(signIn(u"alice"_s));
    m_messages.attach();
    m_groups.attach();
    m_events = GroupEvents::Make();
    m_core->registerSink(uuidof<IGroupEventSink>(), static_cast<IGroupEventSink*>(m_events.get()));
    m_group = GroupObject::Create(kGroup);
    ASSERT_TRUE(m_group);
  }
  // The group stops while the fixture below it still exists, because stopping calls back every
  // waiter that is left. The null check covers a SetUp that ended early at an ASSERT: gtest runs
  // TearDown even then.
  void TearDown() override {
    if (m_group) (void)m_group.As<IIMObject>()->OnStop();
    m_group.reset();
    MessagesTest::TearDown();
  }
  // Stopping the sender's processor ends the waiting requests as time-outs. The sender takes no
  // new request afterwards (a later AdmAddRoom returns E_FAIL), so a test calls this after its
  // last request that needs an answer.
  void timeOutAll() {
    ComPtr<IIMCSProcessorForLogin> processor;
    ASSERT_EQ(m_core->service<ICSSender>().As(processor), S_OK);
    (void)processor->Stop();
  }
  // Turns a failed lookup into a null pointer, so EXPECT_FALSE(member(uin)) reads as "not in the
  // group".
  ComPtr<IBaseData> member(DWORD uin) {
    ComPtr<IBaseData> record;
    if (FAILED(m_group->GetMember(uin, record.Put()))) return {};
    return record;
  }
  // The result of the read is dropped and the value starts at zero, so a check through this helper
  // says something only when it expects a number other than zero.
  static DWORD dword(IBaseData* data, const char16_t* key) {
    DWORD value = 0;
    (void)data->GetDword(key, &value);
    return value;
  }

  // Members are built in declaration order and m_groups is constructed from m_messages, so these
  // two lines must not change places.
  testing_login::FakeMessageService m_messages{m_service};
  FakeGroupService m_groups{m_messages};
  ComPtr<GroupEvents> m_events;
  ComPtr<IGroup> m_group;
};

TEST_F(GroupRequestsTest, InformationDownloadIsSharedAndMergesTheMembers) {
  // Each entry is number, role, room: 10001 has role 2, the owner, and 10003 role 1, an
  // administrator in room 7. The second entry for 10003 contradicts the first in both role and
  // room, to show which one is kept.
  m_groups.queue(GroupCmd::kGetGroupInfo, FakeGroupService::GroupInfoReply(
                                              kGroup, u"Class A"_s, 5, {{10001, 2, 0}, {10003, 1, 7}, {10003, 0, 0}}));
  const auto first = Callback::Make();
  const auto second = Callback::Make();
  EXPECT_EQ(m_group->FetchInfo(first.get()), S_OK);
  EXPECT_EQ(m_group->FetchInfo(second.get()), S_FALSE);  // joins the request in flight
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->codes.empty() && !second->codes.empty(); }));
  // Two calls but one request: the second caller was added to the waiters of the first, and both
  // got the same answer.
  EXPECT_EQ(m_groups.count(GroupCmd::kGetGroupInfo), 1);
  EXPECT_EQ(first->codes, std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(second->codes, std::vector<LONG>{GroupResult::Success});

  // The frame's header: from the signed-in user, to the group.
  const testing_net::CsRequest& sent = m_groups.requests().front();
  EXPECT_EQ(sent.header.cmd, 18);
  EXPECT_EQ(sent.header.toUin, kGroup);
  // The group number travels in the header's toUin, so the request needs no body.
  EXPECT_TRUE(sent.body.isEmpty());

  ComPtr<IBaseData> info;
  ASSERT_EQ(m_group->GetInfo(info.Put()), S_OK);
  QString name;
  ASSERT_TRUE(BaseData::GetStr(info.get(), u"strGroupName", name));
  EXPECT_EQ(name, u"Class A"_s);
  EXPECT_EQ(dword(info.get(), u"dwGroupInfoSeq"), 5u);
  DWORD owner = 0;
  ASSERT_EQ(m_group->GetOwnerUin(&owner), S_OK);
  EXPECT_EQ(owner, 10001u);
  // Both start at the opposite of the expected value, so a call that returns S_OK without writing
  // them fails the checks below.
  BOOL admin = TRUE, isOwner = FALSE;
  ASSERT_EQ(m_group->GetMemberRole(10003, &admin, &isOwner), S_OK);
  EXPECT_TRUE(admin);  // the first listing of a twice-listed member holds
  EXPECT_FALSE(isOwner);
  ASSERT_TRUE(member(10003));
  // Room 7 comes from the first entry; had the second one overwritten it, this would be 0.
  EXPECT_EQ(dword(member(10003).get(), u"dwGroupMemRoomId"), 7u);
  // Each event comes once per download, not once per waiter, and the information is announced
  // before the merged members.
  EXPECT_EQ(m_events->events, (std::vector<std::pair<LONG, DWORD>>{{GroupEvent::kInfoChanged, kGroup},
                                                                   {GroupEvent::kMembersMerged, kGroup}}));

  // A second download drops a member that left and adds a newcomer.
  m_groups.queue(GroupCmd::kGetGroupInfo,
                 FakeGroupService::GroupInfoReply(kGroup, u"Class A"_s, 6, {{10001, 2, 0}, {10004, 0, 0}}));
  const auto third = Callback::Make();
  EXPECT_EQ(m_group->FetchInfo(third.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !third->codes.empty(); }));
  // The reply lists 10001 and 10004 only. A download is therefore the complete member list:
  // whoever is absent from it is removed, not left as stored.
  EXPECT_FALSE(member(10003));
  EXPECT_TRUE(member(10004));
}

TEST_F(GroupRequestsTest, RefusalAndTimeOutEachTellEveryWaiterOnce) {
  // A refusal that carries a text arrives as FailedWithPrompt, with the server's text handed on as
  // the prompt.
  m_groups.queue(GroupCmd::kGetGroupInfo, FakeGroupService::Result(0x10007, u"busy"_s));
  const auto refused = Callback::Make();
  EXPECT_EQ(m_group->FetchInfo(refused.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->codes.empty(); }));
  EXPECT_EQ(refused->codes, std::vector<LONG>{GroupResult::FailedWithPrompt});
  EXPECT_EQ(refused->prompt, u"busy"_s);
  // An ordinary refusal is told to the waiters only; sinks hear nothing, since nothing stored has
  // changed.
  EXPECT_TRUE(m_events->events.empty());

  // No right to the group: the waiters hear it and the group is reported gone.
  m_groups.queue(GroupCmd::kGetGroupInfo, FakeGroupService::Result(0x10004));
  const auto gone = Callback::Make();
  EXPECT_EQ(m_group->FetchInfo(gone.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !gone->codes.empty(); }));
  // This reply has no text, so the code is plain Failed and not FailedWithPrompt.
  EXPECT_EQ(gone->codes, std::vector<LONG>{GroupResult::Failed});
  EXPECT_EQ(m_events->events, (std::vector<std::pair<LONG, DWORD>>{{GroupEvent::kLeftList, kGroup}}));

  // A silent command is still received and counted by the fake but gets no answer, which keeps the
  // request in flight for the time-out below.
  m_groups.setSilent(GroupCmd::kGetGroupInfo, true);
  const auto late = Callback::Make();
  const auto joined = Callback::Make();
  EXPECT_EQ(m_group->FetchInfo(late.get()), S_OK);
  EXPECT_EQ(m_group->FetchInfo(joined.get()), S_FALSE);
  // The count runs over the whole test: one refused request, one for the lost group and the one
  // shared by late and joined make 3. Waiting for it makes sure the request has gone out before
  // the sender is stopped.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_groups.count(GroupCmd::kGetGroupInfo) == 3; }));
  timeOutAll();
  ASSERT_TRUE(testing_support::runUntil([&] { return !late->codes.empty() && !joined->codes.empty(); }));
  EXPECT_EQ(late->codes, std::vector<LONG>{GroupResult::TimeOut});
  EXPECT_EQ(joined->codes, std::vector<LONG>{GroupResult::TimeOut});
}

TEST_F(GroupRequestsTest, NewerSequenceNumberStartsOneDownload) {
  ComPtr<IGroupInfoMgr> info;
  ASSERT_EQ(m_group->GetInfoMgr(info.Put()), S_OK);
  // The number that the server's answers below are compared with.
  ASSERT_EQ(info->SetInfoSeq(5), S_OK);
  BOOL needed = FALSE;
  ASSERT_EQ(m_group->NeedUpdate(&needed), S_OK);
  EXPECT_TRUE(needed);  // nameless and without owner

  // Equal and older numbers start nothing; only the newer one starts a download.
  m_groups.setSilent(GroupCmd::kGetGroupInfo, true);
  // With 5 stored, 5 is equal and 4 is older, so neither starts a download; 7 does. Downloads are
  // silent here, so no information reply can change the stored record during the loop.
  for (const DWORD serverSeq : {5u, 4u, 7u}) {
    m_groups.queue(GroupCmd::kGetGroupInfoSeq, FakeGroupService::GroupInfoSeqReply(0, serverSeq));
    const auto done = Callback::Make();
    ASSERT_EQ(info->FetchInfoSeq(done.get()), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] { return !done->codes.empty(); }));
    // The query succeeds whether or not the number was newer; a download that follows does not
    // hold back this callback.
    EXPECT_EQ(done->codes, std::vector<LONG>{GroupResult::Success});
  }
  ASSERT_TRUE(testing_support::runUntil([&] { return m_groups.count(GroupCmd::kGetGroupInfo) == 1; }));
  EXPECT_EQ(m_groups.count(GroupCmd::kGetGroupInfoSeq), 3);
  // The download is the last of four requests, sent after the third sequence query was answered.
  EXPECT_EQ(m_groups.requests().back().header.subCmd, GroupCmd::kGetGroupInfo);
}

TEST_F(GroupRequestsTest, ListEntrySequenceDecidesWhetherTheInformationIsOld) {
  ComPtr<IGroupInfoMgr> info;
  ASSERT_EQ(m_group->GetInfoMgr(info.Put()), S_OK);
  ComPtr<IBaseData> record;
  ASSERT_TRUE(BaseData::CreateData(record.Put()));
  (void)record->SetStr(u"strGroupName", u"G");
  (void)record->SetDword(u"dwGroupOwnerUin", 10001);
  (void)record->SetDword(u"dwGroupInfoSeq", 9);
  // Name and owner are filled in because a group without them needs an update anyway, as the test
  // above shows; only the sequence number is left to decide.
  ASSERT_EQ(info->SetInfo(record.get()), S_OK);

  struct Case {
    bool hasSeq;
    DWORD listSeq;
    BOOL needed;
  };
  // Against the stored 9: 9 is current, 10 is newer and 3 is older, so only 10 calls for an
  // update; an entry without a number does too. The cases share one group, so 3 must also clear
  // the need that 10 raised.
  for (const Case c : {Case{true, 9, FALSE}, Case{true, 10, TRUE}, Case{true, 3, FALSE}, Case{false, 0, TRUE}}) {
    ComPtr<IBaseData> entry;
    ASSERT_TRUE(BaseData::CreateData(entry.Put()));
    (void)entry->SetDword(u"dwGroupId", kGroup);
    // The list entry's key starts with @, unlike the key of the stored record, so the two numbers
    // are read from different names.
    if (c.hasSeq) (void)entry->SetDword(u"@dwGroupInfoSeq", c.listSeq);
    ASSERT_EQ(m_group->UpdateFromListEntry(entry.get()), S_OK);
    // 2 is neither TRUE nor FALSE, so the comparison fails if NeedUpdate leaves the value
    // unwritten.
    BOOL needed = 2;
    ASSERT_EQ(m_group->NeedUpdate(&needed), S_OK);
    EXPECT_EQ(needed, c.needed) << c.listSeq;
  }
  ComPtr<IBaseData> other;
  ASSERT_TRUE(BaseData::CreateData(other.Put()));
  (void)other->SetDword(u"dwGroupId", kGroup + 1);
  // An entry for another group is turned away, which keeps a mixed-up list from changing this
  // group.
  EXPECT_EQ(m_group->UpdateFromListEntry(other.get()), E_ACCESSDENIED);
}

TEST_F(GroupRequestsTest, SingleSlotKindsRefuseASecondRequestUntilTheFirstEnds) {
  // With no answer coming, the first request holds its slot until timeOutAll.
  m_groups.setSilent(GroupCmd::kAdmAddRoom, true);
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  (void)settings->SetStr(u"strRoomName", u"R");
  const auto first = Callback::Make();
  const auto second = Callback::Make();
  EXPECT_EQ(m_group->AdmAddRoom(0, settings.get(), first.get()), S_OK);
  // Unlike FetchInfo, a second call is not joined to the first: its settings could differ, so it
  // is refused and its callback is not kept.
  EXPECT_EQ(m_group->AdmAddRoom(0, settings.get(), second.get()), E_PENDING);
  const auto query = Callback::Make();
  EXPECT_EQ(m_group->QueryRoomLessonInfo(3, query.get()), S_OK);  // another kind goes out
  // Once the later query has arrived, a second AdmAddRoom would have arrived as well, so the count
  // of 1 below proves that the refused call sent nothing.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_groups.count(GroupCmd::kQueryRoomLessonInfo) == 1; }));
  ASSERT_EQ(m_groups.count(GroupCmd::kAdmAddRoom), 1);
  // Missing settings are sent as empty texts and zero sizes.
  QByteArray expected;
  // The expected body is the first argument as a four-byte 0, the name R, two empty texts and six
  // zero bytes.
  FakeGroupService::PutDword(expected, 0);
  FakeGroupService::PutText(expected, u"R"_s);
  FakeGroupService::PutText(expected, {});
  FakeGroupService::PutText(expected, {});
  expected.append(QByteArray(6, '\0'));
  // The lesson query is in the same list, so the request is found by its subcommand and not by its
  // position.
  const auto sent = std::find_if(m_groups.requests().begin(), m_groups.requests().end(),
                                 [](const auto& r) { return r.header.subCmd == GroupCmd::kAdmAddRoom; });
  ASSERT_NE(sent, m_groups.requests().end());
  EXPECT_EQ(sent->body, expected);

  timeOutAll();
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->codes.empty(); }));
  EXPECT_EQ(first->codes, std::vector<LONG>{GroupResult::TimeOut});
  // E_PENDING was the whole answer to the second caller; the end of the first request is not
  // reported to it.
  EXPECT_TRUE(second->codes.empty());
  EXPECT_EQ(m_group->AdmAddRoom(0, settings.get(), second.get()), E_FAIL);  // the sender stopped, but not pending
}

TEST_F(GroupRequestsTest, LastLoginTimesGoAsTheirOwnCommand) {
  ComPtr<IGroupAdmMgr> adm;
  ASSERT_EQ(m_group->GetAdmMgr(adm.Put()), S_OK);
  ComPtr<IBaseArray> none;
  ASSERT_TRUE(BaseData::CreateArray(none.Put()));
  // An array with no numbers is an invalid argument, while a null array gives E_POINTER. The same
  // array gets one number below and is then accepted.
  EXPECT_EQ(adm->UpdateUserLastLoginTime(none.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(adm->UpdateUserLastLoginTime(nullptr, nullptr), E_POINTER);
  (void)none->AddDword(10003);
  QByteArray reply = FakeGroupService::Result(0);
  // After the result come a two-byte count and, for each user, the number and the time: here one
  // pair.
  FakeGroupService::PutWord(reply, 1);
  FakeGroupService::PutDword(reply, 10003);
  FakeGroupService::PutDword(reply, 1700000000);
  m_groups.queue(1, reply);
  const auto done = Callback::Make();
  ASSERT_EQ(adm->UpdateUserLastLoginTime(none.get(), done.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !done->codes.empty(); }));
  EXPECT_EQ(done->codes, std::vector<LONG>{GroupResult::Success});
  const testing_net::CsRequest& sent = m_groups.requests().back();
  EXPECT_EQ(sent.header.cmd, 0x306);
  // No group is named in the header, unlike the information download, which puts it in toUin.
  EXPECT_EQ(sent.header.toUin, 0u);
}

TEST_F(GroupRequestsTest, RoomListMergeReplacesTheStoredRooms) {
  ComPtr<IGroupRoomMgr> rooms;
  ASSERT_EQ(m_group->GetRoomMgr(rooms.Put()), S_OK);
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetStr(u"strRoomName", u"old one");
  ASSERT_EQ(rooms->AddRoom(1, data.get()), S_OK);
  ASSERT_EQ(rooms->AddRoom(2, data.get()), S_OK);
  ComPtr<IBaseArray> before;
  ASSERT_EQ(m_group->GetRoomList(before.Put()), S_OK);
  // This record is held across the download, to show below whether the merge changes the stored
  // record or puts a new one in its place.
  ComPtr<IBaseData> heldRoom1;
  ASSERT_EQ(before->GetData(0, heldRoom1.Put()), S_OK);

  // Each entry is room number, name, user count. Room 3 is new, room 1 is renamed and room 2 is
  // absent, so the merge has to add, update and remove.
  m_groups.queue(GroupCmd::kGetRoomList, FakeGroupService::RoomListReply({{3, u"three"_s, 4}, {1, u"one"_s, 9}}));
  const auto first = Callback::Make();
  const auto second = Callback::Make();
  EXPECT_EQ(m_group->FetchRoomList(first.get()), S_OK);
  EXPECT_EQ(m_group->FetchRoomList(second.get()), S_FALSE);
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->codes.empty() && !second->codes.empty(); }));
  EXPECT_EQ(m_groups.count(GroupCmd::kGetRoomList), 1);

  ComPtr<IBaseArray> after;
  ASSERT_EQ(m_group->GetRoomList(after.Put()), S_OK);
  UINT count = 0;
  (void)after->GetCount(&count);
  // Rooms 3 and 1. Room 2 was only stored locally and the server does not list it, so it is gone.
  EXPECT_EQ(count, 2u);
  ComPtr<IBaseData> room2;
  EXPECT_EQ(m_group->GetRoom(2, room2.Put()), E_FAIL);
  QString name;
  ASSERT_TRUE(BaseData::GetStr(heldRoom1.get(), u"strRoomName", name));
  EXPECT_EQ(name, u"one"_s);  // updated in place

  // A copy handed out changes nothing; a change keeps the server's user count.
  ComPtr<IBaseData> copy;
  // GetRoom hands out a copy, while the record taken from GetRoomList above followed the merge.
  // Code that wants to change a room has to go through ModifyRoom.
  ASSERT_EQ(m_group->GetRoom(3, copy.Put()), S_OK);
  (void)copy->SetStr(u"strRoomName", u"changed");
  ComPtr<IBaseData> board;
  ASSERT_TRUE(BaseData::CreateData(board.Put()));
  (void)board->SetStr(u"strRoomBoard", u"notice");
  // Only the keys present in the argument are changed: the record has no name and no user count,
  // so "three" and 4 must survive. An unknown room, 8, gives S_FALSE and not an error.
  EXPECT_EQ(rooms->ModifyRoom(3, board.get()), S_OK);
  EXPECT_EQ(rooms->ModifyRoom(8, board.get()), S_FALSE);
  ComPtr<IBaseData> room3;
  ASSERT_EQ(m_group->GetRoom(3, room3.Put()), S_OK);
  ASSERT_TRUE(BaseData::GetStr(room3.get(), u"strRoomName", name));
  EXPECT_EQ(name, u"three"_s);
  WORD users = 0;
  EXPECT_EQ(room3->GetWord(u"wRoomUserCount", &users), S_OK);
  EXPECT_EQ(users, 4);
}

TEST_F(GroupRequestsTest, StoppingTheGroupTellsEveryWaiterCancelled) {
  m_groups.setSilent(GroupCmd::kGetGroupInfo, true);
  m_groups.setSilent(GroupCmd::kSetGroupAdmin, true);
  const auto info = Callback::Make();
  const auto admin = Callback::Make();
  ASSERT_EQ(m_group->FetchInfo(info.get()), S_OK);
  ASSERT_EQ(m_group->SetGroupAdmin(10003, 5, admin.get()), S_OK);
  (void)m_group.As<IIMObject>()->OnStop();
  // Checked without running the event loop: the callbacks are made inside OnStop, for the shared
  // download and the single-slot request alike.
  EXPECT_EQ(info->codes, std::vector<LONG>{GroupResult::Cancelled});
  EXPECT_EQ(admin->codes, std::vector<LONG>{GroupResult::Cancelled});
  // A stopped group accepts no new request.
  EXPECT_EQ(m_group->FetchInfo(nullptr), E_FAIL);
  // The two identifiers of the group interface give one pointer.
  ComPtr<IGroup> internal;
  ASSERT_EQ(m_group->QueryInterface(IID_IGroupInternal, internal.PutVoid()), S_OK);
  EXPECT_EQ(internal.get(), m_group.get());
}

}  // namespace
