// The packet-size agreement of both ends, on the hand-driven clock.
#include <gtest/gtest.h>

#include "size_agreement.h"
#include "stream_test_host.h"
#include "testing/manual_clock.h"

using namespace peerway;
using peerway_test::RecordingStreamHost;
using peerway_test::SentPacket;

namespace {

// Given to each agreement when it is constructed, and expected back in every ready event.
constexpr DWORD kOtherEndUin = 30003;

// Writes the size as four bytes, highest first: 1000 is 0x3E8, so the shifts by 24, 16, 8 and 0
// give 00 00 03 e8.
QByteArray sizeData(DWORD size) {
  QByteArray data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = char(size >> (24 - 8 * i));
  return data;
}

StreamCommandPacket commandOf(const SentPacket& packet) {
  StreamCommandPacket command;
  // A failed decode marks the test as failed but does not stop it; the caller then goes on with
  // whatever the command holds.
  EXPECT_TRUE(DecodeStreamCommand(reinterpret_cast<const BYTE*>(packet.bytes.constData()), DWORD(packet.bytes.size()),
                                  command));
  return command;
}

// A probe or answer: the size, then that many zero bytes.
void expectPadded(const StreamCommandPacket& command, WORD number, DWORD size) {
  EXPECT_EQ(command.command, number);
  EXPECT_EQ(command.data.left(4), sizeData(size));
  // A probe for 10000 thus carries 10004 bytes of data, so its arrival shows that packets of that
  // size get through.
  EXPECT_EQ(command.data.mid(4), QByteArray(qsizetype(size), '\0'));
}

class SizeAgreementTest : public ::testing::Test {
 protected:
  // Plays the other end by handing over a version 1 command with data. The result tells whether
  // the agreement took the command or refused it.
  bool peerSays(CStreamSizeAgreement& agreement, WORD command, DWORD size) {
    return agreement.OnStreamCommand({1, command, true, sizeData(size)});
  }
  // Checks each event while collecting, so it suits only tests in which the host hears of nothing
  // but readiness.
  std::vector<DWORD> readySizes() const {
    std::vector<DWORD> sizes;
    for (const auto& event : host.events) {
      EXPECT_EQ(event.code, StreamEvent::kReady);
      EXPECT_EQ(event.uin, kOtherEndUin);
      sizes.push_back(event.packetSize);
    }
    return sizes;
  }

  testing_support::ScopedManualClock clock;
  RecordingStreamHost host;
};

TEST_F(SizeAgreementTest, AnInternetConnectionTakes1000BytesAtOnce) {
  CStreamSizeAgreement sender(host, StreamEnd::kSender, kOtherEndUin);
  // Without a LAN there is no probing: the size goes out once, on the reliable carrier, and the
  // sender is ready without waiting for an answer.
  sender.Start(false);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].command, 43);
  EXPECT_EQ(host.sent[0].subCommand, 38);
  EXPECT_TRUE(host.sent[0].reliable);
  EXPECT_EQ(commandOf(host.sent[0]).command, kStreamPacketSize);
  EXPECT_EQ(commandOf(host.sent[0]).data, sizeData(1000));
  EXPECT_EQ(readySizes(), std::vector<DWORD>{1000});
  EXPECT_EQ(sender.PacketSize(), 1000u);
}

TEST_F(SizeAgreementTest, ALanConnectionProbesAndFallsBackUntilAnswered) {
  CStreamSizeAgreement sender(host, StreamEnd::kSender, kOtherEndUin);
  sender.Start(true);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].command, 43);
  EXPECT_EQ(host.sent[0].subCommand, 40);
  EXPECT_FALSE(host.sent[0].reliable);
  expectPadded(commandOf(host.sent[0]), kStreamSizeProbe, 10000);
  // 0 means that no size is agreed yet.
  EXPECT_EQ(sender.PacketSize(), 0u);

  // Every 2000 ms without an answer brings another probe, first for 10000 bytes and then for 1000.
  clock->advance(2000);
  ASSERT_EQ(host.sent.size(), 2u);
  expectPadded(commandOf(host.sent[1]), kStreamSizeProbe, 1000);
  clock->advance(2000);
  EXPECT_EQ(host.sent.size(), 3u);

  EXPECT_FALSE(peerSays(sender, kStreamSizeProbeAnswer, 4000));  // not one of the sizes
  EXPECT_FALSE(peerSays(sender, kStreamSizeProbe, 1000));        // the receiver's command
  EXPECT_TRUE(host.events.empty());

  // The size in the answer decides, not the size probed last: 8000 is taken although the first two
  // probes asked for 10000 and 1000.
  EXPECT_TRUE(peerSays(sender, kStreamSizeProbeAnswer, 8000));
  ASSERT_EQ(host.sent.size(), 4u);
  EXPECT_TRUE(host.sent[3].reliable);
  EXPECT_EQ(commandOf(host.sent[3]).command, kStreamPacketSize);
  EXPECT_EQ(commandOf(host.sent[3]).data, sizeData(8000));
  EXPECT_EQ(readySizes(), std::vector<DWORD>{8000});

  // Five probe intervals pass here, so a timer still running would have added to the sent packets.
  clock->advance(10000);  // probing ended
  EXPECT_EQ(host.sent.size(), 4u);
  EXPECT_FALSE(peerSays(sender, kStreamSizeProbeAnswer, 10000));  // a late answer changes nothing
  EXPECT_EQ(sender.PacketSize(), 8000u);
}

TEST_F(SizeAgreementTest, TheReceiverAnswersProbesAndIsReadyOnTheSize) {
  CStreamSizeAgreement receiver(host, StreamEnd::kReceiver, kOtherEndUin);
  EXPECT_TRUE(peerSays(receiver, kStreamSizeProbe, 10000));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].command, 43);
  EXPECT_EQ(host.sent[0].subCommand, 41);
  EXPECT_FALSE(host.sent[0].reliable);
  expectPadded(commandOf(host.sent[0]), kStreamSizeProbeAnswer, 10000);
  EXPECT_TRUE(host.events.empty());  // ready only on the size itself

  EXPECT_FALSE(peerSays(receiver, kStreamSizeProbe, 9000));
  // The size has to be checked before the answer is built, because the answer is padded to the
  // size asked for, here almost 4 GiB.
  EXPECT_FALSE(peerSays(receiver, kStreamSizeProbe, 0xFFFFFFFF));
  EXPECT_FALSE(peerSays(receiver, kStreamPacketSize, 500));
  EXPECT_FALSE(peerSays(receiver, kStreamSizeProbeAnswer, 1000));
  // A size command without data, and below one with two of the four size bytes, are refused
  // instead of being read as a size.
  EXPECT_FALSE(receiver.OnStreamCommand({1, kStreamPacketSize, false, {}}));
  EXPECT_FALSE(receiver.OnStreamCommand({1, kStreamPacketSize, true, "ab"}));
  EXPECT_EQ(host.sent.size(), 1u);

  // The receiver takes the size it is told, even though the probe it answered was for 10000.
  EXPECT_TRUE(peerSays(receiver, kStreamPacketSize, 1000));
  EXPECT_EQ(readySizes(), std::vector<DWORD>{1000});
  EXPECT_EQ(receiver.PacketSize(), 1000u);
}

}  // namespace
