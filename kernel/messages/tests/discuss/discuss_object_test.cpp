// One discussion against the fake service: shared information requests and the member
// merge, renames and member changes one at a time, refusals, time-outs, leaving, and every
// waiting call-back answered when the discussion is dropped.
#include "discuss_fixture.h"

namespace discuss_test {
namespace {

using DiscussObjectTest = DiscussTest;

// Keeps the order of the discussion's own list, which the merge test compares exactly. A failed
// list call gives an empty result, and an entry without a number is skipped.
std::vector<DWORD> memberUins(IDiscuss* discussion) {
  ComPtr<IBaseArray> list;
  std::vector<DWORD> out;
  if (FAILED(discussion->GetMemberList(list.Put()))) return out;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    DWORD uin = 0;
    if (SUCCEEDED(list->GetData(i, member.Put())) && SUCCEEDED(member->GetDword(u"dwMemUin", &uin))) out.push_back(uin);
  }
  return out;
}

TEST_F(DiscussObjectTest, OneInformationRequestServesEveryCallerAndMergesTheMembers) {
  auto discussion = known(700);
  // Only the client knows this member. The scripted reply does not name 50005, so the merge has to
  // take it out again.
  ASSERT_EQ(discussion->UpdateMember(TRUE, 50005, nullptr), S_OK);
  auto info = discuss::NewData();
  (void)info->SetDword(u"@dwDisSeq", 5);
  ASSERT_EQ(discussion->SetBasicInfo(info.get()), S_OK);
  m_answers[2] = {InfoReply(u"Trip"_s, {{40004, 0}, {30003, 1}})};

  auto first = KeyedSink::Make();
  auto second = KeyedSink::Make();
  ASSERT_EQ(discussion->RequestInfo(first->sink()), S_OK);
  // The first request is still unanswered, so the refresh joins it: two call-backs, but a single
  // request with sub-command 2.
  ASSERT_EQ(discussion->Refresh(second->sink()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->codes.empty(); }));
  EXPECT_EQ(requests(2).size(), 1u);
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(second->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(first->keys, std::vector<DWORD>{700});

  // The reply names 40004 before 30003, yet the list is expected as 30003, 40004; 50005 is gone.
  EXPECT_EQ(memberUins(discussion.get()), (std::vector<DWORD>{30003, 40004}));
  ComPtr<IBaseData> member;
  ASSERT_EQ(discussion->GetMember(30003, member.Put()), S_OK);
  DWORD flag = 0;
  EXPECT_EQ(member->GetDword(u"cDisMemFlag", &flag), S_OK);
  EXPECT_EQ(flag, 1u);
  BStr name;
  ASSERT_EQ(discussion->GetName(name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"Trip"_s);
  ASSERT_EQ(discussion->GetMemberName(40004, name.Put()), S_OK);
  // The reply carries no names for members, so the number written as text stands in. For 50005,
  // which is no longer a member, the call is refused instead.
  EXPECT_EQ(name.ToQString(), u"40004"_s);
  EXPECT_EQ(discussion->GetMemberName(50005, name.Put()), E_INVALIDARG);
  // Starts at 1 so that a call leaving it untouched could not pass for "no information needed".
  BOOL needs = 1;
  ASSERT_EQ(discussion->NeedsInfo(&needs), S_OK);
  EXPECT_FALSE(needs);
  EXPECT_TRUE(m_events->has(DiscussEvent::kInfoChanged, 700));
  EXPECT_TRUE(m_events->has(DiscussEvent::kMembersChanged, 700));

  // The stored record carries the members for the next start.
  ComPtr<IBaseData> record;
  ASSERT_EQ(discussion->GetData(record.Put()), S_OK);
  ComPtr<IBaseArray> stored;
  ASSERT_EQ(record->GetArray(u"arMemsUin", stored.Put()), S_OK);
  UINT count = 0;
  (void)stored->GetCount(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(discussion->SetMsgRecvType(4), E_FAIL);
}

TEST_F(DiscussObjectTest, RenamesGoOneAtATimeWithoutLineBreaksAndReportTheServersAnswer) {
  auto discussion = known(701);
  ASSERT_EQ(discussion->SetName(BStr(u"Same"_s).get()), S_OK);
  auto same = KeyedSink::Make();
  // The name equals the present one, so the call reports success before it returns and no request
  // reaches the service.
  ASSERT_EQ(discussion->Rename(BStr(u"Same"_s).get(), same->sink()), S_OK);
  EXPECT_EQ(same->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_TRUE(m_requests.empty());

  // Each row ties an answer to what the caller hears: code 0 is a success, another code with a
  // text is a ServerError carrying that text, and the same code without a text is Failed with an
  // empty prompt.
  const struct {
    const char* name;
    QByteArray answer;
    LONG code;
    QString prompt;
  } cases[] = {
      {"accepted", Result(0), CallbackResult::Success, {}},
      {"refused with a text", Result(5, u"不行"_s), CallbackResult::ServerError, u"不行"_s},
      {"refused without a text", Result(5), CallbackResult::Failed, {}},
  };
  for (const auto& c : cases) {
    m_answers[3] = {c.answer};
    // Requests pile up over the rows, so each round compares with its own starting count: 0, 1,
    // then 2.
    const std::size_t before = requests(3).size();
    auto sink = KeyedSink::Make();
    ASSERT_EQ(discussion->RequestRename(BStr(u"New\r\nName"_s).get(), sink->sink()), S_OK) << c.name;
    // Refused while the first rename is open. The next row's S_OK in turn shows that an answer,
    // even a refusal, frees the slot.
    EXPECT_EQ(discussion->RequestRename(BStr(u"Other"_s).get(), nullptr), E_PENDING) << c.name;
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); })) << c.name;
    EXPECT_EQ(sink->codes, std::vector<LONG>{c.code}) << c.name;
    EXPECT_EQ(sink->prompt, c.prompt) << c.name;
    ASSERT_EQ(requests(3).size(), before + 1);
    // dwDiscussFlag, dwDiscussFlagMask, the name without its line breaks.
    EXPECT_EQ(requests(3).back().body, QByteArray(8, '\0') + "NewName" + QByteArray(1, '\0')) << c.name;
  }
  // Only the accepted rename fetched the new information.
  ASSERT_TRUE(testing_support::runUntil([&] { return requests(2).size() == 1; }));
}

TEST_F(DiscussObjectTest, MemberChangesSendEachCompleteMemberOnce) {
  auto discussion = known(702);
  // With false the entries are incomplete. As no usable member is left, the call fails just as it
  // does for a null list.
  EXPECT_EQ(discussion->ModifyMembers(Members({30003}, false).get(), 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(discussion->ModifyMembers(nullptr, 1, nullptr), E_INVALIDARG);
  auto sink = KeyedSink::Make();
  // 30003 is listed twice but sent once, so the body holds two members: 1 + 2 + 18 = 21 bytes.
  ASSERT_EQ(discussion->ModifyMembers(Members({30003, 40004, 30003}).get(), 1, sink->sink()), S_OK);
  // Another operation with another member is still refused: adding and removing share one slot.
  EXPECT_EQ(discussion->ModifyMembers(Members({50005}).get(), 2, nullptr), E_PENDING);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  const QByteArray body = requests(1).front().body;
  // Operation 1 (add), two members of 9 bytes each.
  EXPECT_EQ(body.size(), 1 + 2 + 2 * 9);
  // One byte of operation, then the count as 16 bits with the high byte first: 00 02. The explicit
  // length keeps the zero byte from ending the literal.
  EXPECT_EQ(body.left(3), QByteArray("\x01\x00\x02", 3));
  // A successful change fetches the members.
  ASSERT_TRUE(testing_support::runUntil([&] { return requests(2).size() == 1; }));
}

TEST_F(DiscussObjectTest, TimeOutsAndDroppedDiscussionsAnswerEveryCallBack) {
  auto discussion = known(703);
  m_silent = true;
  auto info = KeyedSink::Make();
  auto rename = KeyedSink::Make();
  ASSERT_EQ(discussion->RequestInfo(info->sink()), S_OK);
  // The one-at-a-time rule holds for each kind of request, so a rename may go out while the
  // information request is open; both are then held.
  ASSERT_EQ(discussion->RequestRename(BStr(u"x"_s).get(), rename->sink()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_held.size() == 2; }));
  timeOutAll();
  ASSERT_TRUE(testing_support::runUntil([&] { return !info->codes.empty() && !rename->codes.empty(); }));
  EXPECT_EQ(info->codes, std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(rename->codes, std::vector<LONG>{CallbackResult::TimeOut});
}

TEST_F(DiscussObjectTest, DroppingADiscussionCancelsItsWaitersAndLeavingRemovesIt) {
  auto dropped = known(704);
  m_silent = true;
  auto waiting = KeyedSink::Make();
  ASSERT_EQ(dropped->RequestInfo(waiting->sink()), S_OK);
  ASSERT_EQ(m_managerEx->RemoveDiscuss(704), S_OK);
  // Checked without running the event loop: RemoveDiscuss answers the waiting call-back before it
  // returns.
  EXPECT_EQ(waiting->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_TRUE(m_events->has(DiscussEvent::kRemoved, 704));
  ComPtr<IDiscuss> none;
  // 0x80070490 is ERROR_NOT_FOUND as an HRESULT. The number 0 is told apart from an unknown
  // discussion and gives E_POINTER.
  EXPECT_EQ(m_manager->GetDiscuss(704, none.Put()), HResult(0x80070490));
  EXPECT_EQ(m_manager->GetDiscuss(0, none.Put()), E_POINTER);

  // Leaving needs an answer from the service, so holding back replies has to end first. The test
  // scripts none for it and relies on the fake service's own.
  m_silent = false;
  auto leaving = known(705);
  auto left = KeyedSink::Make();
  ASSERT_EQ(leaving->Quit(left->sink()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !left->codes.empty(); }));
  EXPECT_EQ(left->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_TRUE(m_events->has(DiscussEvent::kRemoved, 705));
  EXPECT_EQ(m_manager->GetDiscuss(705, none.Put()), HResult(0x80070490));

  // An information reply saying the discussion is gone drops it too.
  auto gone = known(706);
  // The caller hears a ServerError, as for other refusals with a text; this particular code also
  // removes the discussion.
  m_answers[2] = {Result(kDiscussGone, u"没了"_s)};
  auto sink = KeyedSink::Make();
  ASSERT_EQ(gone->RequestInfo(sink->sink()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_TRUE(m_events->has(DiscussEvent::kRemoved, 706));
}

}  // namespace
}  // namespace discuss_test
