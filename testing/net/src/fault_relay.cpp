#include "testing/net/fault_relay.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include "loopback_tcp.h"
#include "network/cs_packet_header.h"

namespace testing_net {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

class FaultRelay::Impl {
 public:
  // One end of a relayed connection and the data on its way to it.
  struct End {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    struct Piece {
      Clock::time_point due;
      QByteArray bytes;
    };
    std::deque<Piece> waiting;
    bool peerClosed = false;  // nothing more comes for it: it is closed once `waiting` is out
  };
  struct Link {
    End client;
    End server;
    DWORD uin = 0;
    QByteArray clientHead;  // the client's bytes until its Uin is known
    bool silent = false;    // black-holed
  };

  explicit Impl(WORD target) : target(target) {
    flushTimer.setSingleShot(true);
    QObject::connect(&flushTimer, &QTimer::timeout, [this] { flush(); });
  }
  ~Impl() {
    for (auto& link : links) {
      closeEnd(link->client);
      closeEnd(link->server);
    }
  }

  bool listen() {
    return acceptor.listen([this](int client) { join(client); });
  }

  // Joins a new connection of a client to one of its own to the target.
  void join(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = LoopbackAddress(target);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      if (server >= 0) ::close(server);
      ::close(client);
      return;
    }
    (void)::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
    Link* link = links.emplace_back(std::make_unique<Link>()).get();
    link->client.fd = client;
    link->server.fd = server;
    watch(*link, link->client, link->server, true);
    watch(*link, link->server, link->client, false);
  }

  // Reads what comes at `from` for `to`.
  void watch(Link& link, End& from, End& to, bool fromClient) {
    from.notifier = std::make_unique<QSocketNotifier>(from.fd, QSocketNotifier::Read);
    QObject::connect(from.notifier.get(), &QSocketNotifier::activated, [this, &link, &from, &to, fromClient] {
      char data[65536];
      const ssize_t got = ::recv(from.fd, data, sizeof data, 0);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (got <= 0) {
        closeEnd(from);
        if (!link.silent) {
          to.peerClosed = true;
          flush();
        }
        return;
      }
      if (link.silent) return;
      const QByteArray bytes(data, qsizetype(got));
      if (fromClient && link.uin == 0) learnUin(link, bytes);
      to.waiting.push_back({Clock::now() + delay, bytes});
      flush();
    });
  }

  // The first sender Uin in the client's packets names the user.
  static void learnUin(Link& link, const QByteArray& bytes) {
    link.clientHead += bytes;
    while (link.clientHead.size() >= qsizetype(CsPacket::kFromUinOffset) + 4) {
      const auto* p = reinterpret_cast<const BYTE*>(link.clientHead.constData());
      const DWORD length = CsPacket::ReadDwordBE(p + CsPacket::kLengthOffset);
      if (length < CsPacket::kOverhead) {  // not this protocol: nobody's
        link.clientHead.clear();
        return;
      }
      if (const DWORD uin = CsPacket::ReadDwordBE(p + CsPacket::kFromUinOffset); uin != 0) {
        link.uin = uin;
        link.clientHead.clear();
        return;
      }
      if (link.clientHead.size() < qsizetype(length)) return;
      link.clientHead.remove(0, qsizetype(length));
    }
  }

  // Passes on what is due, in order, and closes the ends whose peer has gone once their data
  // is out; then waits for the next piece due.
  void flush() {
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> next;
    for (auto& link : links) {
      for (End* end : {&link->client, &link->server}) {
        while (!end->waiting.empty() && end->waiting.front().due <= now) {
          if (end->fd >= 0 && !WriteAll(end->fd, end->waiting.front().bytes)) end->waiting.clear();
          if (!end->waiting.empty()) end->waiting.pop_front();
        }
        if (!end->waiting.empty()) {
          if (!next || end->waiting.front().due < *next) next = end->waiting.front().due;
        } else if (end->peerClosed) {
          closeEnd(*end);
        }
      }
    }
    if (next) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
      flushTimer.start(std::max(wait, std::chrono::milliseconds(1)));
    }
  }

  int breakLinks(DWORD uin, bool reset) {
    int broken = 0;
    for (auto& link : links) {
      if (link->uin != uin || link->silent || (link->client.fd < 0 && link->server.fd < 0)) continue;
      ++broken;
      link->client.waiting.clear();
      link->server.waiting.clear();
      if (!reset) {
        link->silent = true;
        continue;
      }
      for (End* end : {&link->client, &link->server}) {
        if (end->fd < 0) continue;
        const linger abort{1, 0};  // closing sends a reset
        (void)::setsockopt(end->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        closeEnd(*end);
      }
    }
    return broken;
  }

  static void closeEnd(End& end) {
    // The notifier may be the one whose signal is running.
    if (end.notifier) {
      end.notifier->setEnabled(false);
      end.notifier.release()->deleteLater();
    }
    if (end.fd >= 0) ::close(end.fd);
    end.fd = -1;
    end.waiting.clear();
  }

  WORD target;
  LoopbackAcceptor acceptor;
  std::vector<std::unique_ptr<Link>> links;
  std::chrono::milliseconds delay{0};
  QTimer flushTimer;
};

FaultRelay::FaultRelay(WORD targetPort) : m_impl(std::make_unique<Impl>(targetPort)) {}
FaultRelay::~FaultRelay() = default;
bool FaultRelay::listen() { return m_impl->listen(); }
WORD FaultRelay::port() const { return m_impl->acceptor.port(); }
int FaultRelay::reset(DWORD uin) { return m_impl->breakLinks(uin, true); }
int FaultRelay::blackHole(DWORD uin) { return m_impl->breakLinks(uin, false); }
void FaultRelay::setDelay(std::chrono::milliseconds delay) { m_impl->delay = delay; }

}  // namespace testing_net
