// The service's relay server passes on every relay request of a room to the other member, whole
// and in order, also to a member that reads slower than the other sends: what its connection
// does not take at once waits for it (a peer's file goes through a room this way, and a piece
// left out would stop the file for good).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

#include <QByteArray>
#include <QTcpSocket>

#include "network/cs_packet_header.h"
#include "testing/event_loop.h"
#include "testing/net/fake_cs_server.h"
#include "testing/net/fake_relay_server.h"

using namespace Qt::StringLiterals;

namespace platform_service {
namespace {

using testing_net::FakeCsServer;
using testing_net::FakeRelayServer;

constexpr WORD kRoomCommand = 22;
constexpr WORD kApplyRoom = 4;
constexpr WORD kOpenRoom = 6;
constexpr WORD kRelay = 8;
constexpr WORD kRelayed = 13;
constexpr WORD kRelayContent = 8210;
constexpr DWORD kApplicant = 10001;
constexpr DWORD kOpener = 10002;

QByteArray bigEndian(DWORD value, int bytes) {
  QByteArray out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
  return out;
}

QByteArray roomPacket(WORD subCommand, DWORD from, const QByteArray& body) {
  CsPacket::Header header;
  header.cmd = kRoomCommand;
  header.subCmd = subCommand;
  header.fromUin = from;
  return FakeCsServer::buildPacket(header, body, {});
}

// The content of the relay request numbered `n`: every byte depends on the number and offset.
QByteArray content(int n) {
  QByteArray bytes(2000, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((n * 7 + i) & 0xFF);
  return bytes;
}

// An empty session key, then the room.
QByteArray inRoom(DWORD room) { return QByteArray(1, '\0') + bigEndian(room, 4); }

// The opener's end: a socket with a small receive buffer that the test reads only when told.
class SlowReader {
 public:
  SlowReader() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int small = 4096;
    (void)::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  ~SlowReader() { ::close(m_fd); }
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;

  // The kernel completes the connection without the server's loop.
  [[nodiscard]] bool connectTo(WORD port) {
    const sockaddr_in address{
        .sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  [[nodiscard]] bool write(const QByteArray& bytes) {
    return ::send(m_fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
  }
  // Reads what waits and hands each whole packet to `take`.
  template <typename Take>
  void readPackets(Take take) {
    char chunk[65536];
    for (ssize_t got; (got = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) m_pending.append(chunk, got);
    while (m_pending.size() >= qsizetype(CsPacket::kHeaderSize)) {
      const auto* bytes = reinterpret_cast<const BYTE*>(m_pending.constData());
      const auto length = qsizetype(CsPacket::ReadDwordBE(bytes + CsPacket::kLengthOffset));
      if (m_pending.size() < length) return;
      CsPacket::Header header;
      (void)CsPacket::ReadHeader(bytes, std::size_t(length), header);
      take(header, m_pending.mid(qsizetype(CsPacket::kHeaderSize), length - qsizetype(CsPacket::kOverhead)));
      m_pending.remove(0, length);
    }
  }

 private:
  int m_fd;
  QByteArray m_pending;
};

TEST(RelayServerTest, AMemberThatReadsSlowerThanTheOtherSendsGetsEveryRelayedPacketWholeAndInOrder) {
  FakeRelayServer relay;
  ASSERT_TRUE(relay.listen());
  QTcpSocket applicant;
  applicant.connectToHost(u"127.0.0.1"_s, relay.port());
  applicant.write(roomPacket(kApplyRoom, kApplicant, QByteArray(1, '\0')));
  ASSERT_TRUE(testing_support::runUntil([&] { return relay.applies() == 1; }));
  SlowReader opener;
  ASSERT_TRUE(opener.connectTo(relay.port()));
  ASSERT_TRUE(opener.write(roomPacket(kOpenRoom, kOpener, inRoom(FakeRelayServer::kFirstRoom))));
  ASSERT_TRUE(testing_support::runUntil([&] { return relay.opens() == 1; }));

  // More than the connection to the opener holds (the system lets a socket's send buffer
  // grow to 4 MB), while the opener reads nothing.
  constexpr int kPackets = 4000;
  for (int n = 0; n < kPackets; ++n)
    applicant.write(roomPacket(kRelay, kApplicant,
                               inRoom(FakeRelayServer::kFirstRoom) + bigEndian(kRelayContent, 2) +
                                   bigEndian(DWORD(content(n).size()), 2) + content(n)));
  ASSERT_TRUE(testing_support::runUntil([&] { return relay.relayed() == kPackets; }, 60000))
      << "passed on: " << relay.relayed();

  int received = 0;
  int intact = 0;
  testing_support::runUntil(
      [&] {
        opener.readPackets([&](const CsPacket::Header& header, const QByteArray& body) {
          if (header.cmd != kRoomCommand || header.subCmd != kRelayed) return;
          const QByteArray expected = bigEndian(FakeRelayServer::kFirstRoom, 4) + bigEndian(kRelayContent, 2) +
                                      bigEndian(DWORD(content(received).size()), 2) + content(received);
          intact += body == expected ? 1 : 0;
          ++received;
        });
        return received >= kPackets;
      },
      60000);
  EXPECT_EQ(received, kPackets);
  EXPECT_EQ(intact, kPackets);
}

}  // namespace
}  // namespace platform_service
