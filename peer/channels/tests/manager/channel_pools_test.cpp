// The pools on the hand-driven clock: channels a session lets go move to the idle pool within
// 500 ms and age out there, attempts that a session asked for time out and are reported by
// connection type in a fixed order, and a leaving session's attempts are stopped at once and
// destroyed by the next destruction tick.
#include <gtest/gtest.h>

#include <set>

#include "manager_fakes.h"
#include "pools/channel_pool_mgr.h"
#include "testing/manual_clock.h"

namespace {

using namespace manager_test;
using peerway::CChannelPoolMgr;
using peerway::PrepareEntry;

constexpr DWORD kPeer = 20002;

// Every test starts with the pool timers running and one active session, id 7 for kPeer,
// registered under callback. The manual clock moves only when a test advances it, so the tick
// times the tests count on run from this construction.
class ChannelPoolsTest : public ::testing::Test {
 protected:
  ChannelPoolsTest() {
    EXPECT_TRUE(pools.StartTimers());
    EXPECT_TRUE(pools.RegisterSession(callback.get(), SessionConfig(7, TRUE, kPeer).get()));
  }

  peerway::SessionMapId session() const { return peerway::MapIdOf(callback.get()); }
  // Dereferences the lookup result without a check, so it may be called only while the session is
  // registered.
  const peerway::SessionRecord& record() { return *pools.FindSession(session()); }

  // Builds an entry and hands it to the pools. Each call also makes one connector, so
  // connectors.logs[n] belongs to the n-th call, counted from 0. A null owner stands for the
  // fixture's own callback; provide says whether the session asked for the attempt.
  PrepareEntry* attempt(WORD connectorId, DWORD connectionType, bool provide,
                        DWORD timeout = PrepareEntry::kDefaultTimeout, ILongCnnChnMgrCallback* owner = nullptr) {
    auto entry = std::make_unique<PrepareEntry>();
    entry->sessionMapId = peerway::MapIdOf(owner ? owner : callback.get());
    entry->connectorId = connectorId;
    entry->connectionType = connectionType;
    entry->provide = provide;
    entry->timeout = timeout;
    entry->connector.reset(connectors(connectorId, TRUE));
    // The entry belongs to the pools from here on. The returned pointer is only borrowed and is
    // good as long as the pools keep the entry, which they still do after it has failed.
    return pools.AddPrepare(std::move(entry));
  }
  // Keeps the order of the reports, so comparing the result with a vector checks the order and the
  // number of reports as well as the types.
  std::vector<WORD> failedTypes(const RecordingCallback& sink) const {
    std::vector<WORD> types;
    for (const auto& report : sink.reports) {
      // Zero means nothing to list: it stays for reports with another code and for failure reports
      // without the key.
      WORD type = 0;
      if (report.code == ChnMgrCallbackCode::kGetChannelFailed)
        (void)report.data->GetWord(LongCnnKey::kFeedbackFailedConnectorType, &type);
      if (type) types.push_back(type);
    }
    return types;
  }

  // Members are built in this order and destroyed in reverse, so the clock is in place before the
  // pools start timers and outlives them, and so does the sender that the service lambda reads.
  testing_support::ScopedManualClock clock;
  ComPtr<RecordingSender> sender = RecordingSender::Make();
  CChannelPoolMgr pools{[this](REFIID riid, void** out) {
    return riid == uuidof<ICSSender>() ? sender->QueryInterface(riid, out) : E_NOINTERFACE;
  }};
  ComPtr<RecordingCallback> callback = RecordingCallback::Make();
  ConnectorFactory connectors;
};

// Needs pools of its own, because the fixture has already started the timers of its member. The
// second start is refused.
TEST_F(ChannelPoolsTest, TheTimersStartOnceInTheirOrder) {
  CChannelPoolMgr other{ServiceSource()};
  EXPECT_TRUE(other.StartTimers());
  EXPECT_FALSE(other.StartTimers());
}

// The scan of the busy pool runs every 500 ms. The first scan finds the channel still held by the
// test. The reference is dropped just after it, so the channel stays busy at 999 ms and moves at
// 1000 ms.
TEST_F(ChannelPoolsTest, AChannelItsSessionLetGoMovesToTheIdlePoolWithin500msAndIsTakenFromThereAgain) {
  auto channel = FakeChannel::Make(kPeer, 8, 4);
  // Making a channel busy also passes it the session's configuration, which is where the id 7
  // checked below comes from.
  pools.MoveToBusy(session(), record(), channel->setup(), 4);
  ASSERT_EQ(channel->sessionConfigs.size(), 1u);
  DWORD sessionId = 0;
  EXPECT_EQ(channel->sessionConfigs[0]->GetDword(LongCnnKey::kSessionId, &sessionId), S_OK);
  EXPECT_EQ(sessionId, 7u);

  clock->advance(500);
  EXPECT_EQ(pools.Busy().size(), 1u) << "the session still holds the channel";

  // Kept without a reference on purpose: a counted pointer would look like a session still holding
  // the channel. It is only compared, not dereferenced.
  ILongCnnChannelSetup* raw = channel->setup();
  channel = nullptr;
  clock->advance(499);
  EXPECT_EQ(pools.Busy().size(), 1u);
  clock->advance(1);
  EXPECT_TRUE(pools.Busy().empty());
  ASSERT_EQ(pools.Idle().size(), 1u);
  EXPECT_EQ(pools.Idle()[0].stayTime, 0u);

  EXPECT_FALSE(pools.TakeIdle(kPeer, 2)) << "kind 8 is no LAN TCP kind";
  EXPECT_FALSE(pools.TakeIdle(kPeer + 1, 4));
  // TakeIdle looks for a connection type, here 4, and removes the entry it returns, so the idle
  // pool is empty afterwards.
  const auto taken = pools.TakeIdle(kPeer, 4);
  EXPECT_EQ(taken.get(), raw);
  EXPECT_TRUE(pools.Idle().empty());
}

TEST_F(ChannelPoolsTest, ADeadChannelLeftByItsSessionIsDroppedAndASecondOfTheSameKindIsNotKept) {
  for (const int state : {ChannelState::kClosed, ChannelState::kIdle, ChannelState::kIdle}) {
    // The test's reference ends with each round of the loop, so nobody but the pools holds these
    // channels when the scan comes.
    auto channel = FakeChannel::Make(kPeer, 2, 4);
    channel->state = state;
    pools.MoveToBusy(session(), record(), channel->setup(), 4);
  }
  clock->advance(500);
  EXPECT_TRUE(pools.Busy().empty());
  EXPECT_EQ(pools.Idle().size(), 1u);
  // Unlike TakeIdle, HasLiveIdle is asked by connector kind: the channel left over has kind 2 and
  // connection type 4, and the question with 2 finds it.
  EXPECT_TRUE(pools.HasLiveIdle(kPeer, 2));
  EXPECT_FALSE(pools.HasLiveIdle(kPeer, 8));
}

struct AgeingCase {
  const char* name;
  WORD connectorId;
  BYTE lastFireReason;
  // Set once the channel is in the idle pool, so a closed state here means a channel that died
  // while waiting, not one that was added dead.
  int stateAfterAdding;
  // Has to be a multiple of 10000 and at least 10000, since the test subtracts one tick from it
  // and an unsigned value would wrap below zero.
  UINT removedAfterMs;  // of idle ticks
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const AgeingCase& c, std::ostream* out) { *out << c.name; }

class IdleAgeingTest : public ChannelPoolsTest, public ::testing::WithParamInterface<AgeingCase> {};

// Checks both sides of the last tick. The ordinary case advances 120000 ms, is still listed, and
// goes at 130000 ms, the 13th tick; for 10000 the first advance is 0. The test holds its reference
// throughout, so idle channels leave by age and state, not by who holds them.
TEST_P(IdleAgeingTest, AnIdleChannelLeavesAtItsTick) {
  const AgeingCase& c = GetParam();
  auto channel = FakeChannel::Make(kPeer, c.connectorId, 4);
  channel->lastFireReason = c.lastFireReason;
  ASSERT_TRUE(pools.AddIdle(channel->setup()));
  channel->state = c.stateAfterAdding;
  clock->advance(c.removedAfterMs - 10000);
  EXPECT_EQ(pools.Idle().size(), 1u);
  clock->advance(10000);
  EXPECT_TRUE(pools.Idle().empty());
}

// Each of the four quick cases differs from the ordinary one in a single field, so that field
// alone explains why the channel leaves at the first tick instead of the 13th.
INSTANTIATE_TEST_SUITE_P(Cases, IdleAgeingTest,
                         ::testing::Values(AgeingCase{"Ordinary", 2, 0, ChannelState::kIdle, 130000},
                                           AgeingCase{"FiredWithReason2", 2, 2, ChannelState::kIdle, 10000},
                                           AgeingCase{"RelayApply", 500, 0, ChannelState::kIdle, 10000},
                                           AgeingCase{"RelayOpenUdp", 503, 0, ChannelState::kIdle, 10000},
                                           AgeingCase{"ClosedWhileIdle", 2, 0, ChannelState::kClosed, 10000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The asked-for LAN attempt still runs at 5 s and fails at 6 s. The relay attempt still runs at 19
// s and fails at 20 s. The LAN failure goes unreported because preCreated shares type 2 and is
// still running; type 8 has no other attempt.
TEST_F(ChannelPoolsTest, AProvidedAttemptTimesOutAfterItsSecondsAndOnlyAFullyFailedTypeIsReported) {
  PrepareEntry* lan = attempt(1, 2, true);
  PrepareEntry* relay = attempt(500, 8, true, PrepareEntry::kRelayTimeout);
  PrepareEntry* preCreated = attempt(4, 2, false);
  clock->advance(5000);
  EXPECT_FALSE(lan->failed);
  clock->advance(1000);
  EXPECT_TRUE(lan->failed);
  EXPECT_EQ(connectors.logs[0]->stops, 1);
  EXPECT_FALSE(connectors.live(0)) << "a timed-out attempt's connector is deleted";
  EXPECT_FALSE(preCreated->failed);
  EXPECT_TRUE(failedTypes(*callback).empty()) << "the pre-created attempt of type 2 has not failed";

  clock->advance(13000);
  EXPECT_FALSE(relay->failed);
  clock->advance(1000);
  EXPECT_TRUE(relay->failed);
  EXPECT_EQ(failedTypes(*callback), std::vector<WORD>{8});
  // Another minute brings no second report of type 8 either: a type is reported when it fails, not
  // on each later pass.
  clock->advance(60000);
  EXPECT_FALSE(preCreated->failed) << "an attempt nobody asked for never times out";
  EXPECT_EQ(failedTypes(*callback), std::vector<WORD>{8});
}

TEST_F(ChannelPoolsTest, TypesTimingOutInOnePassAreReportedInAscendingOrder) {
  auto other = RecordingCallback::Make();
  ASSERT_TRUE(pools.RegisterSession(other.get(), SessionConfig(8, TRUE, kPeer).get()));
  // Each session gets its attempts in the order 4, 3, 2, so an ascending report cannot come from
  // the order of insertion. The timeout of 6 seconds makes all six fail in the same pass.
  for (ILongCnnChnMgrCallback* owner :
       {static_cast<ILongCnnChnMgrCallback*>(callback.get()), static_cast<ILongCnnChnMgrCallback*>(other.get())})
    for (const DWORD type : {4u, 3u, 2u}) (void)attempt(WORD(type == 4 ? 2 : type == 3 ? 16 : 1), type, true, 6, owner);
  PrepareEntry* failedEarlier = attempt(128, 1, true);
  // Set by hand, without any report. The pass must skip entries that had already failed, otherwise
  // type 1 would head the list.
  failedEarlier->failed = true;
  clock->advance(6000);
  // The extra parentheses are needed because the preprocessor would split the macro's arguments at
  // the commas inside the braces.
  EXPECT_EQ(failedTypes(*callback), (std::vector<WORD>{2, 3, 4})) << "type 1 had failed before this pass";
  EXPECT_EQ(failedTypes(*other), (std::vector<WORD>{2, 3, 4}));
}

TEST_F(ChannelPoolsTest, AFailedAttemptIsReportedOnlyWhenNoOtherProvidedAttemptOfItsTypeRuns) {
  PrepareEntry* first = attempt(2, 4, true);
  PrepareEntry* second = attempt(8, 4, true);
  PrepareEntry* unasked = attempt(1, 2, false);
  pools.MarkPrepareFailed(first);
  EXPECT_TRUE(failedTypes(*callback).empty());
  pools.MarkPrepareFailed(unasked);
  EXPECT_TRUE(failedTypes(*callback).empty()) << "nobody asked for type 2";
  // With the second attempt gone no attempt of type 4 runs any more, so the type is reported now,
  // and once rather than once per attempt.
  pools.MarkPrepareFailed(second);
  EXPECT_EQ(failedTypes(*callback), std::vector<WORD>{4});
  EXPECT_EQ(pools.Prepared().size(), 3u) << "failed attempts stay listed";
}

TEST_F(ChannelPoolsTest, ALeavingSessionsAttemptsStopAtOnceLoseTheirNoticeAndAreDestroyedByTheNextTick) {
  PrepareEntry* waiting = attempt(2, 4, true);
  ComPtr<IBaseData> notice;
  ASSERT_TRUE(BaseData::CreateData(notice.Put()));
  // The test keeps its own reference so that it can check below that this very object is the one
  // withdrawn through the sender.
  waiting->pendingNotice = notice;
  (void)attempt(1, 2, false);
  auto busy = FakeChannel::Make(kPeer, 8, 4);
  pools.MoveToBusy(session(), record(), busy->setup(), 4);
  busy = nullptr;

  // Still short of the 6 s at which the asked-for attempt would time out by itself, so the one
  // stop counted on each connector comes from UnregisterSession.
  clock->advance(4000);
  pools.UnregisterSession(callback.get());
  EXPECT_EQ(connectors.logs[0]->stops, 1);
  EXPECT_EQ(connectors.logs[1]->stops, 1);
  // Only the first attempt carried a notice, so one request is cancelled although two attempts
  // end.
  ASSERT_EQ(sender->cancelled.size(), 1u);
  EXPECT_EQ(sender->cancelled[0].get(), notice.get());
  EXPECT_TRUE(pools.Prepared().empty());
  EXPECT_EQ(pools.SetAsideCount(), 2u);
  EXPECT_FALSE(connectors.logs[0]->destroyed) << "a connector may still be on the call stack";
  EXPECT_TRUE(pools.Busy().empty()) << "the busy pool is scanned at once";
  EXPECT_EQ(pools.Idle().size(), 1u);
  EXPECT_FALSE(pools.FindSession(session()));

  // Both entries sat in the set-aside list with their connectors alive until this tick, which
  // empties the list.
  clock->advance(1000);
  EXPECT_TRUE(connectors.logs[0]->destroyed);
  EXPECT_TRUE(connectors.logs[1]->destroyed);
  EXPECT_EQ(pools.SetAsideCount(), 0u);
}

TEST_F(ChannelPoolsTest, APreparedChannelIsTakenOnlyWhenReadyAndCountsForItsPeer) {
  PrepareEntry* connected = attempt(2, 4, false);
  auto channel = FakeChannel::Make(kPeer, 2, 4);
  connected->channel = channel->setup();
  channel->state = ChannelState::kHired;
  // A hired channel is not ready, so nothing is handed out and the entry stays; it still counts as
  // one of the peer's channels.
  EXPECT_FALSE(pools.TakePrepared(session(), 4));
  EXPECT_EQ(pools.CountChannels(kPeer), 1);
  EXPECT_EQ(pools.CountChannels(kPeer + 1), 0);
  channel->stateReadable = false;
  // Taking the channel also removes its entry from the list, so connected must not be used after
  // this.
  EXPECT_EQ(pools.TakePrepared(session(), 4).get(), channel->setup()) << "an unreadable state does not hold it back";
  EXPECT_TRUE(pools.Prepared().empty());
}

TEST_F(ChannelPoolsTest, ARegisteredSessionStaysAsItWasAndAnUnreadableConfigurationStoresNothing) {
  // The callback is already registered, so the call succeeds but leaves the first record alone:
  // the id stays 7 and does not become 99.
  EXPECT_TRUE(pools.RegisterSession(callback.get(), SessionConfig(99, FALSE, 1).get()));
  EXPECT_EQ(record().sessionId, 7u);
  auto other = RecordingCallback::Make();
  EXPECT_FALSE(pools.RegisterSession(other.get(), CLongConnectionConfig::Make().get()));
  EXPECT_FALSE(pools.FindSession(peerway::MapIdOf(other.get())));
  peerway::SessionMapId found = 0;
  // This lookup matches the session id together with the active flag, so 7 with FALSE finds
  // nothing. The map id is optional; null is accepted for it.
  EXPECT_EQ(pools.FindSession(7, TRUE, &found), &record());
  EXPECT_EQ(found, session());
  EXPECT_FALSE(pools.FindSession(7, FALSE, nullptr));
}

TEST(SequenceIds, NeverZeroAndEveryValueComesRoundAgain) {
  std::set<WORD> seen;
  // A WORD has 65536 values and zero is skipped, which leaves 65535. These 65536 calls therefore
  // cover a full round plus one repeat, wherever the sequence stood at the start.
  for (int i = 0; i < 65536; ++i) {
    const WORD id = peerway::NextSequenceId();
    ASSERT_NE(id, 0);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 65535u);
}

}  // namespace
