/*
 * Measures traffic in each direction and turns it into a loss rate and average byte rates.
 * CountSend and CountRecv feed two separate halves, each covering one run of a single command
 * without a long gap. CountRecv also keeps the sequence numbers in order, and LossRate compares
 * how many arrived with how many their range spans. ReportDue tells when a period is over,
 * LossReport::From takes the snapshot, and Encode and Decode turn it into bytes and back.
 */
#include "quality/quality_stat.h"

#include "port/messages.h"
#include "shared/byte_stream.h"
#include "shared/module_log.h"

namespace {

constexpr const char16_t* kQualityStatTag = u"QualityStat";
// A half restarts after this long without traffic.
constexpr DWORD kIdleRestartSeconds = 3;
constexpr DWORD kReportPeriodSeconds = 6;
// A sequence this far above the new one is a counter that wrapped since.
constexpr int kWrapDistance = 65375;

bool IsCounted(WORD cmd) { return cmd == 5 || cmd == 17 || cmd == 45; }

DWORD NowSeconds() { return GetTickCount() / 1000; }

// Whether `earlier` comes before `later` in the sequence order, a counter that wrapped in
// between included: a far higher number is from before the wrap, a far lower one after it.
bool Precedes(WORD earlier, WORD later) {
  // 65530 then 5 gives -65525, below -65375, so 5 is the later one; 5 then 65530 gives 65525 and
  // is refused. Equal numbers do not precede each other.
  const int distance = int(later) - int(earlier);
  return (distance > 0 && distance <= kWrapDistance) || distance < -kWrapDistance;
}

// Counts a packet of `length` bytes of `cmd` in `half` at `now`; another command, or one after an
// idle gap, starts the half anew (logged with `restartFormat`).
template <typename Half>
void CountIn(Half& half, WORD cmd, DWORD length, DWORD now, const char16_t* restartFormat) {
  // Whole seconds are compared: after a packet at 100, one at 103 continues the run and one at 104
  // restarts it.
  if (cmd != half.cmd || now - half.lastTime > kIdleRestartSeconds) {
    ModuleLog::Write(u"-", 0, u"--", 2, kQualityStatTag, restartFormat, unsigned(cmd), unsigned(half.cmd));
    half = Half{};
    half.cmd = cmd;
    half.firstTime = now;
  }
  half.lastTime = now;
  ++half.count;
  half.totalBytes += length;
}

}  // namespace

void QualityStat::CountSend(WORD cmd, DWORD length) {
  if (!IsCounted(cmd)) return;
  CountIn(m_send, cmd, length, NowSeconds(), u"wCmd[0x%x] != m_wSendCmd[0x%x] Reset or timeout");
}

void QualityStat::CountRecv(WORD cmd, WORD wSeq, DWORD length) {
  if (!IsCounted(cmd)) return;
  const DWORD now = NowSeconds();
  CountIn(m_recv, cmd, length, now, u"wCmd[0x%x] != m_wRecvCmd[0x%x] Reset or timeout");
  // Must follow CountIn, whose restart empties the arrivals and would wipe the one just entered.
  InsertArrival(wSeq, now);
}

void QualityStat::InsertArrival(WORD wSeq, DWORD now) {
  auto& arrivals = m_recv.arrivals;
  if (arrivals.empty()) {
    arrivals.push_back({wSeq, now});
    m_recv.reportTime = now;
    return;
  }
  bool inserted = false;
  // Searched from the newest end, where packets in order fit at once. A duplicate is kept: 8 into
  // 7, 8, 9 passes 9 and 8 and lands after 7.
  for (auto at = arrivals.end(); at != arrivals.begin();) {
    --at;
    if (Precedes(at->wSeq, wSeq)) {
      arrivals.insert(at + 1, {wSeq, now});
      inserted = true;
      break;
    }
  }
  // Below every entry: only a near, late arrival still counts.
  if (!inserted && arrivals.size() < kMaxArrivals && int(arrivals.front().wSeq) - int(wSeq) < int(kMaxArrivals))
    arrivals.insert(arrivals.begin(), {wSeq, now});
  if (arrivals.size() > kMaxArrivals) arrivals.erase(arrivals.begin());
}

BYTE QualityStat::LossRate() const {
  const auto& arrivals = m_recv.arrivals;
  const int arrived = int(arrivals.size());
  if (arrived <= 2) return 100;
  const int first = arrivals.front().wSeq;
  const int last = arrivals.back().wSeq;
  int expected = last - first + 1;
  if (last < first) {
    ModuleLog::Write(u"-", 0, u"--", 2, kQualityStatTag, u"越界判断FirstPK.wSeq[%d] - LastPK.wSeq[%d]\r\n", first,
                     last);
    // The range runs over the wrap: 65534 to 1 gives 1 - 65534 + 65537 = 4, for 65534, 65535, 0
    // and 1.
    expected = last - first + 65537;
  }
  if (expected == 0 || expected < arrived) {
    ModuleLog::Write(u"-", 0, u"--", 2, kQualityStatTag, u"Err: nWaitoNum=%d nActNum=%d\r\n", expected, arrived);
    return 100;
  }
  // With 10, 11, 13 and 14 arrived, 5 were expected: 100 - 400 / 5 = 20 percent. expected is at
  // least arrived here, so the result stays within 0 to 100.
  const int loss = 100 - arrived * 100 / expected;
  if (loss > 100) ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"丢包率大于100%%？！");
  return BYTE(loss);
}

DWORD QualityStat::AvgRecvFlux() const {
  // Gives bytes per second; a run within one second has span 0 and yields 0 instead of dividing by
  // zero.
  const DWORD span = m_recv.lastTime - m_recv.firstTime;
  return span ? m_recv.totalBytes / span : 0;
}

DWORD QualityStat::AvgSendFlux() const {
  const DWORD span = m_send.lastTime - m_send.firstTime;
  return span ? m_send.totalBytes / span : 0;
}

bool QualityStat::ReportDue() {
  const DWORD now = NowSeconds();
  if (now - m_recv.reportTime < kReportPeriodSeconds) return false;
  ModuleLog::Write(u"-", 0, u"--", 2, kQualityStatTag, u"接收丢包率[%d] 接收平均流量[%d],statCmd[%d]", int(LossRate()),
                   int(AvgRecvFlux()), int(m_recv.cmd));
  // A true answer uses up the period. InsertArrival also restarts it with the first arrival of a
  // run.
  m_recv.reportTime = now;
  return true;
}

void QualityStat::Reset() {
  m_send = SendHalf{};
  m_recv = RecvHalf{};
}

std::vector<WORD> QualityStat::ArrivedSequences() const {
  std::vector<WORD> sequences;
  sequences.reserve(m_recv.arrivals.size());
  for (const Arrival& arrival : m_recv.arrivals) sequences.push_back(arrival.wSeq);
  return sequences;
}

LossReport LossReport::From(const QualityStat& stat) {
  return {stat.RecvCmd(), stat.LossRate(), stat.AvgRecvFlux(), stat.AvgSendFlux()};
}

QByteArray LossReport::Encode() const {
  CByteStream body;
  (void)body.WriteU16(statCmd, true);
  (void)body.WriteU8(lossRate);
  (void)body.WriteU32(avgRecvFlux, true);
  (void)body.WriteU32(avgSendFlux, true);
  // QByteArray copies the bytes, so the result outlives body.
  return QByteArray(reinterpret_cast<const char*>(body.WrittenData()), int(body.WrittenLength()));
}

bool LossReport::Decode(const QByteArray& body, LossReport& report) {
  // Longer input passes and its tail is ignored. After a failed read, report may be partly filled,
  // so use it only on true.
  if (body.size() < kSize) return false;
  CByteStream in;
  return in.SetData(body.constData(), DWORD(body.size()), true) && in.ReadU16(&report.statCmd, true) &&
         in.ReadU8(&report.lossRate) && in.ReadU32(&report.avgRecvFlux, true) && in.ReadU32(&report.avgSendFlux, true);
}
