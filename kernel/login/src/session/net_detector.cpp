/*
 * Picks the session server that answers fastest and sorts the server list around such a choice.
 * Detect starts a thread that connects to each server in turn, times five echoes and scores them;
 * the result is posted to the main thread, where the callback runs. Thread and owner share one
 * Shared block, whose `alive` flag decides whether the result is still wanted. Cancel, Detect and
 * the delivery belong on the main thread, as m_running and `done` have no lock.
 */
#include "net_detector.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "network/net_helper.h"
#include "port/post_to_main.h"
#include "port/tcp_probe.h"
#include "session_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// A client-server header without body: command 1, sub-command 1, sequence 10.
constexpr BYTE kEchoPacket[30] = {0x5A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x01, 0x00,
                                  0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x56};

using Clock = std::chrono::steady_clock;

DWORD MicrosecondsSince(Clock::time_point start) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  // Capped one below kProbeFailed, so that a very slow success is never taken for a failure.
  return DWORD(std::min<long long>(us, kProbeFailed - 1));
}

DWORD EchoTime(port::TcpProbe& connection, int timeoutMs) {
  if (!connection.Connected()) return kProbeFailed;
  const auto start = Clock::now();
  // Only the arrival of an answer is timed; its bytes are not looked at.
  if (!connection.Send(kEchoPacket, sizeof kEchoPacket) || !connection.ReceiveSome(timeoutMs)) return kProbeFailed;
  return MicrosecondsSince(start);
}

void LogProbe(const char16_t* format, const SessionServerRecord& s, DWORD time) {
  SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", format, SessionLog::Arg(s.address), int(s.port),
                    int(s.netType), time);
}

}  // namespace

// An element that cannot be fetched is skipped, but one with unreadable fields is kept: address
// and port become 0, and a net type other than 1 or 2 becomes 1.
std::vector<SessionServerRecord> ReadServerRecords(IBaseArray* servers) {
  std::vector<SessionServerRecord> records;
  UINT count = 0;
  if (!servers || FAILED(servers->GetCount(&count))) return records;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (FAILED(servers->GetData(i, element.Put())) || !element) continue;
    SessionServerRecord r;
    if (FAILED(element->GetDword(u"SERVER_IP", &r.ip))) r.ip = 0;
    if (FAILED(element->GetWord(u"SERVER_PORT", &r.port))) r.port = 0;
    if (FAILED(element->GetByte(u"SERVER_NETTYPE", &r.netType)) || (r.netType != 1 && r.netType != 2)) r.netType = 1;
    r.address = UtilNetWorkHelper::IPToString(r.ip);
    records.push_back(r);
  }
  return records;
}

// Puts the best server first, then those of the same net type, then the rest. Inserting at the
// front reverses the same-type servers: with type 1 and best B, the list A(1), B(1), C(2), D(1)
// becomes B, D, A, C. A best server that is not in the list is not added, and one listed twice
// appears once.
std::vector<SessionServerRecord> OrderSessionServers(BYTE netType, DWORD bestIp, WORD bestPort,
                                                     const std::vector<SessionServerRecord>& records) {
  std::vector<SessionServerRecord> ordered;
  std::optional<SessionServerRecord> best;
  for (const SessionServerRecord& r : records) {
    if (r.netType == netType && r.ip == bestIp && r.port == bestPort)
      best = r;
    else if (r.netType == netType)
      ordered.insert(ordered.begin(), r);
    else
      ordered.push_back(r);
  }
  if (best) ordered.insert(ordered.begin(), *best);
  return ordered;
}

QString NetTypeName(BYTE netType) {
  if (netType == 1) return u"电信"_s;
  if (netType == 2) return u"网通"_s;
  return u"其他"_s;
}

// Averages the six times without the lowest and the highest, which leaves four, hence the shift by
// 2. A connect time of 900 and echoes of 100, 200, 300, 400 and 500 sum to 2400; less 100 and 900
// that is 1400, and the score is 350. A single failed echo is the highest value and so drops out.
DWORD ProbeScore(DWORD connectTime, const DWORD echoTimes[5]) {
  DWORD sum = connectTime;
  DWORD max = connectTime;
  DWORD min = connectTime;
  for (int i = 0; i < 5; ++i) {
    sum += echoTimes[i];
    max = std::max(max, echoTimes[i]);
    min = std::min(min, echoTimes[i]);
  }
  return (sum - min - max) >> 2;
}

// What the probing thread and the owner share; the owner clears `alive` to drop the result.
struct CNetDetector::Shared {
  std::atomic<bool> alive{true};
  Done done;
  // Written by the probing thread before it posts the delivery, and read only in that delivery.
  NetDetectResult result;
};

namespace {

NetDetectResult Probe(const std::vector<SessionServerRecord>& servers, CNetDetector::Limits limits,
                      const std::atomic<bool>& alive) {
  SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", u"%s", u"---[开始网络检测\n");
  DWORD bestScore = kProbeFailed;
  std::size_t bestIndex = 0;
  // `alive` is looked at between servers only, so a cancelled run still finishes the server it is
  // on.
  for (std::size_t i = 0; i < servers.size() && alive; ++i) {
    const SessionServerRecord& s = servers[i];
    SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", u"检测网络 ip=%s,port=%d,NetType=%d\n",
                      SessionLog::Arg(s.address), int(s.port), int(s.netType));
    // The clock starts before the probe object is built, because its constructor makes the
    // connection.
    const auto start = Clock::now();
    port::TcpProbe connection(s.ip, s.port, limits.connectTimeoutMs);
    const DWORD connectTime = connection.Connected() ? MicrosecondsSince(start) : kProbeFailed;
    LogProbe(u"检测网络 ip=%s,port=%d,NetType=%d,connect time = %u us\n", s, connectTime);
    DWORD echoes[5];
    // Without a connection EchoTime fails at once, so a dead server costs the connect time-out but
    // not five echo time-outs.
    for (DWORD& echo : echoes) {
      echo = EchoTime(connection, limits.echoTimeoutMs);
      LogProbe(u"检测网络 ip=%s,port=%d,NetType=%d,ping time = %u us\n", s, echo);
    }
    const DWORD score = ProbeScore(connectTime, echoes);
    // On equal scores the earlier server stays. If none scores below kProbeFailed, index 0 is the
    // answer.
    if (score < bestScore) {
      bestScore = score;
      bestIndex = i;
    }
  }
  NetDetectResult result;
  // An empty list has no index 0 to read; the result then keeps its default values.
  if (!servers.empty()) {
    const SessionServerRecord& best = servers[bestIndex];
    result = {best.ip, best.port, best.netType};
  }
  SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", u"[网络检测结果: %s(%d)]\n",
                    SessionLog::Arg(NetTypeName(result.netType)), int(result.netType));
  SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", u"%s", u"---结束网络检测]\n");
  return result;
}

}  // namespace

CNetDetector::CNetDetector() : CNetDetector(Limits{}) {}
CNetDetector::CNetDetector(Limits limits) : m_limits(limits) {}
CNetDetector::~CNetDetector() { Cancel(); }

// m_running stays set after a delivery, so `alive` has to be asked too; the delivery clears it.
bool CNetDetector::IsRunning() const { return m_running && m_running->alive; }

// Does not wait for the thread, which keeps its own reference to the shared block and ends by
// itself.
void CNetDetector::Cancel() {
  if (m_running) {
    m_running->alive = false;
    // Released here on the main thread: the probing thread may hold the last reference.
    m_running->done = nullptr;
  }
  m_running.reset();
}

// Returns false, and never calls `done`, when a run is still going or the thread cannot be
// started.
bool CNetDetector::Detect(std::vector<SessionServerRecord> servers, Done done) {
  if (IsRunning()) return false;
  auto shared = std::make_shared<Shared>();
  shared->done = std::move(done);
  m_running = shared;
  const Limits limits = m_limits;
  // The owner's pointer lives only in the result's delivery, which checks `alive` on the
  // main thread before it reaches the owner.
  try {
    std::thread([shared, limits, servers = std::move(servers)] {
      shared->result = Probe(servers, limits, shared->alive);
      (void)port::PostToMain(std::weak_ptr<Shared>(shared), [](Shared& s) {
        // The exchange lets the result through once and marks the run as finished before the
        // callback, which may therefore start the next Detect.
        if (!s.alive.exchange(false)) return;
        // Moved to a local so that the callback stays whole while it runs, even if it destroys the
        // detector and Cancel clears the shared copy.
        const Done done = std::move(s.done);
        s.done = nullptr;
        if (done) done(s.result);
      });
    }).detach();
  } catch (const std::system_error&) {
    // No thread exists to finish this run, so it is dropped here; otherwise IsRunning would stay
    // true and block later calls.
    m_running.reset();
    return false;
  }
  return true;
}
