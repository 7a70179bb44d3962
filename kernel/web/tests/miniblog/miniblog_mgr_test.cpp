// The miniblog manager against a fake service: paged updates with their page limit, a
// repeated post refused while the first is in flight, deletes that finish on their reply or
// time-out, lists, posts and interval reports that time out, and the last-item report's body
// and interval on the hand-driven clock.
#include <gtest/gtest.h>

#include "interfaces/callback_sinks.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/miniblog.h"
#include "miniblog/miniblog_mgr.h"
#include "miniblog_fixture.h"
#include "shared/buffer.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using miniblog_test::DwordAt;
using miniblog_test::MiniBlogCore;
using testing_login::FakeScriptedService;

namespace {

// Drives the miniblog manager through posts, deletes, list updates, reports and pushes, with this
// sink gathering what the callers hear. A typical test queues or silences a reply on the fake
// service, makes the call, waits until `codes` has grown and then checks the request bodies.
// Time-outs are forced by stopping the sender, so that comes after the last request a test needs.
// Only the item overload adds to `ids`, so `codes` and `ids` can differ in length.
class ItemOutcomes final : public ComObject<ItemOutcomes, SingleThreadCount, ISinkHelper, IMiniBlogItemSink> {
 public:
  HRESULT OnResult(LONG code, IBaseData*) override {
    codes.push_back(code);
    return S_OK;
  }
  HRESULT OnResult(LONG code, DWORD low, DWORD high, IBaseData*) override {
    codes.push_back(code);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined;
    // low 1 and high 2 give 0x200000001.
    ids.push_back(INT64(UINT64(high) << 32 | low));
    return S_OK;
  }
  ISinkHelper* plain() { return static_cast<ISinkHelper*>(this); }
  IMiniBlogItemSink* item() { return static_cast<IMiniBlogItemSink*>(this); }
  std::vector<LONG> codes;
  std::vector<INT64> ids;

 private:
  ~ItemOutcomes() = default;
};

// One page of the own list (first id `first`, `count` items) claiming `total`.
QByteArray OwnPage(DWORD total, INT64 first, DWORD count) {
  // Ids run on from `first`, and a `count` of 0 gives a successful reply that claims `total` but
  // carries no items.
  return miniblog_test::ListPage(total, count, [first](QByteArray& out, DWORD i) {
    MiniBlogCore::PutInt64(out, first + i);
    FakeScriptedService::PutText(out, u"own"_s);
    FakeScriptedService::PutDword(out, 1000);
    MiniBlogCore::PutInt64(out, 0);
    FakeScriptedService::PutDword(out, 0);
    FakeScriptedService::PutDword(out, 0);
  });
}

// An `id` of 0 leaves MBId out altogether, which is how the posts are built; an empty `texts`
// gives data without MBContent, which PostMB refuses.
ComPtr<IBaseData> Data(std::initializer_list<std::pair<const char16_t*, QString>> texts, INT64 id = 0) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  for (const auto& [name, text] : texts) data->SetStr(name, BaseData::Wide(text));
  data->SetDword(u"MBType", 0);
  if (id) data->SetInt64(u"MBId", id);
  return data;
}

class MiniBlogMgrTest : public miniblog_test::MiniBlogMgrFixture<ItemOutcomes> {};

// A total of 100 at 10 a page would need 10 requests, but the run ends after 8 with 80 items. A
// total of 25 still lacks 5 after two pages, yet the empty third page ends the run with 20.
TEST(MiniBlogMgrPages, OwnListReadsAtMostEightPagesAndStopsOnAnEmptyPage) {
  const struct {
    DWORD total;
    std::vector<DWORD> pageSizes;
    int requests;
    UINT stored;
  } cases[] = {
      {100, {10, 10, 10, 10, 10, 10, 10, 10}, 8, 80},
      {25, {10, 10, 0}, 3, 20},
  };
  for (const auto& c : cases) {
    // A new core for each case, so the request count and the stored items start from nothing.
    MiniBlogCore core{u"MiniBlog"_s, CLSID_CMiniBlogMgr, uuidof<IMiniBlogMgr>()};
    ASSERT_TRUE(core.ready());
    const auto blog = core.core().service<IMiniBlogMgr>();
    ASSERT_TRUE(blog);
    const auto outcomes = ItemOutcomes::Make();
    // Moving on by the page size keeps ids from repeating within a case, so the stored count can
    // equal the number of items sent.
    INT64 next = 0x100000000;
    for (DWORD size : c.pageSizes) {
      core.fake().queue(0x250A, 0, OwnPage(c.total, next, size));
      next += size;
    }
    ASSERT_EQ(blog->UpdateMyMB(outcomes->plain()), S_OK);
    EXPECT_EQ(blog->UpdateMyMB(outcomes->plain()), 1);  // joins the run under way
    ASSERT_TRUE(testing_support::runUntil([&] { return !outcomes->codes.empty(); }));
    EXPECT_EQ(outcomes->codes, std::vector<LONG>{-2});  // one call-back, heard once
    const auto requests = core.fake().requests(0x250A, 0);
    ASSERT_EQ(int(requests.size()), c.requests);
    for (int page = 1; page <= c.requests; ++page) {
      EXPECT_EQ(DwordAt(requests[page - 1].body, 0), 10u);
      EXPECT_EQ(DwordAt(requests[page - 1].body, 4), DWORD(page));
    }
    ComPtr<IBaseArray> list;
    UINT count = 0;
    ASSERT_EQ(blog->GetMyMBList(list.Put()), S_OK);
    ASSERT_TRUE(SUCCEEDED(list->GetCount(&count)));
    EXPECT_EQ(count, c.stored);
  }
}

TEST_F(MiniBlogMgrTest, TheSameTextIsRefusedWhileItsPostIsInFlight) {
  // Holding the reply back keeps the first post in flight while the calls below are made.
  m_fake.setSilent(0x2500, 0, true);
  INT64 id = 0;
  ASSERT_EQ(m_blog->PostMB(Data({{u"MBContent", u"hi"_s}}).get(), &id, m_outcomes->item()), S_OK);
  EXPECT_EQ(id, 1);
  INT64 other = 0;
  EXPECT_EQ(m_blog->PostMB(Data({{u"MBContent", u"hi"_s}}).get(), &other, m_outcomes->item()), E_PENDING);
  EXPECT_EQ(m_blog->PostMB(Data({}).get(), &other, m_outcomes->item()), E_INVALIDARG);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(0x2500, 0) == 1; }));

  QByteArray answer = FakeScriptedService::Result(0);
  // The service's id differs from the request id: the call-back reports 1, the id PostMB handed
  // out, while the item is then found under 0x200000001.
  MiniBlogCore::PutInt64(answer, 0x200000001);
  m_fake.answerHeld(0x2500, 0, answer);
  ASSERT_TRUE(heard(1));
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>{-2});
  EXPECT_EQ(m_outcomes->ids, std::vector<INT64>{1});
  ComPtr<IBaseData> item;
  ASSERT_EQ(m_blog->GetMBItem(0x200000001, item.Put()), S_OK);
  DWORD author = 0;
  EXPECT_TRUE(SUCCEEDED(item->GetDword(u"FellowUin", &author)));
  // Finished: the same text may go again, under the same request id.
  EXPECT_EQ(m_blog->PostMB(Data({{u"MBContent", u"hi"_s}}).get(), &other, nullptr), S_OK);
  EXPECT_EQ(other, 1);
}

TEST_F(MiniBlogMgrTest, DeletesFinishOnTheirReplyOrTimeOut) {
  // Id 5 has an upper half of zero and is turned down at once; the single request counted below
  // shows that nothing was sent for it.
  EXPECT_EQ(m_blog->DeleteMB(Data({}, 5).get(), nullptr, m_outcomes->item()), E_INVALIDARG);
  const INT64 id = 0x300000005;
  ASSERT_EQ(m_blog->DeleteMB(Data({}, id).get(), nullptr, m_outcomes->item()), S_OK);
  EXPECT_EQ(m_blog->DeleteMB(Data({}, id).get(), nullptr, m_outcomes->item()), E_PENDING);
  ASSERT_TRUE(heard(1));
  EXPECT_EQ(m_outcomes->codes.back(), -2);
  EXPECT_EQ(m_outcomes->ids.back(), id);
  const auto requests = m_fake.requests(0x2517, 0);
  ASSERT_EQ(requests.size(), 1u);
  // The high half goes first, each half big-endian. The length is given because the bytes begin
  // with a zero, which would otherwise end the string.
  EXPECT_EQ(requests[0].body, QByteArray("\x00\x00\x00\x03\x00\x00\x00\x05", 8));

  // No longer pending: a second delete goes out, and silence ends it as a time-out.
  m_fake.setSilent(0x2517, 0, true);
  ASSERT_EQ(m_blog->DeleteMB(Data({}, id).get(), nullptr, m_outcomes->item()), S_OK);
  // The count covers both deletes, so 2 means the second has arrived; stopping the sender earlier
  // could test a failed send instead of a time-out.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(0x2517, 0) == 2; }));
  m_core.timeOutWaiting();
  ASSERT_TRUE(heard(2));
  EXPECT_EQ(m_outcomes->codes.back(), -5);
  EXPECT_EQ(m_outcomes->ids.back(), id);
}

TEST_F(MiniBlogMgrTest, ListsPostsAndIntervalReportsAnswerMinusFiveOnceOnTimeOut) {
  for (WORD command : {0x250A, 0x2510, 0x2500}) m_fake.setSilent(command, 0, true);
  m_fake.setSilent(17, 21, true);
  ASSERT_EQ(m_blog->UpdateMyMB(m_outcomes->plain()), S_OK);
  ASSERT_EQ(m_blog->UpdateFellowMB(m_outcomes->plain()), S_OK);
  INT64 id = 0;
  ASSERT_EQ(m_blog->PostMB(Data({{u"MBContent", u"late"_s}}).get(), &id, m_outcomes->item()), S_OK);
  ASSERT_EQ(m_blog->UpLastItemInfo(m_outcomes->plain()), S_OK);
  // All four requests must have reached the service before the one stop below can time them all
  // out.
  ASSERT_TRUE(testing_support::runUntil([&] {
    return m_fake.count(0x250A, 0) == 1 && m_fake.count(0x2510, 0) == 1 && m_fake.count(0x2500, 0) == 1 &&
           m_fake.count(17, 21) == 1;
  }));
  m_core.timeOutWaiting();
  ASSERT_TRUE(heard(4));
  // Parentheses make four copies of -5; braces would make a vector of the two values 4 and -5.
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>(4, -5));
  // Of the four calls only the post was given the item sink, so one id is heard.
  EXPECT_EQ(m_outcomes->ids, std::vector<INT64>{id});
}

TEST_F(MiniBlogMgrTest, DestroyingTheManagerTellsEveryWaitingCallerCancelled) {
  for (WORD command : {0x2507, 0x2509, 0x250A, 0x2500}) m_fake.setSilent(command, 0, true);
  // Made directly and not taken from the core, so that the reset below drops the test's own
  // reference and destroys the manager at a known point.
  auto blog = miniblog::CMiniBlogMgr::Make();
  ASSERT_EQ(blog->OnStart(), S_OK);
  ASSERT_EQ(blog->UpdateMyFollow(m_outcomes->plain()), S_OK);
  ASSERT_EQ(blog->UpdateFollowMe(m_outcomes->plain()), S_OK);
  ASSERT_EQ(blog->UpdateMyMB(m_outcomes->plain()), S_OK);
  INT64 id = 0;
  ASSERT_EQ(blog->PostMB(Data({{u"MBContent", u"bye"_s}}).get(), &id, m_outcomes->item()), S_OK);
  (void)blog->OnStop();
  blog.reset();
  // Nothing waits here: all four call-backs must have been made by the time reset() returns.
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>(4, CallbackResult::Cancelled));
  EXPECT_EQ(m_outcomes->ids, std::vector<INT64>{id});
}

TEST_F(MiniBlogMgrTest, LastItemReportCarriesTheGivenValueAndIntervalsSetThePeriod) {
  // In place before the first SetLastItemInfo, so that its timer runs on advance() and not on real
  // time.
  testing_support::ScopedManualClock clock;
  auto* manager = static_cast<miniblog::CMiniBlogMgr*>(m_blog.get());
  // Nothing to report: no request, success at the tick one period after the timer started.
  ASSERT_EQ(m_blog->SetLastItemInfo(-7, 0, 0, m_outcomes->plain()), S_OK);
  // The two steps pin the starting period to exactly 30 seconds: silence at 29999 ms, the answer
  // at 30000.
  clock->advance(29999);
  EXPECT_TRUE(m_outcomes->codes.empty());
  clock->advance(1);
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>{-2});

  QByteArray answer = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(answer, 60);
  m_fake.queue(17, 20, answer);
  // The tick is a once-timer: a later item waits until an interval reply restarts it.
  ASSERT_EQ(m_blog->SetLastItemInfo(0x400000007, 42, 0, m_outcomes->plain()), S_OK);
  // Twice the starting period, so a timer still running would have sent the report; the check
  // after the loop finds none.
  clock->advance(60000);

  // A reply below 30 gives a period of 30, so 10 and 0 both become 30 while 45 stays. The 0 comes
  // last to leave the period at 30, which the 30000 ms step further down relies on.
  const struct {
    DWORD next;
    DWORD period;
  } intervals[] = {{10, 30}, {45, 45}, {0, 30}};
  for (const auto& c : intervals) {  // queued in order: the fake repeats only its last answer
    QByteArray reply = FakeScriptedService::Result(0);
    MiniBlogCore::PutInt64(reply, 0);
    FakeScriptedService::PutDword(reply, 0);
    FakeScriptedService::PutDword(reply, c.next);
    m_fake.queue(17, 21, reply);
  }
  for (const auto& c : intervals) {
    // Codes pile up over the whole test, so each round waits for one more than it started with.
    const size_t before = m_outcomes->codes.size();
    ASSERT_EQ(m_blog->UpLastItemInfo(m_outcomes->plain()), S_OK);
    ASSERT_TRUE(heard(before + 1));
    EXPECT_EQ(m_outcomes->codes.back(), -2);
    EXPECT_EQ(manager->ReportPeriod(), c.period) << c.next;
  }
  // A report sent earlier would have reached the service ahead of these requests.
  EXPECT_TRUE(m_fake.requests(17, 20).empty());

  clock->advance(30000);  // the last reply restarted the timer with its period
  // The fifth code is the report's own: one came from the empty tick and three from the interval
  // replies.
  ASSERT_TRUE(heard(5));
  EXPECT_EQ(m_outcomes->codes.back(), -2);
  const auto requests = m_fake.requests(17, 20);
  ASSERT_EQ(requests.size(), 1u);
  // 0x400000007 as high half 4 and low half 7, then 42 as 0x2a; the third argument, 0, has no
  // place in these 12 bytes.
  EXPECT_EQ(requests[0].body, QByteArray("\x00\x00\x00\x04\x00\x00\x00\x07\x00\x00\x00\x2a", 12));
}

TEST_F(MiniBlogMgrTest, PushesAreCheckedAndDecodedOnly) {
  ComPtr<IIMComponent> component;
  ComPtr<IUnknown> provider;
  ASSERT_TRUE(SUCCEEDED(m_blog.As(component)));
  EXPECT_EQ(component->GetExtension(uuidof<IMiniBlogEvt>(), GUID_NULL, nullptr, provider.Put()), E_NOINTERFACE);
  ASSERT_EQ(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  ComPtr<ICSReceiverSink> receiver;
  ASSERT_TRUE(SUCCEEDED(provider.As(receiver)));
  // An 8-byte id, a text and an 8-byte number; cutting this to 10 bytes leaves the id and just 2
  // bytes of the text.
  QByteArray item;
  MiniBlogCore::PutInt64(item, 0x500000001);
  FakeScriptedService::PutText(item, u"new"_s);
  MiniBlogCore::PutInt64(item, 0);
  const struct {
    DWORD command;
    QByteArray body;
    HRESULT result;
  } cases[] = {
      {0xFF26, item, E_NOTIMPL},
      {0xFF26, item.left(10), E_FAIL},  // the text's end is missing
      {0xFF27, QByteArray(1, '\x01'), E_NOTIMPL},
      {0xFF27, QByteArray(), E_FAIL},
      {0xFF28, item, 1},
  };
  // The result tells how far a push got: E_FAIL for a body that cannot be read, E_NOTIMPL for one
  // that can but is taken no further, and 1 for 0xFF28.
  for (const auto& c : cases) {
    CBuffer bytes(c.body.constData(), DWORD(c.body.size()));
    EXPECT_EQ(receiver->OnReceive(c.command, nullptr, bytes.GetBuffer()), c.result) << c.command;
  }
}

}  // namespace
