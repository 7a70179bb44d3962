// Cutting frames into packets and putting them back together, on the hand-driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "frame_engine.h"
#include "stream_test_host.h"
#include "testing/manual_clock.h"

using namespace peerway;
using peerway_test::RecordingStreamHost;

namespace {

constexpr DWORD kPeer = 20002;

class FrameEngineTest : public ::testing::Test {
 protected:
  FrameEngineTest() { receiver.SetReady(1000, kPeer); }

  // One payload packet of frame `block` (of `count` packets) as the peer sends it.
  void receive(DWORD block, WORD number, WORD count, const QByteArray& bytes = "p", BYTE type = 9) {
    const QByteArray packet = EncodeStreamPayload(
        {type, count, number, block}, reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()));
    receiver.OnPayloadPacket(reinterpret_cast<const BYTE*>(packet.constData()), DWORD(packet.size()));
  }
  std::vector<DWORD> delivered() const {
    std::vector<DWORD> sequences;
    for (const auto& frame : host.frames) sequences.push_back(frame.sequence);
    return sequences;
  }
  std::vector<DWORD> lost() const {
    std::vector<DWORD> sequences;
    for (const auto& event : host.events)
      if (event.code == StreamEvent::kFrameLost) sequences.push_back(event.sequence);
    return sequences;
  }

  testing_support::ScopedManualClock clock;
  RecordingStreamHost host;
  CStreamFrameEngine receiver{host, StreamEnd::kReceiver};
};

TEST_F(FrameEngineTest, FramesAreCutIntoPacketsOfTheAgreedSize) {
  RecordingStreamHost sent;
  CStreamFrameEngine sender(sent, StreamEnd::kSender);
  const QByteArray frame(256'001, 'f');
  const auto data = reinterpret_cast<const BYTE*>(frame.constData());
  EXPECT_FALSE(sender.SendFrame(data, 10, {1, 0, 0, 0}));  // no size agreed yet
  sender.SetReady(1000, kPeer);

  struct Case {
    DWORD length;
    std::size_t packets;
    qsizetype lastPart;
  };
  const Case cases[] = {{1000, 1, 1000}, {1001, 2, 1}, {256'000, 256, 1000}, {256'001, 0, 0}, {0, 0, 0}};
  DWORD block = 0;
  for (const auto& c : cases) {
    sent.sent.clear();
    EXPECT_EQ(sender.SendFrame(data, c.length, {3, 0, 0, block}), c.packets > 0) << c.length;
    ASSERT_EQ(sent.sent.size(), c.packets) << c.length;
    for (std::size_t i = 0; i < c.packets; ++i) {
      const auto& packet = sent.sent[i];
      EXPECT_EQ(packet.command, 45);
      EXPECT_EQ(packet.subCommand, 40);
      EXPECT_FALSE(packet.reliable);
      StreamPayloadPacket read;
      ASSERT_TRUE(DecodeStreamPayload(reinterpret_cast<const BYTE*>(packet.bytes.constData()),
                                      DWORD(packet.bytes.size()), read));
      EXPECT_EQ(read.info.cPayloadType, 3);
      EXPECT_EQ(read.info.wPacketCount, c.packets);
      EXPECT_EQ(read.info.wPacketSeqNum, i + 1);
      EXPECT_EQ(read.info.dwBlockSeqNum, block);
      EXPECT_EQ(read.payload.size(), i + 1 == c.packets ? c.lastPart : 1000);
    }
    ++block;
  }
}

TEST_F(FrameEngineTest, SentFramesArePutBackTogether) {
  RecordingStreamHost sent;
  CStreamFrameEngine sender(sent, StreamEnd::kSender);
  sender.SetReady(1000, kPeer);
  QByteArray frame(2500, '\0');
  for (qsizetype i = 0; i < frame.size(); ++i) frame[i] = char(i % 251);
  ASSERT_TRUE(sender.SendFrame(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(frame.size()), {5, 0, 0, 0}));
  ASSERT_EQ(sent.sent.size(), 3u);
  // Out of order, with a repeat: the first copy of a number counts.
  for (const std::size_t i : {2, 0, 0, 1}) {
    const QByteArray& bytes = sent.sent[i].bytes;
    receiver.OnPayloadPacket(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()));
  }
  ASSERT_EQ(host.frames.size(), 1u);
  EXPECT_EQ(host.frames[0].uin, kPeer);
  EXPECT_EQ(host.frames[0].sequence, 0u);
  EXPECT_EQ(host.frames[0].payloadType, 5);
  EXPECT_EQ(host.frames[0].payload, frame);
  EXPECT_EQ(receiver.PendingBlockCount(), 0u);
}

TEST_F(FrameEngineTest, AnIncompleteFrameIsGivenUpWhileLaterOnesComplete) {
  receive(7, 1, 2);  // frame 7 misses its second packet
  receive(8, 1, 1);
  EXPECT_EQ(delivered(), std::vector<DWORD>{8});
  EXPECT_TRUE(lost().empty());
  // Frame 7 is the oldest incomplete one at each step: given up at the fourth.
  receive(9, 1, 2);
  receive(10, 1, 2);
  EXPECT_TRUE(lost().empty());
  receive(11, 1, 2);
  EXPECT_EQ(lost(), std::vector<DWORD>{7});
  ASSERT_EQ(host.events.back().uin, kPeer);
  EXPECT_EQ(host.events.back().payloadType, 9);

  // Its late packets, and those of older frames, are dropped.
  receive(7, 2, 2);
  receive(6, 1, 1);
  EXPECT_EQ(delivered(), std::vector<DWORD>{8});
  EXPECT_EQ(receiver.PendingBlockCount(), 3u);
}

TEST_F(FrameEngineTest, ADeliveredFrameTakesNoLatePacketsWhileAnOlderOneMayStillComplete) {
  receive(3, 1, 2);
  receive(4, 1, 1);
  receive(4, 1, 1);  // a repeat of the delivered frame
  EXPECT_EQ(delivered(), std::vector<DWORD>{4});
  receive(3, 2, 2);  // the older frame still completes
  EXPECT_EQ(delivered(), (std::vector<DWORD>{4, 3}));
  receive(3, 1, 2);
  receive(4, 1, 1);
  clock->advance(CStreamFrameEngine::kFrameWaitMs);
  EXPECT_EQ(delivered(), (std::vector<DWORD>{4, 3}));
  EXPECT_TRUE(lost().empty());
  EXPECT_EQ(receiver.PendingBlockCount(), 0u);
}

TEST_F(FrameEngineTest, TheLastPendingFrameIsGivenUpAfterASecondOfSilence) {
  receive(7, 1, 2);
  receive(8, 1, 1);  // delivered; frame 7 is left alone
  clock->advance(999);
  EXPECT_TRUE(lost().empty());
  clock->advance(1);
  EXPECT_EQ(lost(), std::vector<DWORD>{7});
  EXPECT_EQ(receiver.PendingBlockCount(), 0u);

  // Each packet restarts the wait.
  receive(20, 1, 3);
  clock->advance(600);
  receive(20, 2, 3);
  clock->advance(600);
  EXPECT_EQ(lost(), std::vector<DWORD>{7});
  receive(20, 3, 3);
  EXPECT_EQ(delivered(), (std::vector<DWORD>{8, 20}));
  clock->advance(5000);
  EXPECT_EQ(lost(), std::vector<DWORD>{7});
}

TEST_F(FrameEngineTest, APeerThatFallsSilentLeavesNoFrameWaiting) {
  receive(3, 1, 2);
  receive(4, 1, 2);
  receive(5, 1, 1);  // complete, but behind an incomplete one: waits its turn
  receive(6, 1, 2);
  receive(6, 2, 2);
  EXPECT_EQ(delivered(), (std::vector<DWORD>{5, 6}));
  clock->advance(1000);
  EXPECT_EQ(lost(), (std::vector<DWORD>{3, 4}));
  EXPECT_EQ(receiver.PendingBlockCount(), 0u);
}

TEST_F(FrameEngineTest, PeerCountsOutsideTheirBoundsAreDropped) {
  struct Case {
    const char* what;
    WORD number, count;
  };
  const Case cases[] = {
      {"no packets", 1, 0},
      {"number 0", 0, 2},
      {"number past the count", 3, 2},
      {"257 packets", 1, 257},
      {"65535 packets", 65535, 65535},
  };
  DWORD block = 100;
  for (const auto& c : cases) {
    receive(block++, c.number, c.count);
    EXPECT_EQ(receiver.PendingBlockCount(), 0u) << c.what;
  }
  receive(200, 256, 256);  // the largest frame is fine
  EXPECT_EQ(receiver.PendingBlockCount(), 1u);
  receive(200, 1, 1);  // a count other than the frame's first
  receive(200, 2, 300);
  EXPECT_TRUE(host.frames.empty());
  EXPECT_EQ(receiver.PendingBlockCount(), 1u);
}

TEST_F(FrameEngineTest, PendingFramesAreCapped) {
  // A flood of frames that never complete (every other number, so gaps remain).
  for (DWORD block = 0; block < 200; block += 2) {
    receive(block, 1, 2);
    ASSERT_LE(receiver.PendingBlockCount(), CStreamFrameEngine::kMaxPendingBlocks) << block;
  }
  EXPECT_EQ(receiver.PendingBlockCount(), CStreamFrameEngine::kMaxPendingBlocks);
  const std::vector<DWORD> given = lost();
  EXPECT_EQ(given.size(), 100 - CStreamFrameEngine::kMaxPendingBlocks);
  EXPECT_TRUE(std::is_sorted(given.begin(), given.end()));
  EXPECT_EQ(std::adjacent_find(given.begin(), given.end()), given.end());

  // A frame older than every pending one does not push one out.
  receive(given.back() + 1, 1, 2);
  EXPECT_EQ(lost().size(), given.size());
  EXPECT_EQ(receiver.PendingBlockCount(), CStreamFrameEngine::kMaxPendingBlocks);
  EXPECT_TRUE(host.frames.empty());
}

}  // namespace
