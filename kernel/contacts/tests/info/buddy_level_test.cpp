// Buddy levels against the fake service: the paged download of every buddy's level, one
// user's level, the level table, the level push, and the levels surviving a restart.
#include <gtest/gtest.h>

#include "info_fixture.h"
#include "testing/event_loop.h"
#include "testing/login/service_replies.h"

using namespace info_test;
namespace fake = testing_login;

namespace {

// Records level events in order of arrival and keeps repeats, so a test can check both how many
// were sent and what they said.
class LevelEvents final : public ComObject<LevelEvents, SingleThreadCount, IBuddyLevelEvt> {
 public:
  HRESULT OnBuddyLevelChanged(LONG kind, DWORD uin) override {
    changed.emplace_back(kind, uin);
    return S_OK;
  }
  HRESULT OnLevelTableChanged(LONG) override {
    ++tables;
    return S_OK;
  }
  std::vector<std::pair<LONG, DWORD>> changed;
  int tables = 0;

 private:
  ~LevelEvents() = default;
};

// The Uins of a 26/2 request body: kind (word), count (word), dwords.
std::vector<DWORD> PageUins(const QByteArray& body) {
  std::vector<DWORD> uins;
  const auto* b = reinterpret_cast<const uchar*>(body.constData());
  // A body too short for the kind and the count yields an empty list, which the size checks of the
  // caller then report.
  if (body.size() < 4) return uins;
  const int count = (b[2] << 8) | b[3];
  // Stops at the count or at the last whole dword, whichever comes first. A 14-byte body that
  // claims 3 uins gives 2: the second ends at byte 12, the third would need 16.
  for (int i = 0; i < count && 4 + 4 * i + 4 <= body.size(); ++i) {
    const uchar* p = b + 4 + 4 * i;
    // High byte first: 00 00 4E 21 in hex is 20001.
    uins.push_back((DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]);
  }
  return uins;
}

class LevelTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    m_levels = m_core->service<IBuddyLevelMgr>();
    ASSERT_TRUE(m_levels);
    m_levelEvents = LevelEvents::Make();
    // Registered before a test sends anything, so no event is missed.
    m_core->registerSink(uuidof<IBuddyLevelEvt>(), static_cast<IBuddyLevelEvt*>(m_levelEvents.get()));
  }
  ComPtr<IBaseData> level(DWORD uin) {
    // Kind 1 is the kind under which these tests store their levels.
    ComPtr<IBaseData> data;
    (void)m_levels->GetBuddyLevel(uin, 1, data.Put());
    return data;
  }

  ComPtr<IBuddyLevelMgr> m_levels;
  ComPtr<LevelEvents> m_levelEvents;
};

TEST_F(LevelTest, EveryBuddyIsAskedForPageByPageAndTheWaitersHearOnceAtTheEnd) {
  // 2,150 buddies: more than twenty pages of 100, so the download must not stop at page 20.
  for (DWORD uin = 20001; uin <= 22150; ++uin) fake::InfoWorld().buddies.insert(uin);
  const auto first = KeyedSink::Make();
  // The second sink asks while the first download is still open; it must share that download and
  // its outcome.
  const auto second = KeyedSink::Make();
  ASSERT_EQ(m_levels->RequestAllBuddyLevels(1, first.get()), S_OK);
  ASSERT_EQ(m_levels->RequestAllBuddyLevels(1, second.get()), S_OK);  // joins
  std::vector<DWORD> asked;
  for (int page = 0; page < 22; ++page) {
    const auto* request = m_service.next(26, 2);
    ASSERT_NE(request, nullptr) << page;
    const std::vector<DWORD> uins = PageUins(request->body);
    // 2,150 uins make 21 full pages, numbers 0 to 20 in the loop would not be enough, and the last
    // page, number 21, holds the other 50.
    EXPECT_EQ(uins.size(), page < 21 ? 100u : 50u);
    asked.insert(asked.end(), uins.begin(), uins.end());
    // Checked before each answer: no page but the last may complete the waiters.
    EXPECT_TRUE(first->outcomes.empty());
    // Only the first uin of each page gets a level, which keeps the expected number of change
    // events at one per page.
    m_service.answer(*request, fake::LevelListReply(1, {{uins.front(), 7, 700}}));
  }
  ASSERT_TRUE(waitFor(first));
  ASSERT_EQ(asked.size(), 2150u);
  // The uins are asked for in ascending order across page borders.
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  // For the full download the key is the kind that was requested, not a uin.
  EXPECT_EQ(first->outcomes[0].key, 1u);
  ASSERT_EQ(second->outcomes.size(), 1u);
  // 22 requests for two callers show that the second call started no download of its own.
  EXPECT_EQ(m_service.count(26, 2), 22);
  EXPECT_EQ(Word(level(20001).get(), u"wLevel"), 7);
  // Page 21 starts at 20001 + 21 * 100 = 22101, so this checks that the last page was stored too.
  EXPECT_EQ(Dword(level(22101).get(), u"dwExp"), 700u);
  EXPECT_EQ(m_levelEvents->changed.size(), 22u);
}

TEST_F(LevelTest, UnchangedLevelsAreNotAnnouncedAndNoBuddiesFails) {
  // The buddy set has not been filled yet, so there is nobody to ask for.
  EXPECT_EQ(m_levels->RequestAllBuddyLevels(1, nullptr), E_FAIL);
  // The buddy set is still empty, so getting E_INVALIDARG here means that the kind is checked
  // first.
  EXPECT_EQ(m_levels->RequestAllBuddyLevels(2, nullptr), E_INVALIDARG);
  fake::InfoWorld().buddies = {30001};
  // Both rounds deliver the same level for the same user; the second must complete its waiter
  // without another event.
  for (int round = 0; round < 2; ++round) {
    const auto sink = KeyedSink::Make();
    ASSERT_EQ(m_levels->RequestAllBuddyLevels(1, sink.get()), S_OK);
    const auto* request = m_service.next(26, 2);
    ASSERT_NE(request, nullptr);
    m_service.answer(*request, fake::LevelListReply(1, {{30001, 3, 30}}));
    ASSERT_TRUE(waitFor(sink));
  }
  // One entry for two rounds: the first stored a new level, the second changed nothing.
  EXPECT_EQ(m_levelEvents->changed, (std::vector<std::pair<LONG, DWORD>>{{1, 30001}}));
}

TEST_F(LevelTest, RefusalAndTimeOutReachEveryWaiterOnce) {
  fake::InfoWorld().buddies = {30001};
  const auto refused = KeyedSink::Make();
  ASSERT_EQ(m_levels->RequestAllBuddyLevels(1, refused.get()), S_OK);
  // The server's code and text must reach the waiter unchanged, under the @CallbackResult names
  // checked below.
  m_service.answer(*m_service.next(26, 2), fake::FailureReply(9, u"busy"_s));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_EQ(Dword(refused->outcomes[0].data.get(), u"@CallbackResult_dwRetCode"), 9u);
  EXPECT_EQ(Str(refused->outcomes[0].data.get(), u"@CallbackResult_strFailPrompt"), u"busy"_s);

  const auto one = KeyedSink::Make();
  const auto again = KeyedSink::Make();
  const auto table = KeyedSink::Make();
  ASSERT_EQ(m_levels->RequestBuddyLevel(40001, one.get()), S_OK);
  // The same uin again while the first request is open: one packet has to serve both sinks, as the
  // count below confirms.
  ASSERT_EQ(m_levels->RequestBuddyLevel(40001, again.get()), S_OK);
  ASSERT_EQ(m_levels->RequestLevelTable(1, table.get()), S_OK);
  ASSERT_NE(m_service.next(26, 3), nullptr);
  ASSERT_NE(m_service.next(26, 4), nullptr);
  EXPECT_EQ(m_service.count(26, 3), 1);
  // Ends the single-user request and the table request together, so three sinks are waiting on two
  // packets.
  m_core->timeOutAll();
  ASSERT_TRUE(waitFor(one) && waitFor(again) && waitFor(table));
  EXPECT_EQ(one->outcomes[0].code, CallbackResult::TimeOut);
  EXPECT_EQ(one->outcomes[0].key, 40001u);
  // A shared request must not complete a joined sink twice.
  EXPECT_EQ(again->outcomes.size(), 1u);
  EXPECT_EQ(table->outcomes[0].code, CallbackResult::TimeOut);
}

TEST_F(LevelTest, OneUserTableAndPushAreStoredAndSurviveARestart) {
  const auto one = KeyedSink::Make();
  ASSERT_EQ(m_levels->RequestBuddyLevel(40001, one.get()), S_OK);
  const auto* request = m_service.next(26, 3);
  ASSERT_NE(request, nullptr);
  // The user asked for is carried in the packet header.
  EXPECT_EQ(request->header.toUin, 40001u);
  // A kind the client does not know is skipped; the known one is stored.
  m_service.answer(*request, fake::OneLevelReply(5, {{2, 9, 9}, {1, 12, 1200}}));
  ASSERT_TRUE(waitFor(one));
  EXPECT_EQ(one->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(Word(level(40001).get(), u"wLevel"), 12);

  const auto table = KeyedSink::Make();
  ASSERT_EQ(m_levels->RequestLevelTable(1, table.get()), S_OK);
  std::vector<fake::LevelRecord> levels;
  // Level l needs l * 100 experience, so entry 29 of the stored table must be level 30.
  for (WORD l = 1; l <= 30; ++l) levels.push_back({0, l, DWORD(l) * 100});
  m_service.answer(*m_service.next(26, 4), fake::LevelTableReply(1, levels));
  ASSERT_TRUE(waitFor(table));
  EXPECT_EQ(m_levelEvents->tables, 1);

  const auto push = pushSink<IBuddyLevelMgr>();
  ASSERT_TRUE(push);
  // Handed straight to the push sink, without a request before it.
  EXPECT_EQ(deliver(push.get(), 0xFF20, fake::LevelPush(1, 4500, 21, 3)), S_OK);
  // The level from the push is filed under the account's own uin.
  EXPECT_EQ(m_levelEvents->changed.back(), (std::pair<LONG, DWORD>{1, kSelf}));

  // After the restart the service is fetched anew, so the checks below see what was saved and not
  // what the old object held.
  reload();
  m_levels = m_core->service<IBuddyLevelMgr>();
  ASSERT_TRUE(m_levels);
  EXPECT_EQ(Word(level(40001).get(), u"wLevel"), 12);
  EXPECT_EQ(Dword(level(40001).get(), u"dwExp"), 1200u);
  // Comes from the push alone, so it shows that pushed levels are saved as well as requested ones.
  EXPECT_EQ(Word(level(kSelf).get(), u"wLevel"), 21);
  EXPECT_EQ(Dword(level(kSelf).get(), u"dwExp"), 4500u);
  ComPtr<IBaseArray> stored;
  ASSERT_EQ(m_levels->GetLevelTable(1, stored.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(stored->GetCount(&count), S_OK);
  ASSERT_EQ(count, 30u);
  ComPtr<IBaseData> last;
  ASSERT_EQ(stored->GetData(29, last.Put()), S_OK);
  EXPECT_EQ(Word(last.get(), u"wLevel"), 30);
  ComPtr<IBaseData> none;
  // A user whose level was never stored gives an error, not an empty record.
  EXPECT_EQ(m_levels->GetBuddyLevel(55555, 1, none.Put()), E_FAIL);

  // A change to an entry that is already stored is saved as well.
  const auto again = pushSink<IBuddyLevelMgr>();
  ASSERT_TRUE(again);
  // The same kind and user as the first push, now with level 22, so an existing entry is
  // overwritten.
  EXPECT_EQ(deliver(again.get(), 0xFF20, fake::LevelPush(1, 5000, 22, 3)), S_OK);
  reload();
  m_levels = m_core->service<IBuddyLevelMgr>();
  ASSERT_TRUE(m_levels);
  // Level 21 here would mean that the second push changed memory but was not saved.
  EXPECT_EQ(Word(level(kSelf).get(), u"wLevel"), 22);
}

}  // namespace
