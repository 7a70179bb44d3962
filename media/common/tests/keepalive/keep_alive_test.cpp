#include <gtest/gtest.h>

#include <vector>

#include <QString>
#include <QStringList>

#include "interfaces/cs_processor.h"
#include "media/keep_alive.h"
#include "media/keep_alive_owner.h"
#include "port/bstr.h"
#include "testing/core/network_components.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/media/fake_media_server.h"

namespace media {
namespace {

using testing_media::FakeMediaServer;
using testing_support::runUntil;

// The owner of a connection to the fake server: sends the keep-alives over its processor and
// writes down every break it hears of.
class ConnectionOwner final : public IKeepAliveOwner {
 public:
  explicit ConnectionOwner(const testing_core::TestCore& core) : m_core(core) {}

  bool Connect(const FakeMediaServer& server) {
    const auto connections = m_core.service<IIMConnectionMgr>();
    const int before = server.connections();
    if (!connections || FAILED(connections->CreateCSProcessor(processor.Put())) ||
        FAILED(processor->SetServer(BStr(QStringLiteral("127.0.0.1")).get(), server.port(), kConnectTcp)) ||
        FAILED(processor->Start()))
      return false;
    return runUntil([&] { return server.connections() == before + 1; });
  }
  // What a reset does to the connection: the waiting requests are dropped without a time-out.
  void Disconnect() {
    if (!processor) return;
    (void)processor->ClearPending();
    (void)processor->Stop();
    processor.reset();
  }

  void OnConnectionBroken(CCsKeepAlive*, const QString& reason) override { breaks << reason; }
  HRESULT SendKeepAlive(CCsKeepAlive*, IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink) override {
    ComPtr<ICSSender> sender;
    if (!processor || FAILED(processor.As(sender))) return E_FAIL;
    return sender->SendCommand(request, coder, sink, 1);
  }

  ComPtr<IIMCSProcessorForLogin> processor;
  QStringList breaks;

 private:
  const testing_core::TestCore& m_core;
};

class CsKeepAliveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(owner.Connect(server));
  }
  // Moves the clock to the next keep-alive and waits for the server to see it. The clock stops
  // there: the reply needs the event loop before the request's time-out is due.
  bool NextKeepAlive() {
    const int before = server.keepAlives();
    clock->advance(CCsKeepAlive::kKeepAliveIntervalMs);
    return runUntil([&] { return server.keepAlives() == before + 1; });
  }

  testing_support::ScopedManualClock clock;
  testing_core::TestCore core{testing_core::NetworkComponents()};
  FakeMediaServer server;
  ConnectionOwner owner{core};
  bool networkUp = true;
  CCsKeepAlive keepAlive{&owner, kAudioKeepAliveTexts, [this] { return networkUp; }};
};

TEST_F(CsKeepAliveTest, OneKeepAliveAMinuteWhileTheRepliesCome) {
  keepAlive.StartTimers();
  clock->advance(CCsKeepAlive::kKeepAliveIntervalMs - 1);
  EXPECT_FALSE(keepAlive.IsOutstanding());
  clock->advance(1);
  ASSERT_TRUE(runUntil([&] { return server.keepAlives() == 1; }));
  ASSERT_TRUE(runUntil([&] { return !keepAlive.IsOutstanding(); }));
  ASSERT_TRUE(NextKeepAlive());
  ASSERT_TRUE(runUntil([&] { return !keepAlive.IsOutstanding(); }));
  EXPECT_TRUE(owner.breaks.isEmpty());
}

TEST_F(CsKeepAliveTest, ALostReplyIsOneBreak) {
  server.setKeepAliveReplies(FakeMediaServer::KeepAliveReplies::Drop);
  keepAlive.StartTimers();
  ASSERT_TRUE(NextKeepAlive());
  EXPECT_TRUE(keepAlive.IsOutstanding());
  for (int second = 0; second < 50 && owner.breaks.isEmpty(); ++second) clock->advance(1000);
  EXPECT_EQ(owner.breaks, QStringList{QStringLiteral("SEND KEEP ALIVE TIMEOUT")});
  EXPECT_TRUE(keepAlive.IsBroken());
  EXPECT_FALSE(keepAlive.IsOutstanding());
  // Reported once: the network library's own report of the same break is not passed on.
  EXPECT_EQ(keepAlive.RaiseNetbroken(104), 1);
  EXPECT_EQ(owner.breaks.size(), 1);
}

TEST_F(CsKeepAliveTest, KeepAlivesResumeAfterAResetWithOneOnItsWay) {
  server.setKeepAliveReplies(FakeMediaServer::KeepAliveReplies::Hold);
  keepAlive.StartTimers();
  ASSERT_TRUE(NextKeepAlive());
  ASSERT_TRUE(keepAlive.IsOutstanding());

  // The owner resets the connection (its processor forgets the request) and logs in again.
  keepAlive.StopTimers();
  owner.Disconnect();
  ASSERT_TRUE(owner.Connect(server));
  keepAlive.StartTimers();
  server.setKeepAliveReplies(FakeMediaServer::KeepAliveReplies::Answer);
  ASSERT_TRUE(NextKeepAlive());
  ASSERT_TRUE(runUntil([&] { return !keepAlive.IsOutstanding(); }));
  EXPECT_TRUE(owner.breaks.isEmpty());
}

TEST_F(CsKeepAliveTest, AFailedSendIsABreakAndTheNextLoginSendsAgain) {
  owner.Disconnect();
  keepAlive.StartTimers();
  clock->advance(CCsKeepAlive::kKeepAliveIntervalMs);
  EXPECT_EQ(owner.breaks, QStringList{QStringLiteral("SendKeepAliveData Error!")});
  EXPECT_TRUE(keepAlive.IsBroken());

  ASSERT_TRUE(owner.Connect(server));
  keepAlive.StartTimers();
  EXPECT_FALSE(keepAlive.IsBroken());
  ASSERT_TRUE(NextKeepAlive());
}

TEST_F(CsKeepAliveTest, ReportedBreaksCountOnlyWhileTheCheckRunsAndOncePerLogin) {
  EXPECT_EQ(keepAlive.RaiseNetbroken(104), 1);  // before the first login
  keepAlive.StartTimers();
  EXPECT_EQ(keepAlive.RaiseNetbroken(104), 0);
  EXPECT_EQ(keepAlive.RaiseNetbroken(105), 1);
  EXPECT_EQ(owner.breaks, QStringList{QStringLiteral("RaiseNetbroken Errid = 104")});

  keepAlive.StartTimers();  // the next successful login
  EXPECT_EQ(keepAlive.RaiseNetbroken(106), 0);
  keepAlive.StopTimers();  // a final failure
  EXPECT_EQ(keepAlive.RaiseNetbroken(107), 1);
  EXPECT_EQ(owner.breaks.size(), 2);
}

TEST_F(CsKeepAliveTest, ANetworkGoingDownSendsAKeepAliveAtTheCheck) {
  keepAlive.StartTimers();
  networkUp = false;
  clock->advance(CCsKeepAlive::kCheckIntervalMs);
  ASSERT_TRUE(runUntil([&] { return server.keepAlives() == 1; }));
  ASSERT_TRUE(runUntil([&] { return !keepAlive.IsOutstanding(); }));
  EXPECT_TRUE(owner.breaks.isEmpty());
}

}  // namespace
}  // namespace media
