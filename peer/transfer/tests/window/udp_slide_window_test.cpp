// The UDP sender's sliding window on the hand-driven clock: growth, round trips, time-outs
// and early re-sends, with a recording sender in place of the UDP send tool.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "chunk_bitmap.h"
#include "testing/manual_clock.h"
#include "udp_slide_window.h"

using namespace peerway;

namespace {

class RecordingOwner final : public SlideWindowOwner {
 public:
  void SendChunk(DWORD index) override {
    sent.push_back(index);
    if (index == stopAt && window) window->Stop();
  }
  std::vector<DWORD> sent;
  DWORD stopAt = CFileUdpSlideWindow::kNoChunk;
  CFileUdpSlideWindow* window = nullptr;
};

class SlideWindowTest : public ::testing::Test {
 protected:
  void start(DWORD chunks, DWORD ringSize) {
    bitmap = std::make_unique<CChunkBitmap>(chunks);
    ASSERT_TRUE(window.Start(&owner, bitmap.get(), ringSize));
  }
  // What the UDP send tool does with a `PT_RE_DATA`: the bit first, then the window.
  bool ack(DWORD index) {
    (void)bitmap->Set(index);
    return window.OnAck(index);
  }
  void acks(std::initializer_list<DWORD> indexes) {
    for (const DWORD index : indexes) EXPECT_TRUE(ack(index)) << index;
  }
  std::vector<DWORD> takeSent() { return std::exchange(owner.sent, {}); }

  testing_support::ScopedManualClock clock;
  RecordingOwner owner;
  std::unique_ptr<CChunkBitmap> bitmap;
  CFileUdpSlideWindow window;
};

TEST_F(SlideWindowTest, StartsWithOneChunkAndGrowsByOnePerAcknowledgement) {
  start(50, 65);
  EXPECT_EQ(takeSent(), std::vector<DWORD>{0});
  EXPECT_EQ(window.Window(), 1u);
  EXPECT_TRUE(ack(0));
  EXPECT_EQ(window.Window(), 2u);
  EXPECT_EQ(takeSent(), (std::vector<DWORD>{1, 2}));
  EXPECT_TRUE(ack(1));
  EXPECT_EQ(takeSent(), (std::vector<DWORD>{3, 4}));
  EXPECT_FALSE(ack(0));   // no longer in flight
  EXPECT_FALSE(ack(30));  // not sent yet
  EXPECT_EQ(window.Window(), 3u);
}

TEST_F(SlideWindowTest, ResumesFromTheFirstMissingChunk) {
  bitmap = std::make_unique<CChunkBitmap>(20);
  bitmap->SetRange(0, 4);
  (void)bitmap->Set(6);
  ASSERT_TRUE(window.Start(&owner, bitmap.get(), 65));
  EXPECT_EQ(takeSent(), std::vector<DWORD>{5});
  EXPECT_TRUE(ack(5));
  EXPECT_EQ(takeSent(), (std::vector<DWORD>{7, 8}));  // 6 is already there
}

TEST_F(SlideWindowTest, RoundTripInTicks) {
  start(50, 65);
  EXPECT_TRUE(ack(0));  // chunk 0 never samples: the floor starts at 0
  EXPECT_EQ(window.SmoothedRoundTripMs(), 0.f);
  EXPECT_EQ(window.TimeoutMs(), 3000.f);
  clock->advance(150);
  EXPECT_TRUE(ack(1));
  EXPECT_EQ(window.SmoothedRoundTripMs(), 150.f);
  EXPECT_EQ(window.TimeoutMs(), 300.f);
  EXPECT_TRUE(ack(2));  // also sent 3 ticks ago
  EXPECT_EQ(window.SmoothedRoundTripMs(), 150.f);
  clock->advance(50);
  EXPECT_TRUE(ack(3));  // sent 1 tick ago, with the acknowledgement of 1
  EXPECT_FLOAT_EQ(window.SmoothedRoundTripMs(), 150.f * 7 / 8 + 50.f / 8);
  EXPECT_FLOAT_EQ(window.TimeoutMs(), 2 * (150.f * 7 / 8 + 50.f / 8));
}

TEST_F(SlideWindowTest, ATimeOutSendsTheFirstMissingChunkAgainAndShrinksTheWindow) {
  start(50, 65);
  takeSent();
  clock->advance(2950);
  EXPECT_TRUE(takeSent().empty());
  clock->advance(50);  // 60 ticks: 3000 ms
  EXPECT_EQ(takeSent(), std::vector<DWORD>{0});
  EXPECT_EQ(window.Window(), 6u);  // a window of 1 becomes 6
  EXPECT_EQ(window.TimeoutMs(), 3000.f);
  // The chunk sent again gives no sample; the window refills from the bitmap.
  EXPECT_TRUE(ack(0));
  EXPECT_EQ(window.SmoothedRoundTripMs(), 0.f);
  EXPECT_EQ(takeSent(), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SlideWindowTest, TimeOutArithmetic) {
  struct Case {
    DWORD window, lost, ring, after;
  };
  const Case windows[] = {{40, 4, 65, 10}, {5, 1, 65, 6}, {64, 1, 65, 64}, {30, 10, 65, 6}, {5, 1, 6, 5}, {7, 1, 8, 7}};
  for (const auto& c : windows)
    EXPECT_EQ(CFileUdpSlideWindow::WindowAfterTimeout(c.window, c.lost, c.ring), c.after) << c.window << "/" << c.lost;
  EXPECT_EQ(CFileUdpSlideWindow::TimeoutAfterTimeout(40, 1000), 2000.f);
  EXPECT_EQ(CFileUdpSlideWindow::TimeoutAfterTimeout(40, 8000), 12000.f);
  EXPECT_EQ(CFileUdpSlideWindow::TimeoutAfterTimeout(6, 8000), 3000.f);
  EXPECT_EQ(CFileUdpSlideWindow::TimeoutAfterTimeout(5, 100), 3000.f);
}

TEST_F(SlideWindowTest, LargeChunksKeepAtMostFiveInFlight) {
  start(200, 65535 / 10000);
  std::size_t acked = 0;
  std::size_t sent = takeSent().size();
  for (DWORD chunk = 0; chunk < 100; ++chunk) {
    ASSERT_TRUE(ack(chunk)) << chunk;
    ++acked;
    sent += takeSent().size();
    EXPECT_LE(window.Window(), 5u);
    EXPECT_LE(sent - acked, 5u);
  }
  EXPECT_EQ(window.Window(), 5u);
  clock->advance(12000);
  EXPECT_EQ(window.Window(), 5u);  // after a time-out too
}

TEST_F(SlideWindowTest, AGapBelowAnAcknowledgementIsSentEarly) {
  start(50, 65);
  acks({0, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(window.Window(), 8u);
  takeSent();
  // 7, 8 and 9 are in flight and missing, 6 is there: acknowledging 10 sends them again.
  EXPECT_TRUE(ack(10));
  const std::vector<DWORD> early{7, 8, 9};
  const std::vector<DWORD> sent = takeSent();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(std::vector<DWORD>(sent.begin(), sent.begin() + 3), early);
  EXPECT_EQ(window.Window(), 9u);
  // Fast recovery ends with chunk 7, which does not grow the window.
  EXPECT_TRUE(ack(7));
  EXPECT_EQ(window.Window(), 9u);
  EXPECT_TRUE(ack(8));
  EXPECT_EQ(window.Window(), 10u);
}

TEST_F(SlideWindowTest, NoEarlySendWithoutAGapRightBelow) {
  start(50, 65);
  acks({0, 1, 2, 3, 4, 5, 6});
  takeSent();
  EXPECT_TRUE(ack(9));  // sends 7 and 8 early
  takeSent();
  EXPECT_TRUE(ack(10));
  for (const DWORD chunk : takeSent()) EXPECT_GT(chunk, 10u);
}

TEST_F(SlideWindowTest, MarkedChunksCountWithoutGrowingOrTimingOut) {
  start(50, 65);
  EXPECT_TRUE(ack(0));
  takeSent();
  EXPECT_TRUE(window.MarkAcked(2));
  EXPECT_FALSE(window.MarkAcked(9));
  EXPECT_EQ(window.Window(), 2u);
  clock->advance(3000);
  EXPECT_EQ(takeSent(), std::vector<DWORD>{1});  // only the unacknowledged one times out
  EXPECT_EQ(window.Window(), 6u);
}

TEST_F(SlideWindowTest, StopAndRestart) {
  start(50, 65);
  EXPECT_FALSE(window.Start(&owner, bitmap.get(), 65));  // already running
  window.Stop();
  EXPECT_FALSE(window.IsRunning());
  EXPECT_FALSE(ack(0));
  clock->advance(10000);
  EXPECT_EQ(takeSent(), std::vector<DWORD>{0});

  EXPECT_FALSE(window.Start(nullptr, bitmap.get(), 65));
  EXPECT_FALSE(window.Start(&owner, nullptr, 65));
  EXPECT_FALSE(window.Start(&owner, bitmap.get(), 1));
  EXPECT_FALSE(window.Start(&owner, bitmap.get(), 66));
  ASSERT_TRUE(window.Start(&owner, bitmap.get(), 65));
  EXPECT_EQ(takeSent(), std::vector<DWORD>{1});  // 0 arrived meanwhile
  EXPECT_EQ(window.Window(), 1u);
}

TEST_F(SlideWindowTest, AnOwnerMayStopTheWindowWhileItSends) {
  owner.window = &window;
  owner.stopAt = 2;
  start(50, 65);
  EXPECT_TRUE(ack(0));
  EXPECT_EQ(takeSent(), (std::vector<DWORD>{0, 1, 2}));
  EXPECT_FALSE(window.IsRunning());
  clock->advance(5000);
  EXPECT_TRUE(takeSent().empty());
}

}  // namespace
