// The contact status service against the fake service: paged buddy statuses, refusals,
// time-outs, pushes, temporary online, the own status and the rich status.
#include <gtest/gtest.h>

#include "presence/contact_status_mgr.h"
#include "presence_core.h"
#include "testing/manual_clock.h"

using namespace presence_test;
using testing_login::FakePresenceService;

namespace {

// Records the event code and Uin of each status notification in arrival order and drops the data
// object. The private destructor keeps instances off the stack, so their lifetime follows the
// reference count.
class StatusEvents final : public ComObject<StatusEvents, SingleThreadCount, IContactIMStatusEvt> {
 public:
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData*) override {
    events.push_back({event, uin});
    return S_OK;
  }
  std::vector<std::pair<LONG, DWORD>> events;

 private:
  ~StatusEvents() = default;
};

CBuffer Bytes(const QByteArray& bytes) { return CBuffer(bytes.constData(), DWORD(bytes.size())); }

// Fixture holding one status manager under three views: the public interface, the own-status
// interface and the implementation class. Requests travel through the core to the fake service and
// need the event loop, while push() hands a body straight to the manager.
class ContactStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_status and
    // m_self without null checks.
    ASSERT_TRUE(m_core.ready());
    m_status = m_core.service<IContactStatusMgr>();
    ASSERT_TRUE(m_status);
    // A borrowed pointer: m_status holds the reference that keeps the object alive.
    m_impl = Implementation<presence::CContactStatusMgr>(m_status);
    ASSERT_EQ(m_status.As(m_self), S_OK);
    m_core.registerSink(uuidof<IContactIMStatusEvt>(), m_events.get());
  }
  WORD status(DWORD uin) {
    // 99 is a status no test expects, so a call that returned S_OK without writing a value would
    // be noticed.
    WORD value = 99;
    EXPECT_EQ(m_status->GetStatus(uin, &value), S_OK);
    return value;
  }
  // Calls the receive handler directly, with no server or event loop in between, so the effects
  // can be checked on the next line.
  void push(DWORD code, const QByteArray& body) {
    CBuffer buffer = Bytes(body);
    (void)m_impl->OnReceive(code, nullptr, buffer.GetBuffer());
  }

  // Declared first and therefore destroyed last, after the interface pointers and the event sink
  // below have been released.
  PresenceCore m_core;
  ComPtr<IContactStatusMgr> m_status;
  ComPtr<IContactSelfStatus> m_self;
  presence::CContactStatusMgr* m_impl = nullptr;
  ComPtr<StatusEvents> m_events = StatusEvents::Make();
};

TEST_F(ContactStatusTest, BuddyStatusesFollowEveryPageAndAnswerEachWaiterOnce) {
  // In each entry the Uin comes first and the status second. 20003 appears only on the second
  // page, so its status proves that the paging was followed.
  m_core.fake().setBuddyStatusPages({{{20001, 1, 5, 1}, {20002, 3, 5, 1}}, {{20003, 2, 6, 2}}}, 30);
  auto first = RecordingSink::Make();
  auto second = RecordingSink::Make();
  ASSERT_EQ(m_status->UpdateBuddyStatus(first->plain()), S_OK);
  ASSERT_EQ(m_status->UpdateBuddyStatus(second->plain()), S_OK);  // joins the running request
  // Waits for the second sink only; the checks below then also require that the first one has been
  // answered by this time.
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->results.empty(); }));

  const auto pages = m_core.fake().requests(6, 0);
  // Two waiters but two requests in total, one per page: the second call added no request of its
  // own.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].body.mid(2), QByteArray("\x02p1", 3));  // the second page asks with the cookie
  // Comparing the whole list of codes also catches a sink that has been called twice.
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(second->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(status(20001), 1);
  EXPECT_EQ(status(20002), 3);
  EXPECT_EQ(status(20003), 2);  // only on the second page
  // A Uin nobody reported reads as status 0, and the call still returns S_OK.
  EXPECT_EQ(status(29999), 0);
}

TEST_F(ContactStatusTest, EndlessBuddyPagesEndInAFailure) {
  // Takes the limit from the manager, so the expected request count follows if the limit is
  // changed.
  constexpr DWORD kCap = presence::CContactStatusMgr::kMaxBuddyPages;
  struct Case {
    const char* name;
    std::size_t pages;
    bool stuckCookie;
    std::size_t requests;
  };
  // With a stuck cookie the second answer repeats the cookie of the first, so paging stops after 2
  // of 5 pages. With fresh cookies it stops after kCap requests although 5 more pages are on
  // offer.
  const Case cases[] = {
      {"the same cookie again", 5, true, 2},
      {"more pages than followed", kCap + 5, false, kCap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pages are empty apart from the first, whose single status must survive the failure of
    // the request as a whole.
    std::vector<std::vector<FakePresenceService::Status>> pages(c.pages);
    pages[0] = {{20001, 1, 5, 1}};
    m_core.fake().setBuddyStatusPages(pages, 30);
    m_core.fake().stickStatusCookie(c.stuckCookie);
    // The fake's request log carries over from one case to the next, so each case compares against
    // the count it started with.
    const std::size_t before = m_core.fake().requests(6, 0).size();
    auto sink = RecordingSink::Make();
    ASSERT_EQ(m_status->UpdateBuddyStatus(sink->plain()), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
    EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Failed});
    EXPECT_EQ(m_core.fake().requests(6, 0).size() - before, c.requests);
    EXPECT_EQ(status(20001), 1);  // what the pages brought stays
  }
}

TEST_F(ContactStatusTest, RefusalAndTimeOutReachTheWaiters) {
  // The refusal's text has to reach the waiter as the fail prompt in the result data, and the code
  // becomes ServerError rather than Failed.
  m_core.fake().refuse(6, 0, 5, u"忙"_s);
  auto refused = RecordingSink::Make();
  ASSERT_EQ(m_status->UpdateBuddyStatus(refused->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->results.empty(); }));
  EXPECT_EQ(refused->codes, std::vector<LONG>{CallbackResult::ServerError});
  QString prompt;
  EXPECT_TRUE(BaseData::GetStr(refused->results[0].data.get(), u"@CallbackResult_strFailPrompt", prompt));
  EXPECT_EQ(prompt, u"忙"_s);

  m_core.fake().accept(6, 1);
  m_core.fake().setSilent(6, 1, true);
  auto silent = RecordingSink::Make();
  ASSERT_EQ(m_status->UpdateContactStatus(30001, silent->keyed()), S_OK);
  // The request must have reached the silent service before the sender is restarted; only then is
  // there something waiting that can time out.
  ASSERT_TRUE(m_core.waitRequests(6, 1, 1));
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !silent->results.empty(); }));
  EXPECT_EQ(silent->codes, std::vector<LONG>{CallbackResult::TimeOut});
  // A keyed sink is told which Uin the result is for, also when the request timed out.
  EXPECT_EQ(silent->results[0].key, 30001u);
}

TEST_F(ContactStatusTest, StaleBuddyRequestIsCancelledAfterTenSeconds) {
  testing_support::ScopedManualClock clock;
  // A service that never answers keeps the first request running, which is what lets it become
  // stale.
  m_core.fake().setSilent(6, 0, true);
  auto stale = RecordingSink::Make();
  ASSERT_EQ(m_status->UpdateBuddyStatus(stale->plain()), S_OK);
  ASSERT_EQ(m_status->UpdateBuddyStatus(nullptr), S_OK);           // sets the stamp, joins
  // The limit itself still counts as in time: at exactly kBusyRequestLimitMs the call joins the
  // old request, and the single millisecond added below tips it over.
  clock->block(presence::CContactStatusMgr::kBusyRequestLimitMs);  // only the tick count moves
  ASSERT_EQ(m_status->UpdateBuddyStatus(nullptr), S_OK);           // still within the limit
  EXPECT_TRUE(stale->results.empty());
  clock->block(1);
  ASSERT_EQ(m_status->UpdateBuddyStatus(nullptr), S_OK);  // gives up and asks again
  // Checked without running the event loop, so the old waiter has to be cancelled inside the
  // UpdateBuddyStatus call that gives up.
  EXPECT_EQ(stale->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_TRUE(m_core.waitRequests(6, 0, 2));
}

TEST_F(ContactStatusTest, PushesApplyAndTemporaryOnlineOutlivesListsNotPushes) {
  // Counts only events with code 1 for this Uin, so other notifications don't disturb the numbers.
  const auto changes = [this] {
    return std::count(m_events->events.begin(), m_events->events.end(), std::pair<LONG, DWORD>{1, 40001});
  };
  push(0xFF01, FakePresenceService::StatusPush({40001, 2, 9, 1}));
  EXPECT_EQ(status(40001), 2);
  EXPECT_EQ(changes(), 2);  // the status, then the client version and kind
  push(0xFF01, FakePresenceService::StatusPush({40001, 2, 9, 1}));
  EXPECT_EQ(changes(), 2);  // nothing changed: no event
  // Only the third field differs, 10 instead of 9, so one event is added rather than two.
  push(0xFF01, FakePresenceService::StatusPush({40001, 2, 10, 1}));
  EXPECT_EQ(changes(), 3);

  push(0xFF02, FakePresenceService::RichStatusPush(40001, 1, 4, u"看盘中"_s));
  ComPtr<IBaseArray> items;
  ASSERT_EQ(m_status->GetRichStatusItems(40001, items.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(items->GetCount(&count), S_OK);
  ASSERT_EQ(count, 1u);
  ComPtr<IBaseData> item;
  ASSERT_EQ(items->GetData(0, item.Put()), S_OK);
  QString info;
  EXPECT_TRUE(BaseData::GetStr(item.get(), u"strInfo", info));
  EXPECT_EQ(info, u"看盘中"_s);

  // A temporary-online user stays online when a list says offline, not when a push does.
  ASSERT_EQ(m_self->SetTempOnline(40002), S_OK);
  // S_FALSE tells the caller that the user was already marked; it still passes a SUCCEEDED check.
  EXPECT_EQ(m_self->SetTempOnline(40002), S_FALSE);
  EXPECT_EQ(m_impl->TempOnlineMinutes(40002), 3);
  // The list reports 40002 with status 0, but the temporary mark wins and the status reads 1
  // afterwards. The push further down carries the same 0 and does take effect.
  m_core.fake().setBuddyStatusPages({{{40002, 0, 0, 0}}}, 60);
  auto sink = RecordingSink::Make();
  ASSERT_EQ(m_status->UpdateBuddyStatus(sink->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(status(40002), 1);
  push(0xFF01, FakePresenceService::StatusPush({40002, 0, 0, 0}));
  EXPECT_EQ(status(40002), 0);
}

TEST_F(ContactStatusTest, OwnStatusReportsOnlyChangesBetweenOnlineStatuses) {
  ASSERT_EQ(m_self->SetSelfUin(kSelfUin), S_OK);
  // Gives another user a status and a rich status, so that going offline later has something to
  // clear.
  push(0xFF01, FakePresenceService::StatusPush({50001, 1, 0, 0}));
  push(0xFF02, FakePresenceService::RichStatusPush(50001, 1, 2, u"x"_s));
  ASSERT_EQ(m_self->ChangeSelfStatus(1), S_OK);  // 0 to 1: the login carried it
  ASSERT_EQ(m_self->ChangeSelfStatus(3), S_OK);  // 1 to 3: reported
  ASSERT_TRUE(m_core.waitRequests(6, 2, 1));
  // The body is the new status as a single byte. Request 0 being the change to 3 also shows that
  // the change from 0 to 1 sent nothing earlier.
  EXPECT_EQ(m_core.fake().requests(6, 2)[0].body, QByteArray("\x03", 1));
  ASSERT_EQ(m_self->ChangeSelfStatus(0), S_OK);  // going offline: everybody offline
  EXPECT_EQ(status(50001), 0);
  EXPECT_EQ(status(kSelfUin), 0);
  ComPtr<IBaseArray> items;
  // After going offline the call still succeeds and returns an empty array, not a null one.
  ASSERT_EQ(m_status->GetRichStatusItems(50001, items.Put()), S_OK);
  UINT count = 9;
  ASSERT_EQ(items->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Gives an unwanted report time to arrive before the count is checked; neither 0 to 1 nor 3 to 0
  // may add to the one request.
  testing_support::runFor(50);
  EXPECT_EQ(m_core.fake().requests(6, 2).size(), 1u);
}

TEST_F(ContactStatusTest, CancelledRemovalSinkIsNotCalled) {
  ASSERT_EQ(m_self->SetSelfUin(kSelfUin), S_OK);
  ComPtr<IBaseData> item;
  ASSERT_TRUE(BaseData::CreateData(item.Put()));
  item->SetWord(u"wRichStatus", 7);
  item->SetStr(u"strInfo", u"A");
  auto added = RecordingSink::Make();
  ASSERT_EQ(m_status->AddRichStatus(7, item.get(), added->keyed()), S_OK);
  EXPECT_EQ(m_status->AddRichStatus(8, item.get(), nullptr), E_FAIL);  // type and item differ
  // The addition has to finish first, so that the repeat below is compared with the stored item.
  ASSERT_TRUE(testing_support::runUntil([&] { return !added->results.empty(); }));
  EXPECT_EQ(m_status->AddRichStatus(7, item.get(), nullptr), E_FAIL);  // nothing changes

  auto removed = RecordingSink::Make();
  auto other = RecordingSink::Make();
  // Both sinks wait for the removal of the same type, and cancelling must detach the first without
  // stopping the removal for the second.
  ASSERT_EQ(m_status->RemoveRichStatus(7, removed->keyed()), S_OK);
  ASSERT_EQ(m_status->RemoveRichStatus(7, other->keyed()), S_OK);
  ASSERT_EQ(m_status->CancelRemoveRichStatus(7, removed->keyed()), S_OK);
  // The other sink's answer marks the end of the removal, so an empty result list in the cancelled
  // sink means it was really skipped.
  ASSERT_TRUE(testing_support::runUntil([&] { return !other->results.empty(); }));
  EXPECT_TRUE(removed->results.empty());
  // The type is gone by now, and removing it again fails at once.
  EXPECT_EQ(m_status->RemoveRichStatus(7, nullptr), E_FAIL);
}

TEST_F(ContactStatusTest, GroupMembersLeaveOutBuddiesAndTheOwnUser) {
  m_core.setBuddies({{60001, 1}});
  ComPtr<IBaseArray> members;
  ASSERT_TRUE(BaseData::CreateArray(members.Put()));
  members->AddDword(kSelfUin);
  // The own user is left out, so a list holding nobody else has no one to ask about and is
  // refused.
  EXPECT_EQ(m_status->UpdateGroupMembersStatus(9, members.get(), nullptr), E_INVALIDARG);
  // In the request body these two appear as four-byte big-endian numbers: 60002 is 0000ea62 and
  // 60003 is 0000ea63. The own Uin, still first in the array, must not appear.
  members->AddDword(60002);
  members->AddDword(60003);
  m_core.fake().setMemberStatuses({{60002, 1, 0, 0}});
  auto sink = RecordingSink::Make();
  ASSERT_EQ(m_status->UpdateGroupMembersStatus(9, members.get(), sink->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  // The key of a group request is the group, not a member's Uin.
  EXPECT_EQ(sink->results[0].key, 9u);
  // Two members and the group: count 2, 60002, 60003, group 9.
  EXPECT_EQ(m_core.fake().requests(6, 4)[0].body.toHex(), QByteArray("0002"
                                                                     "0000ea62"
                                                                     "0000ea63"
                                                                     "00000009"));
  EXPECT_EQ(status(60002), 1);
}

}  // namespace
