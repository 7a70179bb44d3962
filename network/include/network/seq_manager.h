// Sequence numbers of outgoing packets and recognition of packets received twice.
// CCsSeqManager serves client-server traffic (per command, 30-second window);
// CCcSeqManager serves client-to-client traffic (per peer Uin and command, 60-second window).
#pragma once

#include <array>
#include <compare>
#include <map>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace seqdetail {

// Keys seen within the last N seconds, kept in N one-second buckets. Expiry happens only when
// a key is checked, so no timer is needed.
template <typename Key, unsigned N>
class ReceivedWindow {
 public:
  // True when `key` was recorded within the window; otherwise records it at `now` (ms tick).
  bool SeenOrRecord(const Key& key, DWORD now) {
    DWORD second = (now - m_windowBase) / 1000;  // unsigned: a tick wrap is harmless
    if (second >= N) {
      const DWORD expired = second - (N - 1);
      for (DWORD i = 0; i < expired && i < N; ++i) {
        auto& bucket = m_buckets[(m_oldest + i) % N];
        for (const Key& old : bucket) m_received.erase(old);
        bucket.clear();
      }
      m_oldest = unsigned((m_oldest + expired) % N);
      m_windowBase = now - (N - 1) * 1000;
      second = N - 1;
    }
    if (m_received.contains(key)) return true;
    m_buckets[(m_oldest + second) % N].push_back(key);
    m_received[key] = now;
    return false;
  }

  std::size_t size() const { return m_received.size(); }
  void clear() {
    m_received.clear();
    for (auto& bucket : m_buckets) bucket.clear();
  }

 private:
  std::map<Key, DWORD> m_received;
  std::array<std::vector<Key>, N> m_buckets;
  DWORD m_windowBase = 0;
  unsigned m_oldest = 0;
};

}  // namespace seqdetail

class ZV_API CCcSeqManager {
 public:
  struct SendKey {
    DWORD uin;
    WORD cmd;
    auto operator<=>(const SendKey&) const = default;
  };
  struct RecvKey {
    DWORD uin;
    WORD cmd;
    WORD seq;
    auto operator<=>(const RecvKey&) const = default;
  };
  static constexpr unsigned kWindowSeconds = 60;

  // The sequence of the next packet of `cmd` to `uin`: random at first, then one more each time.
  WORD GetNextSendSeq(DWORD uin, WORD cmd);
  // 1 when (uin, cmd, seq) was received within the window, otherwise records it and returns 0.
  int IsCmdSeqRecved(DWORD uin, WORD cmd, WORD seq);
  // The same with an explicit tick count.
  int IsCmdSeqRecvedAt(DWORD uin, WORD cmd, WORD seq, DWORD now);

 private:
  std::map<SendKey, WORD> m_sent;
  seqdetail::ReceivedWindow<RecvKey, kWindowSeconds> m_received;
};

class ZV_API CCsSeqManager {
 public:
  struct RecvKey {
    WORD cmd;
    WORD subCmd;
    WORD seq;
    DWORD sender = 0;
    auto operator<=>(const RecvKey&) const = default;
  };
  static constexpr unsigned kWindowSeconds = 30;

  CCsSeqManager() = default;
  CCsSeqManager(const CCsSeqManager&) = delete;
  CCsSeqManager& operator=(const CCsSeqManager&) = delete;
  virtual ~CCsSeqManager();

  // The sequence of the next request of `cmd`; the sub command plays no part.
  WORD GetNextSendSeq(WORD cmd);
  int IsCmdSeqRecved(WORD cmd, WORD subCmd, WORD seq);
  // Same as the three-argument form with sub command 0.
  int IsCmdSeqRecved(WORD cmd, WORD seq);
  // A packet of `sender`: a server that numbers its pushes by their sender's own count may
  // give two senders' pushes the same number, and only one sender's repeat is a repeat.
  ZV_LOCAL int IsCmdSeqRecvedFrom(DWORD sender, WORD cmd, WORD subCmd, WORD seq);
  int IsCmdSeqRecvedAt(WORD cmd, WORD subCmd, WORD seq, DWORD now, DWORD sender = 0);
  // Forgets every packet received: a new connection's numbers may start again.
  void ForgetReceived() { m_received.clear(); }

 private:
  std::map<WORD, WORD> m_sent;
  seqdetail::ReceivedWindow<RecvKey, kWindowSeconds> m_received;
};
