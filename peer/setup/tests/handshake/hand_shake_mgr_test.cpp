// The manager's collection: a smart handshaker nobody else holds goes at the second minute
// tick after its last user let it go; one still held stays; the timer stops with an empty list
// and starts again with the next handshaker.
#include <gtest/gtest.h>

#include "handshake/hand_shake_mgr.h"
#include "handshake_road.h"
#include "testing/manual_clock.h"

namespace handshake_test {
namespace {

constexpr UINT kTick = peerway::CHandShakeMgr::kCollectionIntervalMs;

// References on the handshaker besides the caller's.
ULONG OthersHolding(ISmartHandShaker* handShaker) {
  handShaker->AddRef();
  return handShaker->Release() - 1;
}

class HandShakeMgrCollection : public ::testing::Test {
 protected:
  ComPtr<ISmartHandShaker> create() {
    ComPtr<ISmartHandShaker> made;
    EXPECT_EQ(m_manager->CreateSmartHandShaker(0, 0, 0, nullptr, made.Put()), S_OK);
    return made;
  }
  // The sink list of a handshaker lives as long as the handshaker: its count shows the end.
  ComPtr<EventLog> watch(ISmartHandShaker* handShaker) {
    auto log = EventLog::Make();
    EXPECT_EQ(handShaker->AddSink(log.get()), S_OK);
    return log;
  }

  testing_support::ScopedManualClock m_clock{1000000};
  ComPtr<peerway::CHandShakeMgr> m_manager = peerway::CHandShakeMgr::Make();
};

TEST_F(HandShakeMgrCollection, UnusedHandShakerGoesAtTheSecondTickAfterItsLastUser) {
  ComPtr<ISmartHandShaker> dropped = create();
  const auto log = watch(dropped.get());
  m_clock->advance(kTick / 2);
  dropped.reset();
  m_clock->advance(kTick / 2);  // first tick: idle for one tick
  EXPECT_EQ(log->RefCount(), 2u);
  m_clock->advance(kTick);  // second tick
  EXPECT_EQ(log->RefCount(), 1u);
}

TEST_F(HandShakeMgrCollection, HandShakerInUseIsKept) {
  ComPtr<ISmartHandShaker> used = create();
  for (int tick = 0; tick < 5; ++tick) m_clock->advance(kTick);
  EXPECT_EQ(OthersHolding(used.get()), 1u);  // the manager's
  // Its idle time starts only when the last user lets go.
  const auto log = watch(used.get());
  used.reset();
  m_clock->advance(kTick);
  EXPECT_EQ(log->RefCount(), 2u);
  m_clock->advance(kTick);
  EXPECT_EQ(log->RefCount(), 1u);
}

TEST_F(HandShakeMgrCollection, TimerStartsAgainAfterTheListEmptied) {
  create().reset();
  m_clock->advance(2 * kTick);  // collected; the timer stops
  ComPtr<ISmartHandShaker> next = create();
  const auto log = watch(next.get());
  next.reset();
  m_clock->advance(2 * kTick);
  EXPECT_EQ(log->RefCount(), 1u);
}

TEST_F(HandShakeMgrCollection, StopLetsGoOfEveryHandShaker) {
  ComPtr<ISmartHandShaker> held = create();
  const auto log = watch(create().get());
  EXPECT_EQ(m_manager->OnStop(), S_OK);
  EXPECT_EQ(OthersHolding(held.get()), 0u);
  EXPECT_EQ(log->RefCount(), 1u);
}

}  // namespace
}  // namespace handshake_test
