// "buf02_LONGCNN_PROTOCOL_EXT" byte for byte, both ways.
#include <gtest/gtest.h>

#include "connection/protocol_extension.h"

namespace {

using peerway::BuildProtocolExtension;
using peerway::ConnectorInfoMap;
using peerway::PeerExtension;
using peerway::ReadProtocolExtension;

CBuffer Bytes(const QByteArray& bytes) { return CBuffer(bytes.constData(), DWORD(bytes.size())); }

// The starting state is taken by value and the changed copy is returned, so a test can pass in an
// older peer and compare what a reading keeps with what it clears.
PeerExtension Read(const QByteArray& bytes, PeerExtension peer = {}) {
  ReadProtocolExtension(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()), peer);
  return peer;
}

// The marker keeps a kind that is absent apart from one held with no bytes; the latter would give
// an empty array.
QByteArray Held(const PeerExtension& peer, WORD kind) {
  const auto found = peer.connectors.find(kind);
  return found == peer.connectors.end() ? QByteArray("<none>") : found->second.ToByteArray();
}

TEST(ProtocolExtension, CarriesRecordsOfOneTo254BytesInRisingKind) {
  ConnectorInfoMap own;
  own[0x0103] = Bytes("abc");
  own[1] = Bytes("x");
  // 254 bytes is the longest record that is carried: kind 5 with 255 bytes and the empty kind 7
  // are both missing from the expected bytes.
  own[5] = Bytes(QByteArray(255, 'L'));
  own[6] = Bytes(QByteArray(254, 'M'));
  own[7] = CBuffer();
  const QByteArray built = BuildProtocolExtension(0x01020304, own);
  QByteArray expected(12, '\0');
  // The number stands low byte first at offset 12 and records begin at offset 20. A record's kind
  // is high byte first, then one length byte: 0x0103 with "abc" gives 01 03 03. It comes last
  // although it was inserted first.
  expected += QByteArray::fromHex("04030201 00000000");
  expected += QByteArray::fromHex("000101") + "x";
  expected += QByteArray::fromHex("0006FE") + QByteArray(254, 'M');
  expected += QByteArray::fromHex("010303") + "abc";
  EXPECT_EQ(built.toHex(), expected.toHex());
}

TEST(ProtocolExtension, ShortExtensionsArePaddedTo28Bytes) {
  EXPECT_EQ(BuildProtocolExtension(0, {}), QByteArray(28, '\0'));
  ConnectorInfoMap own;
  own[2] = Bytes("ab");
  QByteArray expected(20, '\0');
  // 20 bytes of header, 3 of kind and length and 2 of data make 25, so three zero bytes fill it up
  // to 28.
  expected += QByteArray::fromHex("000202") + "ab" + QByteArray(3, '\0');
  EXPECT_EQ(BuildProtocolExtension(0, own).toHex(), expected.toHex());
}

TEST(ProtocolExtension, ReadsThePeersRecordsUntilTheDataEndsOrARecordIsCut) {
  QByteArray data(12, '\0');
  data += QByteArray::fromHex("0A000000 FFFFFFFF");
  data += QByteArray::fromHex("000202") + "ab";
  data += QByteArray::fromHex("000900");          // empty: skipped
  data += QByteArray::fromHex("000201") + "z";    // replaces the first kind 2
  // The length says 5 but three bytes are left, so kind 3 does not appear among the two connectors
  // counted below.
  data += QByteArray::fromHex("000305") + "cut";  // cut: the reading ends
  const PeerExtension peer = Read(data);
  EXPECT_EQ(peer.syncServer, 10u);
  EXPECT_EQ(peer.connectors.size(), 2u);
  EXPECT_EQ(Held(peer, 2), "z");
  // The sync-server value stands for connector 256: its 4 bytes as read, then 2 zero bytes.
  EXPECT_EQ(Held(peer, 256).toHex(), "0a0000000000");
}

TEST(ProtocolExtension, ShortOrEmptyDataReadsAsLittleAsItHolds) {
  PeerExtension before;
  before.syncServer = 77;
  before.connectors[4] = Bytes("old");
  // Empty: the connectors go, the sync-server value stays.
  PeerExtension peer = Read({}, before);
  EXPECT_TRUE(peer.connectors.empty());
  EXPECT_EQ(peer.syncServer, 77u);
  // Under 16 bytes: no sync-server value; under 20: no records.
  peer = Read(QByteArray(15, '\x01'), before);
  // The old 77 is replaced by 0 here, unlike with empty data, where it stays.
  EXPECT_EQ(peer.syncServer, 0u);
  EXPECT_TRUE(peer.connectors.empty());
  // 18 bytes: offsets 12 to 15 give 5, and the two left over are too few for records. The single
  // connector is the entry that the sync-server value brings with it.
  peer = Read(QByteArray(12, '\0') + QByteArray::fromHex("05000000 0000"), before);
  EXPECT_EQ(peer.syncServer, 5u);
  EXPECT_EQ(peer.connectors.size(), 1u);
}

}  // namespace
