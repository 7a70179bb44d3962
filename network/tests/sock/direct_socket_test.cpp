// Direct TCP connections, listeners and UDP sockets on 127.0.0.1, events on the main thread.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "interfaces/host_resolver.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "sock_test_support.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace socktest {
namespace {

// A socket of `type` bound to 127.0.0.1:port (0: any port); closed on destruction.
struct BoundSocket {
  int fd = -1;
  UINT port = 0;
  BoundSocket(int type, UINT wanted, bool listening) {
    fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(wanted));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      // A failed bind leaves fd at -1 and port at 0, which is how a test learns that the wanted
      // port was taken.
      fd = -1;
      return;
    }
    if (listening) ::listen(fd, 1);
    // With a wanted port of 0 the system picks one, so the real number has to be read back.
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~BoundSocket() { close(); }
  // Resetting fd lets the destructor call this again without effect after a test has closed the
  // socket early to free its port.
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

class DirectSockets : public ::testing::Test {
 protected:
  // The address list is set through a static call and outlives the fixture object, so TearDown
  // empties it for the tests that follow.
  void SetUp() override { UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s}); }
  void TearDown() override { UtilNetWorkHelper::SetLocalAddresses({}); }

  // A listener on an ephemeral port whose accepted streams report to `acceptedSink`.
  void listen(int combine, int offset = 3, int kind = 6, int networkOrder = 1) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(Network::CreateListenTCP(1, listener.out()), 1);
    listener->AddSink(&listenSink);
    listenSink.attach = &acceptedSink;
    tagListenParam param;
    param.combine = combine;
    param.lengthOffset = offset;
    param.lengthKind = kind;
    param.networkOrder = networkOrder;
    ASSERT_TRUE(listener->Open(param));
    // The sink has been told by the time Open returns, without the event loop running, so a test
    // can use listenSink.port at once.
    ASSERT_EQ(listenSink.listens, 1);
    ASSERT_TRUE(listenSink.listenError.isNull()) << listenSink.listenError.toStdString();
    ASSERT_NE(listenSink.port, 0u);
  }

  // A direct UDP object on a port of the system's choice, reporting to `sink`.
  static bool openUdp(Held<VUDPObject>& udp, UdpSink& sink) {
    // The sink is added before Open because it is told of the opening during that call.
    if (Network::CreateUDP(1, udp.out()) != 1) return false;
    udp->AddSink(&sink);
    return udp->Open({});
  }

  // Waits until the sink is called, whether with a stream or an error, so callers check
  // connectSink themselves. The accepting side is told separately and may still be waiting for its
  // notice when this returns.
  void connect(int combine, UINT port, int offset = 3, int kind = 6) {
    ASSERT_EQ(Network::CreateConnectTCP(1, connector.out()), 1);
    connector->AddSink(&connectSink);
    tagConnectParam param;
    param.host = u"127.0.0.1"_s;
    param.port = port;
    param.combine = combine;
    param.lengthOffset = offset;
    param.lengthKind = kind;
    ASSERT_TRUE(connector->Connect(param));
    ASSERT_TRUE(runUntil([&] { return connectSink.calls > 0; }));
  }

  Held<VListenTCP> listener;
  Held<VConnectTCP> connector;
  ListenSink listenSink;
  StreamSink acceptedSink;
  ConnectSink connectSink;
  StreamSink clientSink;
};

// Builds a packet of `length` bytes that carries its own total length, high byte first, in bytes 3
// to 6, which fits the default offset of 3 in listen and connect. A length of 300 is stored as 00
// 00 01 2C. The length must be at least 7 to have room for the field.
QByteArray framed(int length, char fill) {
  QByteArray p(length, fill);
  p[0] = 0x5A;
  p[3] = char(length >> 24);
  p[4] = char(length >> 16);
  p[5] = char(length >> 8);
  p[6] = char(length);
  return p;
}

TEST_F(DirectSockets, PlainStreamCarriesBytesBothWays) {
  listen(0);
  EXPECT_EQ(listenSink.address, u"127.0.0.1");
  connect(0, listenSink.port);
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  ASSERT_NE(connectSink.stream, nullptr);
  connectSink.stream->AddSink(&clientSink);
  // The client's notice does not mean that the listener has reported its stream yet, and the reply
  // below needs accepted[0].
  ASSERT_TRUE(runUntil([&] { return listenSink.accepted.size() == 1; }));

  const QByteArray hello("hello, server");
  EXPECT_EQ(connectSink.stream->Send(reinterpret_cast<const BYTE*>(hello.constData()), int(hello.size())),
            hello.size());
  // An unframed stream may deliver the bytes in several pieces, so the collected data is compared
  // and not the number of calls.
  ASSERT_TRUE(runUntil([&] { return acceptedSink.data() == hello; }));
  const QByteArray reply("and back");
  listenSink.accepted[0]->Send(reinterpret_cast<const BYTE*>(reply.constData()), int(reply.size()));
  ASSERT_TRUE(runUntil([&] { return clientSink.data() == reply; }));

  QString peer;
  UINT peerPort = 0;
  ASSERT_TRUE(connectSink.stream->GetPeerName(peer, peerPort));
  EXPECT_EQ(peer, u"127.0.0.1");
  EXPECT_EQ(peerPort, listenSink.port);

  // The peer closing is reported once, without an error.
  listenSink.accepted[0]->Close();
  ASSERT_TRUE(runUntil([&] { return clientSink.closes == 1; }));
  EXPECT_TRUE(clientSink.closeError.isNull());
  EXPECT_FALSE(connectSink.stream->IsValid());
}

TEST_F(DirectSockets, FramedStreamDeliversWholePacketsAndKeepsAPartialSend) {
  listen(1);
  connect(1, listenSink.port);
  ASSERT_NE(connectSink.stream, nullptr);
  ASSERT_TRUE(runUntil([&] { return listenSink.accepted.size() == 1; }));

  // A packet whose length field disagrees with the length is refused.
  QByteArray wrong = framed(300, 'w');
  // 300 is 0x012C; the last byte becomes 0x2B, so the field says 299 while 300 bytes are handed
  // over.
  wrong[6] = char(299 & 0xFF);
  EXPECT_EQ(connectSink.stream->Send(reinterpret_cast<const BYTE*>(wrong.constData()), 300), -1);
  // Field and length agree here, so only the size, one byte over the limit of 102400, can be the
  // reason for the refusal.
  QByteArray tooBig = framed(102401, 'b');
  EXPECT_EQ(connectSink.stream->Send(reinterpret_cast<const BYTE*>(tooBig.constData()), 102401), -1);

  // Many large packets: the kernel takes part of one, the rest follows on the write notice.
  std::vector<int> sent;
  QByteArray all;
  // Forty packets of 90000 bytes make 3.6 million bytes, sent without reading in between unless a
  // Send is refused.
  for (int i = 0; i < 40; ++i) {
    const QByteArray p = framed(90000, char('a' + i % 26));
    const int result = connectSink.stream->Send(reinterpret_cast<const BYTE*>(p.constData()), int(p.size()));
    // A refused packet is offered again while the event loop runs, until the stream takes it
    // whole. The comparison with `all` below also shows that a refused attempt left no bytes in
    // the stream.
    if (result == -1) {
      ASSERT_TRUE(runUntil([&] {
        return connectSink.stream->Send(reinterpret_cast<const BYTE*>(p.constData()), int(p.size())) == p.size();
      }));
    }
    sent.push_back(int(p.size()));
    all += p;
  }
  ASSERT_TRUE(runUntil([&] { return acceptedSink.packets.size() == sent.size(); }, 20000));
  // Equal lengths show that no packet was split or joined with another; equal data shows that the
  // order was kept.
  EXPECT_EQ(acceptedSink.packets, sent);
  EXPECT_EQ(acceptedSink.data(), all);
}

TEST_F(DirectSockets, OversizeLengthClosesTheFramedStream) {
  listen(1);
  // The client side is unframed, so it can send a header that a framed stream would refuse to
  // send.
  connect(0, listenSink.port);
  ASSERT_TRUE(runUntil([&] { return listenSink.accepted.size() == 1; }));
  // Only the seven header bytes go out: the announced length alone must end the stream, without
  // waiting for a body.
  QByteArray bad = framed(102401, 'x').left(7);
  connectSink.stream->Send(reinterpret_cast<const BYTE*>(bad.constData()), int(bad.size()));
  ASSERT_TRUE(runUntil([&] { return acceptedSink.closes == 1; }));
  EXPECT_EQ(acceptedSink.closeError, u"TCP nPacketLen[102401]>MAX_TCP_PACKAGE_SIZE[102400]");
  EXPECT_TRUE(acceptedSink.packets.empty());
}

TEST_F(DirectSockets, RefusedConnectionReachesTheSinkWithErrnoText) {
  // Borrows a free port from the system and gives it back, so that nothing should be listening
  // there when the connection is tried.
  BoundSocket probe(SOCK_STREAM, 0, false);
  const UINT port = probe.port;
  probe.close();
  ASSERT_EQ(Network::CreateConnectTCP(1, connector.out()), 1);
  connector->AddSink(&connectSink);
  tagConnectParam param;
  param.host = u"127.0.0.1"_s;
  param.port = port;
  if (!connector->Connect(param)) return;  // refused at once: no sink is told, as specified
  ASSERT_TRUE(runUntil([&] { return connectSink.calls > 0; }));
  EXPECT_EQ(connectSink.stream, nullptr);
  // The errno number is filled in because its value differs between platforms.
  EXPECT_EQ(connectSink.error, u"Error: OnConnect(), error code is %1,ErrorMsg:Connection refused"_s.arg(ECONNREFUSED));
}

TEST_F(DirectSockets, ListenerOnATakenPortReportsTheBindError) {
  BoundSocket taken(SOCK_STREAM, 0, true);
  ASSERT_GE(taken.fd, 0);
  ASSERT_EQ(Network::CreateListenTCP(1, listener.out()), 1);
  listener->AddSink(&listenSink);
  tagListenParam param;
  param.port = taken.port;
  // Unlike a connection refused at once, a failed bind makes Open return false and also tells the
  // sink, within the same call.
  EXPECT_FALSE(listener->Open(param));
  EXPECT_EQ(listenSink.listenError,
            u"Error: CNativeListenTCP Open(), can not bind Listen Socket to port %1"_s.arg(param.port));
}

TEST_F(DirectSockets, UdpExchangesDatagramsAndReportsTheSource) {
  Held<VUDPObject> a;
  Held<VUDPObject> b;
  UdpSink sinkA;
  UdpSink sinkB;
  ASSERT_TRUE(openUdp(a, sinkA));
  ASSERT_TRUE(openUdp(b, sinkB));
  ASSERT_EQ(sinkA.opens, 1);
  EXPECT_TRUE(sinkA.openError.isNull());
  EXPECT_EQ(sinkA.address, u"127.0.0.1");
  EXPECT_TRUE(a->IsOpen());

  int size = 0;
  // The return value is the size of the option; the option itself is written to `size`.
  EXPECT_EQ(a->GetSockOpt(ZV_SO_RCVBUF, &size), int(sizeof(int)));
  // A lower bound, because the system may grant a larger buffer than was asked for.
  EXPECT_GE(size, 49152);

  const QByteArray ping("ping");
  EXPECT_EQ(a->SendTo(u"127.0.0.1"_s, sinkB.port, int(ping.size()), reinterpret_cast<const BYTE*>(ping.data())), 4);
  ASSERT_TRUE(runUntil([&] { return sinkB.count() == 1; }));
  EXPECT_TRUE(sinkB.datagrams[0].error.isNull());
  EXPECT_EQ(sinkB.datagrams[0].address, u"127.0.0.1");
  // The source port must be the one that sinkA was given when its socket opened.
  EXPECT_EQ(sinkB.datagrams[0].port, sinkA.port);
  EXPECT_EQ(sinkB.datagrams[0].data, ping);

  // Closed by Close, the object refuses a second Open.
  a->Close();
  EXPECT_FALSE(a->Open({}));
}

// Answers the first datagram and then, as a modal dialog would, runs the event loop until the
// answer has arrived at the other socket.
struct WaitingUdpSink : UdpSink {
  // self, peer and peerPort must be set before the first datagram arrives, since OnRecv uses them
  // without a check.
  VUDPObject* self = nullptr;
  UdpSink* peer = nullptr;
  UINT peerPort = 0;
  bool nestedLoopSawAnswer = false;
  void OnRecv(LPCWSTR e, LPCWSTR a, UINT p, int length, const BYTE* data, BOOL* handled) override {
    UdpSink::OnRecv(e, a, p, length, data, handled);
    // The base class has already recorded the datagram, so the count is 1 only for the first;
    // later ones are recorded without an answer or another nested loop.
    if (count() != 1) return;
    const QByteArray pong("pong");
    (void)self->SendTo(u"127.0.0.1"_s, peerPort, int(pong.size()), reinterpret_cast<const BYTE*>(pong.data()));
    nestedLoopSawAnswer = runUntil([&] { return peer->count() == 1; });
  }
};

TEST_F(DirectSockets, SocketNoticesArriveWhileASocketCallBackRunsANestedLoop) {
  Held<VUDPObject> a;
  Held<VUDPObject> b;
  UdpSink sinkA;
  WaitingUdpSink sinkB;
  ASSERT_TRUE(openUdp(a, sinkA));
  ASSERT_TRUE(openUdp(b, sinkB));
  // Filled in only now, because sinkA.port is known once its socket is open.
  sinkB.self = b.p;
  sinkB.peer = &sinkA;
  sinkB.peerPort = sinkA.port;
  const QByteArray ping("ping");
  ASSERT_EQ(a->SendTo(u"127.0.0.1"_s, sinkB.port, int(ping.size()), reinterpret_cast<const BYTE*>(ping.data())), 4);
  ASSERT_TRUE(runUntil([&] { return sinkB.count() == 1; }));
  EXPECT_TRUE(sinkB.nestedLoopSawAnswer);
  ASSERT_EQ(sinkA.count(), 1u);
  EXPECT_EQ(sinkA.datagrams[0].data, "pong");
}

// A framed stream's sink that, on the first packet, has the peer send two more and runs a
// nested loop until they arrive on this same stream.
struct NestedLoopStreamSink : StreamSink {
  VTCPSocket* peer = nullptr;
  bool nestedLoopSawPackets = false;
  void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) override {
    StreamSink::OnRecv(error, length, data, handled);
    // The packets sent below enter this method again from inside the nested loop; by then the
    // count is 2 or 3, so they are recorded and return here.
    if (packets.size() != 1) return;
    for (const char fill : {'b', 'c'}) {
      const QByteArray p = framed(20, fill);
      (void)peer->Send(reinterpret_cast<const BYTE*>(p.constData()), int(p.size()));
    }
    nestedLoopSawPackets = runUntil([&] { return packets.size() == 3; });
  }
};

TEST_F(DirectSockets, FramedStreamReceivesInOrderWhileItsCallBackRunsANestedLoop) {
  listen(1);
  NestedLoopStreamSink nested;
  connect(1, listenSink.port);
  ASSERT_NE(connectSink.stream, nullptr);
  connectSink.stream->AddSink(&nested);
  ASSERT_TRUE(runUntil([&] { return listenSink.accepted.size() == 1; }));
  // Must be set before the first packet is sent, because that packet's call-back sends through it.
  nested.peer = listenSink.accepted[0];
  const QByteArray first = framed(20, 'a');
  ASSERT_EQ(nested.peer->Send(reinterpret_cast<const BYTE*>(first.constData()), int(first.size())), 20);
  ASSERT_TRUE(runUntil([&] { return nested.packets.size() == 3; }));
  EXPECT_TRUE(nested.nestedLoopSawPackets);
  // Compares the contents too, so that a packet delivered out of turn or damaged by the nested
  // calls would show.
  EXPECT_EQ(nested.data(), framed(20, 'a') + framed(20, 'b') + framed(20, 'c'));
}

TEST_F(DirectSockets, UdpPortRangeTakesTheFirstFreePortElseTheSystemsChoice) {
  BoundSocket first(SOCK_DGRAM, 0, false);
  ASSERT_GE(first.fd, 0);
  const WORD base = WORD(first.port);
  // Takes the port after the first, so that of the range base to base + 2 only the last is left:
  // with base 40000, the ports 40000 and 40001 are taken and 40002 must be chosen.
  BoundSocket second(SOCK_DGRAM, WORD(base + 1), false);
  // Another program may hold the port, which says nothing about the code under test, so the test
  // is skipped.
  if (second.fd < 0) GTEST_SKIP() << "neighbouring port busy";
  Held<VUDPObject> udp;
  UdpSink sink;
  ASSERT_EQ(Network::CreateUDP(1, udp.out()), 1);
  udp->AddSink(&sink);
  tagUDPOpenParam param;
  param.firstPort = base;
  param.lastPort = WORD(base + 2);
  if (!udp->Open(param)) GTEST_SKIP() << "third port busy";
  EXPECT_EQ(sink.port, UINT(base + 2));

  Held<VUDPObject> other;
  UdpSink otherSink;
  ASSERT_EQ(Network::CreateUDP(1, other.out()), 1);
  other->AddSink(&otherSink);
  // `udp` still holds base + 2, so the whole range is taken and Open must succeed on a port
  // outside it.
  ASSERT_TRUE(other->Open(param));
  EXPECT_NE(otherSink.port, 0u);
  EXPECT_TRUE(otherSink.port < base || otherSink.port > UINT(base + 2));
}

// A host name is refused while no resolver can be had; with the core's resolver the connection
// and the UDP object start, and go on once the name is found.
TEST_F(DirectSockets, HostNamesWaitForTheCoresResolver) {
  // Gives the name a port with a listener behind it. The same parameters are used before and after
  // the resolver exists, so only the resolver can change the result.
  listen(0);
  tagConnectParam connectParam;
  connectParam.host = u"localhost"_s;
  connectParam.port = listenSink.port;
  tagUDPOpenParam openParam;
  openParam.host = u"localhost"_s;
  openParam.port = listenSink.port;
  {
    Held<VConnectTCP> refused;
    ASSERT_EQ(Network::CreateConnectTCP(1, refused.out()), 1);
    // Without a resolver the refusal comes from the call itself, so no event loop is needed.
    EXPECT_FALSE(refused->Connect(connectParam));
    Held<VUDPObject> unopened;
    ASSERT_EQ(Network::CreateUDP(1, unopened.out()), 1);
    EXPECT_FALSE(unopened->Open(openParam));
  }

  // From here on the core offers a resolver, and the calls refused above must succeed.
  testing_core::TestCore core(
      {{u"Resolver"_s, CLSID_CHostResolver, testing_core::kLinkedModule, {uuidof<IHostResolver>()}}});
  ASSERT_TRUE(core.started());
  ASSERT_EQ(Network::CreateConnectTCP(1, connector.out()), 1);
  connector->AddSink(&connectSink);
  ASSERT_TRUE(connector->Connect(connectParam));
  ASSERT_TRUE(runUntil([&] { return connectSink.calls > 0; }));
  EXPECT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  EXPECT_NE(connectSink.stream, nullptr);

  Held<VUDPObject> udp;
  UdpSink udpSink;
  ASSERT_EQ(Network::CreateUDP(1, udp.out()), 1);
  udp->AddSink(&udpSink);
  ASSERT_TRUE(udp->Open(openParam));
  // With a name, the opening is reported only after the lookup, so this has to wait, whereas
  // openUdp's sink is told before Open returns.
  ASSERT_TRUE(runUntil([&] { return udpSink.opens > 0; }));
  EXPECT_TRUE(udpSink.openError.isNull()) << udpSink.openError.toStdString();
}

TEST_F(DirectSockets, FactoriesRefuseAMissingOutputAndUnknownKinds) {
  EXPECT_EQ(Network::CreateConnectTCP(1, nullptr), 0);
  EXPECT_EQ(Network::CreateUDP(1, nullptr), 0);
  // Starts out non-null so that the check for null below proves that the factory cleared the
  // output.
  VUDPObject* udp = reinterpret_cast<VUDPObject*>(1);
  EXPECT_EQ(Network::CreateUDPForProxyValidate(7, &udp), 0);
  EXPECT_EQ(udp, nullptr);
  VConnectTCP* tcp = reinterpret_cast<VConnectTCP*>(1);
  EXPECT_EQ(Network::CreateConnectTCPForProxyValidate(2, &tcp), 0);
  EXPECT_EQ(tcp, nullptr);
  Held<VUDPObject> direct;
  ASSERT_EQ(Network::CreateUDPForProxyValidate(PROXY_TYPE_HTTP, direct.out()), 1);
  // The new object comes with exactly one reference, which belongs to the caller.
  EXPECT_EQ(direct->RefCount(), 1u);
}

}  // namespace
}  // namespace socktest
