/*
 * Answers small UDP pings with the address and port they came from, or with a reply spoiled in one
 * chosen way. The event loop calls `onReadable` for waiting datagrams; each non-empty one is
 * stored first and answered only if it has the expected start and length. `listen` sets up the
 * socket and must succeed before any ping arrives.
 */
#include "testing/net/fake_ping_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace testing_net {

class FakePingServer::Impl {
 public:
  ~Impl() {
    // The notifier must stop watching the descriptor before it is closed.
    notifier.reset();
    if (fd >= 0) ::close(fd);
  }

  void onReadable() {
    char data[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // Reads one datagram; if more are waiting, the notifier fires again.
    const ssize_t length = ::recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length <= 0) return;
    const QByteArray request(data, int(length));
    received.push_back(request);
    // Seven bytes are needed because bytes 5 and 6 are copied into the reply. Such a ping is
    // already in `received`, answered or not.
    if (answer == Answer::kSilence || request.size() < 7 || BYTE(request[0]) != 0x5A) return;
    QByteArray reply;
    // The full reply is 16 bytes: start mark, 2 echoed, a zero, the command, 2 echoed, 2 zeros, 4
    // of address, 2 of port and the end mark. The short answer loses the end mark and has 15.
    reply.append(char(0x5A)).append(request.mid(1, 2));
    reply.append(char(0)).append(char(answer == Answer::kBadCommand ? 50 : 49));
    reply.append(request.mid(5, 2)).append(2, '\0');
    // Address and port are copied in network byte order, so port 8000 goes out as 1F 40.
    reply.append(reinterpret_cast<const char*>(&from.sin_addr.s_addr), 4);
    reply.append(reinterpret_cast<const char*>(&from.sin_port), 2);
    reply.append(char(answer == Answer::kNoEndMark ? 0x55 : 0x56));
    if (answer == Answer::kShort) reply.chop(1);
    (void)::sendto(fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<const sockaddr*>(&from),
                   fromLength);
  }

  int fd = -1;
  WORD port = 0;
  Answer answer = Answer::kAddress;
  std::vector<QByteArray> received;
  std::unique_ptr<QSocketNotifier> notifier;
};

FakePingServer::FakePingServer() : m_impl(std::make_unique<Impl>()) {}
FakePingServer::~FakePingServer() = default;

bool FakePingServer::listen(const QString& address, WORD port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  socklen_t length = sizeof local;
  // Nothing is stored in `m_impl` until all three calls succeed, so a failed call leaves the
  // server as it was. Text that is not a dotted IPv4 address fails here too.
  if (::inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    ::close(fd);
    return false;
  }
  m_impl->fd = fd;
  m_impl->port = ntohs(local.sin_port);
  m_impl->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(m_impl->notifier.get(), &QSocketNotifier::activated, [impl = m_impl.get()] { impl->onReadable(); });
  return true;
}

WORD FakePingServer::port() const { return m_impl->port; }

void FakePingServer::setAnswer(Answer answer) { m_impl->answer = answer; }

const std::vector<QByteArray>& FakePingServer::received() const { return m_impl->received; }

}  // namespace testing_net
