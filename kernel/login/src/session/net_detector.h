// Network detection: times a TCP connect and five echo packets to every session server of a
// command-1 reply and picks the one with the best trimmed mean; and the ordering of the
// session servers that command 2 then tries.
//
// The probes run on a thread of their own with bounded, non-blocking connects and waits; the
// result comes back on the main thread, so the client never freezes on unreachable servers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;

// One session server of a command-1 reply.
struct SessionServerRecord {
  QString address;  // dotted text
  WORD port = 0;
  DWORD ip = 0;  // first octet in the lowest byte
  BYTE netType = 1;
};

// Reads the "SERVER_NUM" array; network types other than 1 and 2 become 1.
ZV_TEST_API std::vector<SessionServerRecord> ReadServerRecords(IBaseArray* servers);

// The detected server first, then the other servers of network `netType` in the reverse of
// their order, then the servers of the other network in order. `bestIp` and `bestPort` are 0
// when no detection ran.
ZV_TEST_API std::vector<SessionServerRecord> OrderSessionServers(BYTE netType, DWORD bestIp, WORD bestPort,
                                                                 const std::vector<SessionServerRecord>& records);

// "电信", "网通" or "其他".
QString NetTypeName(BYTE netType);

struct NetDetectResult {
  DWORD ip = 0;
  WORD port = 0;
  BYTE netType = 0;
};

inline constexpr DWORD kProbeFailed = 0xFFFFFFF;

// The score of one server from its connect time and five echo times (microseconds): the sum
// less the smallest and the largest, divided by four, in 32-bit unsigned arithmetic.
ZV_TEST_API DWORD ProbeScore(DWORD connectTime, const DWORD echoTimes[5]);

class ZV_TEST_API CNetDetector {
 public:
  struct Limits {
    int connectTimeoutMs = 3000;
    int echoTimeoutMs = 2000;
  };
  using Done = std::function<void(const NetDetectResult&)>;

  CNetDetector();
  explicit CNetDetector(Limits limits);
  // Drops a detection still running: its result reaches nobody.
  ~CNetDetector();
  CNetDetector(const CNetDetector&) = delete;
  CNetDetector& operator=(const CNetDetector&) = delete;

  // Starts probing the servers; `done` runs on the main thread with the best server (server
  // 0 when none answered; type 0 for an empty list). False when a detection already runs or
  // the thread cannot start.
  bool Detect(std::vector<SessionServerRecord> servers, Done done);
  // For the next detection.
  void SetLimits(Limits limits) { m_limits = limits; }
  bool IsRunning() const;
  void Cancel();

 private:
  struct Shared;
  Limits m_limits;
  std::shared_ptr<Shared> m_running;
};
