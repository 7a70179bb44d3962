// Loss-rate statistics: the loss over the sequences that arrived, their order across a
// wrap, the restart of a half, the flux and the report period, and the report body.
#include <gtest/gtest.h>

#include <vector>

#include "quality/quality_stat.h"
#include "testing/manual_clock.h"

namespace {

// One of the three commands that are counted, next to 5 and 17; arrivals under any other would be
// ignored.
constexpr WORD kCounted = 45;

class QualityStatTest : public ::testing::Test {
 protected:
  // The whole list arrives at one clock reading, 100 bytes each, so no quiet gap can restart the
  // half in between.
  void Arrive(std::initializer_list<int> sequences) {
    for (int seq : sequences) stat.CountRecv(kCounted, WORD(seq), 100);
  }

  testing_support::ScopedManualClock clock{1000000};
  QualityStat stat;
};

TEST_F(QualityStatTest, LossRateOverTheArrivedSequences) {
  struct Case {
    const char* name;
    std::initializer_list<int> arrivals;
    int loss;
  };
  // The loss is the missing part of the span from first to last arrival: 1, 2, 4, 5 span five
  // numbers with one missing, so 20. Fractions round up: 10 to 26 span 17 with 7 missing, 41.2
  // percent, expected as 42. Two arrivals give 100 although none is missing between them.
  const Case cases[] = {
      {"one of five missing", {1, 2, 4, 5}, 20},
      {"across the wrap", {65534, 65535, 0, 1}, 0},
      {"two arrivals say nothing", {7, 8}, 100},
      {"out of order, none missing", {1, 3, 2, 4}, 0},
      {"seven of seventeen missing", {10, 12, 14, 16, 18, 19, 20, 22, 24, 26}, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stat.Reset();
    Arrive(c.arrivals);
    EXPECT_EQ(stat.LossRate(), c.loss);
  }
}

TEST_F(QualityStatTest, ArrivalsStayOrderedAndFarLateOnesAreLeftOut) {
  // Late packets are sorted in by their distance across the wrap, not by plain value, so 1 and 2
  // follow 65533.
  Arrive({65530, 65533, 2, 65531, 1});
  EXPECT_EQ(stat.ArrivedSequences(), (std::vector<WORD>{65530, 65531, 65533, 1, 2}));
  stat.Reset();
  // The limit is measured back from the newest arrival, 1001: 840 is 161 behind and is left out,
  // 841 is 160 behind and is still let in.
  Arrive({1000, 1001, 840, 841});
  EXPECT_EQ(stat.ArrivedSequences(), (std::vector<WORD>{841, 1000, 1001}));
}

TEST_F(QualityStatTest, KeepsTheLast160Arrivals) {
  for (int seq = 0; seq < 200; ++seq) stat.CountRecv(kCounted, WORD(seq), 1);
  const std::vector<WORD> kept = stat.ArrivedSequences();
  ASSERT_EQ(kept.size(), QualityStat::kMaxArrivals);
  EXPECT_EQ(kept.front(), 40);
  EXPECT_EQ(kept.back(), 199);
  // The loss covers only the 160 kept arrivals, 40 to 199. The 40 that were dropped do not count
  // as missing.
  EXPECT_EQ(stat.LossRate(), 0);
}

TEST_F(QualityStatTest, AHalfRestartsOnAnotherCommandOrAfterThreeQuietSeconds) {
  Arrive({1, 2, 3});
  stat.CountRecv(5, 50, 10);
  EXPECT_EQ(stat.RecvCmd(), 5);
  EXPECT_EQ(stat.ArrivedSequences(), std::vector<WORD>{50});

  // A gap of exactly 3000 ms still continues the half; the 4000 ms below starts it afresh with 52
  // alone.
  clock->advance(3000);
  stat.CountRecv(5, 51, 10);
  EXPECT_EQ(stat.ArrivedSequences(), (std::vector<WORD>{50, 51}));
  clock->advance(4000);
  stat.CountRecv(5, 52, 10);
  EXPECT_EQ(stat.ArrivedSequences(), std::vector<WORD>{52});

  // Commands other than 5, 17 and 45 are not counted at all.
  stat.CountRecv(41, 53, 10);
  stat.CountRecv(49, 54, 10);
  // An ignored command must not restart the half either, so the counted command and its arrivals
  // stay as they were.
  EXPECT_EQ(stat.RecvCmd(), 5);
  EXPECT_EQ(stat.ArrivedSequences(), std::vector<WORD>{52});
}

TEST_F(QualityStatTest, FluxIsBytesPerSecondOverTheMeasuredSpan) {
  stat.CountRecv(17, 1, 3000);
  stat.CountSend(17, 500);
  // No time has passed yet, so the rate is 0 and not a division by zero.
  EXPECT_EQ(stat.AvgRecvFlux(), 0u);
  EXPECT_EQ(stat.AvgSendFlux(), 0u);
  clock->advance(2000);
  stat.CountRecv(17, 2, 3000);
  stat.CountSend(17, 500);
  // The first packet counts as well: 3000 + 3000 bytes over 2 s make 3000, and 500 + 500 sent make
  // 500.
  EXPECT_EQ(stat.AvgRecvFlux(), 3000u);
  EXPECT_EQ(stat.AvgSendFlux(), 500u);
}

TEST_F(QualityStatTest, AReportIsDueEverySixSecondsFromTheFirstArrival) {
  // One arrival every two seconds keeps the receive half running.
  Arrive({1});
  clock->advance(2000);
  Arrive({2});
  clock->advance(2000);
  Arrive({3});
  // 2000 + 2000 + 1999 is 5999 ms after the first arrival, one short of the period.
  clock->advance(1999);
  EXPECT_FALSE(stat.ReportDue());
  clock->advance(1);
  EXPECT_TRUE(stat.ReportDue());
  // Asking is not free of effects: the answer true starts the next period, so an immediate second
  // question gets false.
  EXPECT_FALSE(stat.ReportDue());
  Arrive({4});
  clock->advance(2000);
  Arrive({5});
  clock->advance(2000);
  Arrive({6});
  clock->advance(1999);
  EXPECT_FALSE(stat.ReportDue());
  clock->advance(1);
  EXPECT_TRUE(stat.ReportDue());
}

TEST(LossReportBody, ElevenBigEndianBytesAndShorterBodiesRejected) {
  const LossReport report{0x112D, 20, 0x01020304, 0x0A0B0C0D};
  const QByteArray body = report.Encode();
  // The command 112d takes two bytes, the loss 14 (20 in decimal) one, and each flux four, which
  // makes eleven.
  EXPECT_EQ(body, QByteArray::fromHex("112d14010203040a0b0c0d"));
  LossReport decoded;
  ASSERT_TRUE(LossReport::Decode(body, decoded));
  EXPECT_EQ(decoded.statCmd, 0x112D);
  EXPECT_EQ(decoded.lossRate, 20);
  EXPECT_EQ(decoded.avgRecvFlux, 0x01020304u);
  EXPECT_EQ(decoded.avgSendFlux, 0x0A0B0C0Du);
  EXPECT_FALSE(LossReport::Decode(body.left(10), decoded));
}

}  // namespace
