// Streams handed to the receive thread: read on that thread, close notice and drop
// confirmation on the main thread, at most three sockets.
#include <gtest/gtest.h>

#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "sock/program_sockets.h"
#include "sock/recv_thread.h"
#include "sock/socket_registry.h"
#include "sock_test_support.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace socktest {
namespace {

// A connected pair of plain streams over a direct listener on 127.0.0.1.
struct StreamPair {
  // Listens on port 1's factory arguments aside, both ends are real sockets, and Held gives the
  // listener's and the connector's references back when the pair goes out of scope.
  Held<VListenTCP> listener;
  Held<VConnectTCP> connector;
  ListenSink listenSink;
  ConnectSink connectSink;

  // Returns false at the first step that fails, so callers assert on it before they touch either
  // end.
  bool open() {
    if (Network::CreateListenTCP(1, listener.out()) != 1) return false;
    listener->AddSink(&listenSink);
    if (!listener->Open({})) return false;
    if (Network::CreateConnectTCP(1, connector.out()) != 1) return false;
    connector->AddSink(&connectSink);
    tagConnectParam param;
    param.host = u"127.0.0.1"_s;
    // The port is read straight after Open, without running the event loop, so OnListen must have
    // filled it in by the time Open returns.
    param.port = listenSink.port;
    if (!connector->Connect(param)) return false;
    // Either end may be reported first. Waiting for both makes client() and server() usable as
    // soon as this returns true.
    return runUntil([&] { return connectSink.stream && listenSink.accepted.size() == 1; });
  }
  VTCPSocket* client() const { return connectSink.stream; }
  // Needs a successful open(), since before that the list is empty. The pointer is borrowed: the
  // sinks hold the references and release them with the pair.
  VTCPSocket* server() const { return listenSink.accepted[0]; }
};

// These tests use only its address: handing it to AttachToRecvThread moves a stream to the receive
// thread, and nullptr takes it back.
int token;

TEST(RecvThread, ReadsOnItsThreadThenPostsCloseAndConfirmsTheDrop) {
  StreamPair pair;
  ASSERT_TRUE(pair.open());
  StreamSink sink;
  pair.server()->AddSink(&sink);
  // Read after AddSink, so the comparisons below show only what attaching and dropping do to the
  // count.
  const ULONG before = pair.server()->RefCount();
  ASSERT_TRUE(pair.server()->AttachToRecvThread(&token));
  EXPECT_EQ(pair.server()->RefCount(), before + 1);  // held until the thread confirms the drop

  const QByteArray data("streamed bytes");
  pair.client()->Send(reinterpret_cast<const BYTE*>(data.constData()), int(data.size()));
  ASSERT_TRUE(runUntil([&] { return sink.data() == data; }));
  EXPECT_TRUE(sink.onOtherThread);

  pair.client()->Close();
  // OnClose stores the error text before it raises closes, so once the count is 1 the text can be
  // checked.
  ASSERT_TRUE(runUntil([&] { return sink.closes == 1; }));
  EXPECT_TRUE(sink.closeError.isNull());
  // The reference goes back in a separate step after the close notice, so it has to be waited for
  // too.
  ASSERT_TRUE(runUntil([&] { return pair.server()->RefCount() == before; }));
  EXPECT_EQ(netsock::ProgramSockets().RecvThread().UsedCount(), 0);
}

TEST(RecvThread, TakesThreeSocketsAndRefusesAFourthLeavingItsCountAlone) {
  StreamPair pairs[4];
  for (auto& p : pairs) ASSERT_TRUE(p.open());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pairs[i].server()->AttachToRecvThread(&token));
  const ULONG before = pairs[3].server()->RefCount();
  EXPECT_FALSE(pairs[3].server()->AttachToRecvThread(&token));
  EXPECT_EQ(pairs[3].server()->RefCount(), before);

  // Taken back to the main thread, a stream is confirmed dropped and reads there again.
  StreamSink sink;
  pairs[0].server()->AddSink(&sink);
  // This count already includes the receive thread's reference, which is why the drop is expected
  // at one less.
  const ULONG attached = pairs[0].server()->RefCount();
  ASSERT_TRUE(pairs[0].server()->AttachToRecvThread(nullptr));
  // Sending before the drop is confirmed could let the receive thread still read the bytes, and
  // the onOtherThread check would then depend on timing.
  ASSERT_TRUE(runUntil([&] { return pairs[0].server()->RefCount() == attached - 1; }));
  const QByteArray data("main again");
  pairs[0].client()->Send(reinterpret_cast<const BYTE*>(data.constData()), int(data.size()));
  ASSERT_TRUE(runUntil([&] { return sink.data() == data; }));
  EXPECT_FALSE(sink.onOtherThread);

  // Starts at 1 because stream 0 was taken back above. The thread belongs to the shared
  // ProgramSockets, so places left in use would count against the limit of three in other tests.
  for (int i = 1; i < 3; ++i) ASSERT_TRUE(pairs[i].server()->AttachToRecvThread(nullptr));
  ASSERT_TRUE(runUntil([] { return netsock::ProgramSockets().RecvThread().UsedCount() == 0; }));
}

TEST(RecvThread, RefusesAnInvalidHandleOrObject) {
  // A registry of its own keeps the count independent of the streams the other tests attach to the
  // shared one.
  netsock::CIMSocketRegistry registry;
  auto& thread = registry.RecvThread();
  // Each call has one bad argument and one that is merely non-null or non-negative, so each check
  // is proved alone. The token is no socket, so the refusal must come before the pointer is used.
  EXPECT_EQ(thread.AddSocket(-1, reinterpret_cast<netsock::CIMAsyncSocket*>(&token)), 0);
  EXPECT_EQ(thread.AddSocket(5, nullptr), 0);
  EXPECT_EQ(thread.UsedCount(), 0);
}

}  // namespace
}  // namespace socktest
