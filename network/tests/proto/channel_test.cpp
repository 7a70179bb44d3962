// Channels on their own, against the fake server on 127.0.0.1.
#include <gtest/gtest.h>

#include "interfaces/channel.h"
#include "net_core.h"
#include "network/net_helper.h"
#include "recording_sinks.h"
#include "testing/event_loop.h"
#include "testing/net/fake_cs_server.h"

using namespace proto_test;
using namespace Qt::StringLiterals;
using testing_net::CsRequest;
using testing_net::FakeCsServer;
using testing_support::runUntil;

namespace {

ComPtr<IBaseData> tcpOptions() {
  const auto options = MakeData();
  options->SetInt(u"nPKLenDataType", 6);
  options->SetInt(u"nPKLenPos", 3);
  options->SetBool(u"bPKLenNetOrder", TRUE);
  return options;
}

QByteArray packetOfSize(int size, WORD seq = 1) {
  CsPacket::Header h;
  h.cmd = 1;
  h.seq = seq;
  return FakeCsServer::buildPacket(h, QByteArray(size - 30, 'p'), {});
}

HRESULT sendPacket(IIMChannel* channel, const QByteArray& packet, DWORD* cookie, IBaseData* settings = nullptr,
                   LONG retry = 1) {
  return channel->SendData(LONG(packet.size()), reinterpret_cast<const BYTE*>(packet.constData()), cookie, settings,
                           retry);
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    manager = core.service<IIMConnectionMgr>();
    ASSERT_TRUE(manager);
  }
  ComPtr<IIMChannel> make(LONG kind) {
    ComPtr<IIMChannel> channel;
    EXPECT_EQ(manager->CreateChannel(kind, channel.Put()), S_OK);
    return channel;
  }

  NetCore core;
  ComPtr<IIMConnectionMgr> manager;
};

TEST_F(ChannelTest, TcpChannelLifecycle) {
  FakeCsServer server(FakeCsServer::Transport::Tcp);
  ASSERT_TRUE(server.listen());
  const auto channel = make(kChannelTcp);
  const auto first = RecordingChannelSink::Make();
  const auto second = RecordingChannelSink::Make();
  DWORD cookie = 0;
  const QByteArray small = packetOfSize(40);

  EXPECT_EQ(channel->RemoveSink(first.get()), E_ABORT);  // no connector yet
  EXPECT_EQ(sendPacket(channel.get(), small, &cookie), E_FAIL);
  EXPECT_EQ(channel->SetServerAddr(BStr(u"127.0.0.1"_s).get(), 1), E_NOTIMPL);
  EXPECT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), server.port(), MakeData().get()), E_INVALIDARG);
  EXPECT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), 0, tcpOptions().get()), E_INVALIDARG);

  ASSERT_EQ(channel->AddSink(first.get()), S_OK);
  ASSERT_EQ(channel->AddSink(second.get()), S_OK);
  ASSERT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), server.port(), tcpOptions().get()), S_OK);
  // Accepted while connecting: it waits in the paused sender.
  ASSERT_EQ(sendPacket(channel.get(), small, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  ASSERT_TRUE(runUntil([&] { return !first->connects.empty() && server.requests().size() == 1; }));
  EXPECT_EQ(first->connects, std::vector<LONG>{0});
  EXPECT_EQ(channel->DeletePacket(cookie), S_OK);
  EXPECT_EQ(channel->DeletePacket(cookie), E_INVALIDARG);

  LONG kind = -1;
  BStr address;
  WORD port = 0;
  ASSERT_EQ(channel->GetChannelInfo(&kind, address.Put(), &port), S_OK);
  EXPECT_EQ(kind, kChannelTcp);
  EXPECT_EQ(address.ToQString(), u"127.0.0.1"_s);
  EXPECT_EQ(port, server.port());

  EXPECT_EQ(sendPacket(channel.get(), packetOfSize(0xFFFD, 2), &cookie, nullptr, 0), S_OK);
  EXPECT_EQ(sendPacket(channel.get(), packetOfSize(0xFFFE, 3), &cookie, nullptr, 0), E_FAIL);

  // A packet from the server reaches the sinks with the stored address; the first sink
  // that handles it ends the walk.
  first->setHandled = true;
  server.sendPacket(0, CsPacket::Header{}, "from the server", false);
  ASSERT_TRUE(runUntil([&] { return first->packets.size() == 1; }));
  EXPECT_TRUE(second->packets.empty());
  EXPECT_EQ(first->lastAddress, u"127.0.0.1"_s);
  EXPECT_EQ(first->lastPort, server.port());

  // Losing the connection times out what is queued before the sinks hear of the close.
  ASSERT_EQ(sendPacket(channel.get(), small, &cookie), S_OK);
  server.dropConnections();
  ASSERT_TRUE(runUntil([&] { return !second->closes.empty(); }));
  EXPECT_EQ(second->closes, std::vector<LONG>{0});
  // On TCP every sink hears a time-out, handled or not.
  EXPECT_EQ(first->timeOuts, std::vector<DWORD>{cookie});
  EXPECT_EQ(second->timeOuts, std::vector<DWORD>{cookie});
  EXPECT_EQ(second->closedAfterTimeOuts, 1u);
  EXPECT_EQ(sendPacket(channel.get(), small, &cookie), E_FAIL);
  EXPECT_EQ(channel->RemoveSink(first.get()), S_OK);
}

TEST_F(ChannelTest, TcpConnectFailureIsReported) {
  WORD closedPort = 0;
  {
    FakeCsServer gone(FakeCsServer::Transport::Tcp);
    ASSERT_TRUE(gone.listen());
    closedPort = gone.port();
  }  // nobody listens there now

  const auto channel = make(kChannelTcp);
  const auto sink = RecordingChannelSink::Make();
  channel->AddSink(sink.get());
  ASSERT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), closedPort, tcpOptions().get()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(sendPacket(channel.get(), packetOfSize(30), &cookie), S_OK);
  ASSERT_TRUE(runUntil([&] { return !sink->connects.empty(); }));
  EXPECT_EQ(sink->connects, std::vector<LONG>{1});
  EXPECT_EQ(sink->timeOuts, std::vector<DWORD>{cookie});
  EXPECT_EQ(sendPacket(channel.get(), packetOfSize(30), &cookie), E_FAIL);
}

TEST_F(ChannelTest, TcpConnectRefusedAtOnceAfterANameLookUpIsReported) {
  // "224.1" is no dotted address, so it is looked up; it names a multicast address, which a
  // TCP connect refuses at once.
  const auto channel = make(kChannelTcp);
  const auto sink = RecordingChannelSink::Make();
  channel->AddSink(sink.get());
  ASSERT_EQ(channel->Open(BStr(u"224.1"_s).get(), 8000, tcpOptions().get()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(sendPacket(channel.get(), packetOfSize(30), &cookie), S_OK);
  ASSERT_TRUE(runUntil([&] { return !sink->connects.empty(); }));
  EXPECT_EQ(sink->connects, std::vector<LONG>{1});
  EXPECT_EQ(sink->timeOuts, std::vector<DWORD>{cookie});
}

TEST_F(ChannelTest, UdpChannelLifecycle) {
  FakeCsServer server(FakeCsServer::Transport::Udp);
  ASSERT_TRUE(server.listen());
  const auto channel = make(kChannelUdp);
  const auto first = RecordingChannelSink::Make();
  const auto second = RecordingChannelSink::Make();
  DWORD cookie = 0;
  const QByteArray packet = packetOfSize(36);

  EXPECT_EQ(sendPacket(channel.get(), packet, &cookie), E_ABORT);
  const auto halfRange = MakeData();
  halfRange->SetWord(u"wBindPortFrom", 4000);
  EXPECT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), server.port(), halfRange.get()), E_INVALIDARG);

  channel->AddSink(first.get());
  channel->AddSink(second.get());
  ASSERT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), server.port(), nullptr), S_OK);
  EXPECT_EQ(first->connects, std::vector<LONG>{0});
  EXPECT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), server.port(), nullptr), E_INVALIDARG);
  EXPECT_EQ(sendPacket(channel.get(), packet, nullptr), E_INVALIDARG);

  // One repeat 100 ms later, then the time-out; on UDP the first sink that handles it ends
  // the walk.
  const auto settings = MakeData();
  settings->SetByte(u"cRetryLimit", 1);
  settings->SetDword(u"dwRetryInterval", 0);
  first->setHandled = true;
  ASSERT_EQ(sendPacket(channel.get(), packet, &cookie, settings.get()), S_OK);
  ASSERT_TRUE(runUntil([&] { return !first->timeOuts.empty(); }));
  EXPECT_EQ(first->timeOuts, std::vector<DWORD>{cookie});
  EXPECT_TRUE(second->timeOuts.empty());
  ASSERT_TRUE(runUntil([&] { return server.requests().size() == 2; }));

  // A datagram from another port is not the server's; the next one from the server is.
  server.sendPacketFromElsewhere(0, CsPacket::Header{}, "stranger");
  server.sendPacket(0, CsPacket::Header{}, "datagram", false);
  ASSERT_TRUE(runUntil([&] { return first->packets.size() == 1; }));
  EXPECT_EQ(first->packets[0].mid(29, 8), "datagram");
  EXPECT_TRUE(second->packets.empty());
  EXPECT_EQ(first->lastAddress, u"127.0.0.1"_s);
  EXPECT_EQ(first->lastPort, server.port());

  // A new server address drops what is queued, without reports.
  ASSERT_EQ(sendPacket(channel.get(), packet, &cookie), S_OK);
  ASSERT_EQ(channel->SetServerAddr(BStr(u"127.0.0.1"_s).get(), server.port()), S_OK);
  EXPECT_EQ(channel->DeletePacket(cookie), E_INVALIDARG);
  ASSERT_EQ(channel->TimeOutAllPackets(), S_OK);
  EXPECT_EQ(first->timeOuts.size(), 1u);
}

// The address the server connection leaves from is the machine's default local address: a
// listening peer connector publishes it where the machine has no other (only loopback up).
TEST_F(ChannelTest, AnOpenedChannelKeepsTheAddressItsServerConnectionLeavesFrom) {
  const struct {
    LONG kind;
    FakeCsServer::Transport transport;
  } cases[] = {{kChannelTcp, FakeCsServer::Transport::Tcp}, {kChannelUdp, FakeCsServer::Transport::Udp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    UtilNetWorkHelper::SetDefaultLocalIP({});
    FakeCsServer server(c.transport);
    ASSERT_TRUE(server.listen());
    const auto channel = make(c.kind);
    const auto sink = RecordingChannelSink::Make();
    ASSERT_EQ(channel->AddSink(sink.get()), S_OK);
    ASSERT_EQ(channel->Open(BStr(u"127.0.0.1"_s).get(), server.port(), tcpOptions().get()), S_OK);
    ASSERT_TRUE(runUntil([&] { return !sink->connects.empty(); }));
    EXPECT_EQ(sink->connects, std::vector<LONG>{0});
    EXPECT_EQ(UtilNetWorkHelper::GetDefaultLocalIP(), u"127.0.0.1"_s);
  }
  UtilNetWorkHelper::SetDefaultLocalIP({});
}

}  // namespace
