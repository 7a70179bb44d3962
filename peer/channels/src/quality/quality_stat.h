// Loss-rate and flux statistics of one channel, kept per measured command in a send half
// and a receive half, and the 11-byte loss-rate report the two ends of a channel exchange.
#pragma once

#include <vector>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

class ZV_TEST_API QualityStat {
 public:
  // At most this many arrivals are kept, so loss is measured over the last 160 sequences.
  static constexpr std::size_t kMaxArrivals = 160;

  // Only commands 5, 17 and 45 are counted; others are ignored.
  void CountSend(WORD cmd, DWORD length);
  void CountRecv(WORD cmd, WORD wSeq, DWORD length);

  // Percent of the sequences between the first and last arrival that did not arrive; 100
  // while too little is known.
  [[nodiscard]] BYTE LossRate() const;
  // Bytes per second over the measured span; 0 when the span is empty.
  [[nodiscard]] DWORD AvgRecvFlux() const;
  [[nodiscard]] DWORD AvgSendFlux() const;
  // True at most every 6 seconds; a true answer starts the next period.
  [[nodiscard]] bool ReportDue();
  void Reset();

  [[nodiscard]] WORD RecvCmd() const { return m_recv.cmd; }
  [[nodiscard]] std::vector<WORD> ArrivedSequences() const;

 private:
  struct Arrival {
    WORD wSeq;
    DWORD time;
  };
  struct SendHalf {
    WORD cmd = 0;
    DWORD firstTime = 0;
    DWORD lastTime = 0;
    DWORD count = 0;
    DWORD totalBytes = 0;
  };
  struct RecvHalf {
    WORD cmd = 0;
    DWORD firstTime = 0;
    DWORD lastTime = 0;
    DWORD reportTime = 0;
    DWORD count = 0;
    DWORD totalBytes = 0;
    std::vector<Arrival> arrivals;  // ordered by sequence, counting across a wrap
  };

  void InsertArrival(WORD wSeq, DWORD now);

  SendHalf m_send;
  RecvHalf m_recv;
};

// Body of the loss-rate report (command 41, sub-command 18), big-endian.
struct LossReport {
  static constexpr int kSize = 11;

  WORD statCmd = 0;
  BYTE lossRate = 0;
  DWORD avgRecvFlux = 0;
  DWORD avgSendFlux = 0;

  [[nodiscard]] static LossReport From(const QualityStat& stat);
  [[nodiscard]] ZV_TEST_API QByteArray Encode() const;
  // False for a body shorter than kSize.
  [[nodiscard]] ZV_TEST_API static bool Decode(const QByteArray& body, LossReport& report);
};
