// The firewall's rewrite of the peer connection set-up bodies: every listen address of a
// handshake request, reply or connector notice gets the closed port, and nothing else changes.
#include <gtest/gtest.h>

#include "direct_blocker.h"

namespace platform_service {
namespace {

constexpr WORD kClosed = 0xBEEF;

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray counted(const QByteArray& bytes) {
  return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xFF) + bytes;
}

// One connector's context: tag 1, length, sequence, kind, listen info (address, port).
QByteArray context(const char* kind, const char* listenInfo) {
  const QByteArray info = hex(listenInfo);
  const QByteArray value = hex("0002") + hex(kind) + counted(info);
  return QByteArray(1, '\1') + counted(value);
}

// The protocol extension as extension record 2: 20 bytes before the records (kind, 1-byte
// length, context).
QByteArray extensions(const QList<QPair<const char*, QByteArray>>& connectors) {
  QByteArray extension(20, '\0');
  for (const auto& [kind, value] : connectors) extension += hex(kind) + char(value.size()) + value;
  return hex("07") + counted(hex("55")) + hex("02") + counted(extension);
}

// The fields before the context data. Both kinds: application identifier (2 bytes), version,
// network protocol, session; then the handshake's temporary key (1 or 2 count bytes) and its
// WAN address and port, LAN address and port, channel restriction, network type, sub-command;
// the notice's empty key and its sub-command.
constexpr char kHead[] = "0002abcd0001000000000009";
constexpr char kHandshakeTail[] = "7f00000111117f00000122220000000001";

// A handshake body: its head, the context data and an empty reserve.
QByteArray handshake(int keyCount, const QByteArray& contextData) {
  const QByteArray key = keyCount == 1 ? hex("02aaaa") : hex("0002aaaa");
  return hex(kHead) + key + hex(kHandshakeTail) + counted(contextData) + hex("0000");
}

// A connector notice carrying one connector's context.
QByteArray notice(const QByteArray& context) { return hex(kHead) + hex("00000001") + counted(context) + hex("0000"); }

TEST(DirectBlockerTest, ListenAddressesGetTheClosedPortAndNothingElseChanges) {
  const QByteArray lanTcp = context("0004", "7f0000011f90");
  const QByteArray lanTcpClosed = context("0004", "7f000001beef");
  const QByteArray lanUdp = context("0001", "7f000001abcd0102");
  const QByteArray lanUdpClosed = context("0001", "7f000001beef0102");
  const QByteArray relay = context("01f4", "");  // a relay connector has no listen info
  struct Case {
    const char* name;
    WORD subCommand;
    QByteArray body;
    QByteArray passed;
  };
  const Case cases[] = {
      {"request", 1, handshake(1, extensions({{"0004", lanTcp}, {"0001", lanUdp}, {"01f4", relay}})),
       handshake(1, extensions({{"0004", lanTcpClosed}, {"0001", lanUdpClosed}, {"01f4", relay}}))},
      {"reply", 2, handshake(2, extensions({{"0004", lanTcp}})), handshake(2, extensions({{"0004", lanTcpClosed}}))},
      {"notice", 10, notice(lanTcp), notice(lanTcpClosed)},
      {"cancel", 3, handshake(1, extensions({{"0004", lanTcp}})), handshake(1, extensions({{"0004", lanTcp}}))},
      // A body cut inside its context data passes as it came.
      {"cut", 1, handshake(1, extensions({{"0004", lanTcp}})).chopped(6),
       handshake(1, extensions({{"0004", lanTcp}})).chopped(6)},
      {"short listen info", 10, notice(context("0004", "7f00")), notice(context("0004", "7f00"))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithListenPort(c.subCommand, c.body, kClosed).toHex().toStdString(), c.passed.toHex().toStdString())
        << c.name;
}

TEST(DirectBlockerTest, PassesBodiesUnchangedUntilBlocking) {
  DirectBlocker firewall;
  ASSERT_TRUE(firewall.open());
  ASSERT_NE(firewall.closedPort(), 0);
  const QByteArray body = notice(context("0004", "7f0000011f90"));
  EXPECT_EQ(firewall.passOn(10, body), body);
  firewall.setBlocking(true);
  EXPECT_NE(firewall.passOn(10, body), body);
}

}  // namespace
}  // namespace platform_service
