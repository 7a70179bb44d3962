/*
 * Runs PortionSender against a fake audio client and writes its pauses down instead of sleeping,
 * so cutting, order and pacing are checked at once. SenderFixture supplies both callbacks; what
 * the client recorded is turned into Piece values and compared with the expected list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "component/portion_sender.h"
#include "testing/stubs/fake_audio_center.h"

namespace tonejack {
namespace {

using testing_stubs::FakeAudioCenter;

// One recorded message without its bytes. For a portion `seq` is the piece index and `time`
// carries the piece count.
struct Piece {
  int bytes;
  int contentType;
  DWORD seq;
  DWORD time;

  friend bool operator==(const Piece&, const Piece&) = default;
};

// A sender in front of a fake audio client (or none), its pauses written down.
struct SenderFixture {
  explicit SenderFixture(bool served = true) {
    if (served) room = FakeAudioCenter::Make();
  }
  // Both callbacks capture `this`, so a fixture must stay where it was built. They may name
  // members declared further down because they run only when Send is called, after construction.
  PortionSender sender{
      [this](REFIID riid, void** out) { return room ? room->QueryInterface(riid, out) : E_NOINTERFACE; },
      [this](int ms) { pauses.push_back(ms); }};
  std::vector<Piece> pieces() const {
    std::vector<Piece> pieces;
    // Needs a room, so a fixture built without one can be asked only for its pauses.
    for (const FakeAudioCenter::Sent& sent : room->sent())
      pieces.push_back({int(sent.bytes.size()), sent.contentType, sent.seq, sent.time});
    return pieces;
  }

  ComPtr<FakeAudioCenter> room;
  std::vector<int> pauses;
};

TEST(PortionSender, CutsPortionsInto15360BytePiecesSent100MsApart) {
  struct Case {
    std::size_t bytes;
    std::vector<Piece> pieces;
  };
  // An exact fit, one byte more, and two full pieces with a rest: 40000 - 2 x 15360 = 9280.
  const Case cases[] = {
      {15360, {{15360, 255, 0, 1}}},
      {15361, {{15360, 255, 0, 2}, {1, 255, 1, 2}}},
      {40000, {{15360, 255, 0, 3}, {15360, 255, 1, 3}, {9280, 255, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    SenderFixture fixture;
    std::vector<std::uint8_t> portion(c.bytes);
    for (std::size_t i = 0; i < portion.size(); ++i) portion[i] = std::uint8_t(i * 7);
    fixture.sender.Send(portion, PortionSender::kPortion);
    EXPECT_EQ(fixture.pieces(), c.pieces);
    // One pause per piece, the last one included.
    EXPECT_EQ(fixture.pauses, std::vector<int>(c.pieces.size(), 100));
    QByteArray joined;
    for (const FakeAudioCenter::Sent& sent : fixture.room->sent()) joined += sent.bytes;
    EXPECT_EQ(joined, QByteArray(reinterpret_cast<const char*>(portion.data()), int(portion.size())));
  }
}

TEST(PortionSender, StartAndEndAreMarkedWith250And251) {
  SenderFixture fixture;
  fixture.sender.Send({}, PortionSender::kStarting);
  fixture.sender.Send({}, PortionSender::kEnded);
  EXPECT_EQ(fixture.pieces(), (std::vector<Piece>{{0, 250, 0, 1}, {0, 251, 0, 1}}));
  // Markers are not paced; only portions are.
  EXPECT_TRUE(fixture.pauses.empty());
}

TEST(PortionSender, WithoutTheAudioClientNothingIsSentOrWaitedFor) {
  SenderFixture fixture(false);
  // With a client, 20000 bytes would make two pieces and two pauses, so an empty list shows that
  // Send left before cutting.
  const std::vector<std::uint8_t> portion(20000);
  fixture.sender.Send(portion, PortionSender::kPortion);
  EXPECT_TRUE(fixture.pauses.empty());
}

}  // namespace
}  // namespace tonejack
