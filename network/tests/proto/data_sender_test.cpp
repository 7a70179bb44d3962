#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "network/socket_base.h"
#include "network/udp_data_sender.h"
#include "proto_test_support.h"
#include "testing/manual_clock.h"

using namespace proto_test;
using namespace Qt::StringLiterals;

namespace {

// A UDP object that records what is sent through it.
class RecordingUdp final : public VUDPObject {
 public:
  struct Datagram {
    QString host;
    UINT port;
    QByteArray data;
  };
  void SetProxy(const tagProxyInfo&) override {}
  BOOL Open(const tagUDPOpenParam&) override { return TRUE; }
  int SendTo(const QString& host, UINT port, int length, const BYTE* data) override {
    // The bytes are copied because the tests read them long after the caller's buffer may be gone.
    // Returning the full length reports a complete send.
    sent.push_back({host, port, QByteArray(reinterpret_cast<const char*>(data), length)});
    return length;
  }
  void Close() override {}
  BOOL IsOpen() override { return TRUE; }
  int GetSockOpt(int, int*) override { return 0; }
  BOOL SetSockOpt(int, const void*, int) override { return FALSE; }
  BOOL GetPeerName(QString&, UINT&) override { return FALSE; }
  BOOL GetSockName(QByteArray&, UINT&) override { return FALSE; }
  void AddSink(VUDPObjectSink*) override {}
  void RemoveSink(VUDPObjectSink*) override {}
  BOOL AttachToRecvThread(void*) override { return FALSE; }

  std::vector<Datagram> sent;
};

struct TimeOut {
  QString address;
  // Kept apart from address, because a null pointer is stored there as an empty string and the two
  // could not be told apart afterwards.
  bool nullAddress;
  WORD port;
  DWORD cookie;
};

class RecordingCallback final : public VUDPDataSenderTimeOutCallback {
 public:
  void OnSendDataTimeOut(CDataSenderBase*, LPCWSTR address, WORD port, DWORD cookie) override {
    timeOuts.push_back({address ? QString::fromUtf16(address) : QString(), address == nullptr, port, cookie});
    // Runs after the report is stored, so a hook that sends again, or causes further reports,
    // finds this one already in the list.
    if (onTimeOut) onTimeOut(cookie);
  }
  std::vector<TimeOut> timeOuts;
  std::function<void(DWORD)> onTimeOut;
};

class DataSenderTest : public ::testing::Test {
 protected:
  // The fixture takes a reference of its own on the socket, so a test can go on reading udp->sent
  // until TearDown gives that reference back.
  void SetUp() override {
    udp = new RecordingUdp;
    udp->AddRef();
    sender.SetSocket(udp);
    sender.SetDestAddr(u"127.0.0.1"_s, 8000);
    sender.SetTimeOutCallback(&callback);
  }
  void TearDown() override { udp->Release(); }

  // One retry period of the default settings passes.
  void retryPeriod() { clock->advance(kDefaultRetryInterval * 1000); }

  // Sends one packet and returns its cookie. A cookie of 0 asks for a new one, written back
  // through the pointer; a non-zero one is kept and names the queued packet to replace. With retry
  // 0 the packet is not held for later.
  DWORD send(IBaseData* settings = nullptr, int retry = 1, DWORD cookie = 0, const QByteArray& data = "packet") {
    EXPECT_EQ(
        sender.SendData(settings, int(data.size()), reinterpret_cast<const BYTE*>(data.constData()), &cookie, retry),
        1);
    return cookie;
  }

  testing_support::ScopedManualClock clock;
  RecordingUdp* udp = nullptr;
  RecordingCallback callback;
  // Declared last and so destroyed first, while the callback and the clock still exist.
  CUDPDataSender sender;
};

TEST_F(DataSenderTest, DefaultPacketIsSentFourTimesThenReportedWithItsDestination) {
  const DWORD cookie = send();
  EXPECT_EQ(udp->sent.size(), 1u);
  for (int tick = 1; tick <= 3; ++tick) {
    retryPeriod();
    EXPECT_EQ(udp->sent.size(), std::size_t(1 + tick));
  }
  // One sending at once and three repeats make four. The next tick sends nothing more and reports
  // the packet instead.
  EXPECT_TRUE(callback.timeOuts.empty());
  retryPeriod();
  EXPECT_EQ(udp->sent.size(), 4u);
  ASSERT_EQ(callback.timeOuts.size(), 1u);
  EXPECT_EQ(callback.timeOuts[0].cookie, cookie);
  EXPECT_EQ(callback.timeOuts[0].address, u"127.0.0.1"_s);
  EXPECT_EQ(callback.timeOuts[0].port, 8000);
  EXPECT_EQ(sender.GetPacketCount(), 0u);
  EXPECT_EQ(udp->sent[3].host, u"127.0.0.1"_s);
  EXPECT_EQ(udp->sent[3].data, "packet");
}

TEST_F(DataSenderTest, SettingsChangeCopiesAndRetries) {
  struct Case {
    int packetPerTime;  // -1: absent
    int retryLimit;
    std::size_t sendings;  // before the time-out
  };
  // Sendings are copies per time multiplied by the limit plus one: 2 copies with limit 1 give 2 *
  // 2 = 4. A limit of 255 acts as 254, so one sending and 254 repeats give 255, and the report
  // comes on tick 255.
  const Case cases[] = {{-1, 0, 1}, {3, 0, 3}, {2, 1, 4}, {-1, 255, 255}};
  for (const Case& c : cases) {
    udp->sent.clear();
    callback.timeOuts.clear();
    const auto settings = MakeData();
    if (c.packetPerTime >= 0) settings->SetByte(u"cPacketPerTime", BYTE(c.packetPerTime));
    settings->SetByte(u"cRetryLimit", BYTE(c.retryLimit));
    send(settings.get());
    int ticks = 0;
    while (callback.timeOuts.empty() && ticks < 1000) {
      retryPeriod();
      ++ticks;
    }
    EXPECT_EQ(udp->sent.size(), c.sendings) << c.retryLimit;
    EXPECT_EQ(ticks, std::min(c.retryLimit, 254) + 1) << c.retryLimit;
  }
}

TEST_F(DataSenderTest, PausedSenderQueuesAndSendsOnResume) {
  sender.PauseSendData(1);
  const DWORD cookie = send();
  DWORD once = 0;
  once = send(nullptr, 0);  // without retry: dropped while paused, never sent
  EXPECT_NE(once, 0u);
  EXPECT_TRUE(udp->sent.empty());
  retryPeriod();  // ticks while paused do nothing
  EXPECT_TRUE(udp->sent.empty());
  sender.PauseSendData(0);
  // Resuming sends the queued packet at once, without waiting for a tick.
  EXPECT_EQ(udp->sent.size(), 1u);
  // The limit was raised by one, so three more sendings follow before the time-out.
  for (int tick = 0; tick < 3; ++tick) retryPeriod();
  EXPECT_EQ(udp->sent.size(), 4u);
  EXPECT_TRUE(callback.timeOuts.empty());
  retryPeriod();
  ASSERT_EQ(callback.timeOuts.size(), 1u);
  EXPECT_EQ(callback.timeOuts[0].cookie, cookie);
}

TEST_F(DataSenderTest, PacketsWaitingForAPausedSenderTimeOutWithinTheirRetryBudget) {
  for (const int limit : {0, 3}) {
    SCOPED_TRACE(limit);
    callback.timeOuts.clear();
    sender.PauseSendData(1);
    const auto settings = MakeData();
    settings->SetByte(u"cRetryLimit", BYTE(limit));
    const DWORD cookie = send(settings.get());
    // The sending on resume counts as one of the tries: one tick more than the limit.
    for (int tick = 0; tick <= limit; ++tick) retryPeriod();
    // Ticks count against the packet even though nothing goes out: with limit 0 the first tick is
    // silent and the second reports, with limit 3 four are silent and the fifth reports.
    EXPECT_TRUE(callback.timeOuts.empty());
    retryPeriod();
    ASSERT_EQ(callback.timeOuts.size(), 1u);
    EXPECT_EQ(callback.timeOuts[0].cookie, cookie);
    EXPECT_EQ(sender.GetPacketCount(), 0u);
    EXPECT_TRUE(udp->sent.empty());
    sender.PauseSendData(0);
    EXPECT_TRUE(udp->sent.empty());  // nothing left to send on resume
  }
}

TEST_F(DataSenderTest, ReusedCookieReplacesThePacketWithoutReport) {
  const DWORD cookie = send(nullptr, 1, 0, "first");
  EXPECT_EQ(send(nullptr, 1, cookie, "second"), cookie);
  EXPECT_EQ(sender.GetPacketCount(), 1u);
  retryPeriod();
  // The tick repeats the new bytes, so the first packet has lost its place in the queue.
  EXPECT_EQ(udp->sent.back().data, "second");
  EXPECT_TRUE(callback.timeOuts.empty());
}

TEST_F(DataSenderTest, DeleteAndForcedTimeOut) {
  const DWORD a = send();
  DWORD b = send();
  EXPECT_EQ(sender.DeletePacket(0), 0);
  EXPECT_EQ(sender.DeletePacket(a), 1);
  EXPECT_EQ(sender.DeletePacket(a), 0);
  for (int tick = 0; tick < 4; ++tick) retryPeriod();  // a deleted packet never times out
  ASSERT_EQ(callback.timeOuts.size(), 1u);
  EXPECT_EQ(callback.timeOuts[0].cookie, b);
  callback.timeOuts.clear();
  b = send();

  const DWORD c = send();
  // A call-back may send again: the map is already empty when it runs.
  int resent = 0;
  callback.onTimeOut = [&](DWORD) {
    if (resent++ == 0) send();
  };
  sender.ForceAllPacketsTimeOut();
  ASSERT_EQ(callback.timeOuts.size(), 2u);
  EXPECT_EQ(callback.timeOuts[0].cookie, b);
  EXPECT_EQ(callback.timeOuts[1].cookie, c);
  for (const TimeOut& t : callback.timeOuts) {
    // Unlike a report after the last retry, a forced one carries no destination.
    EXPECT_TRUE(t.nullAddress);
    EXPECT_EQ(t.port, 0);
  }
  EXPECT_EQ(sender.GetPacketCount(), 1u);

  // Taking the socket away reports what is queued the same way.
  callback.timeOuts.clear();
  // The hook has run twice by now, so it sends nothing more, and the one packet it sent again
  // gives exactly one report.
  sender.SetSocket(nullptr);
  ASSERT_EQ(callback.timeOuts.size(), 1u);
  EXPECT_TRUE(callback.timeOuts[0].nullAddress);
}

TEST_F(DataSenderTest, RefusesBadArgumentsAndWhenNotReady) {
  DWORD cookie = 0;
  const BYTE data[1] = {1};
  EXPECT_EQ(sender.SendData(nullptr, 0, data, &cookie, 1), 0);
  EXPECT_EQ(sender.SendData(nullptr, 1, nullptr, &cookie, 1), 0);
  EXPECT_EQ(sender.SendData(nullptr, 1, data, nullptr, 1), 0);
  // From here the arguments are good and the destination is at fault: first no address, then port
  // 0.
  sender.SetDestAddr(QString(), 8000);
  EXPECT_EQ(sender.SendData(nullptr, 1, data, &cookie, 1), 0);
  // A refused call leaves the caller's cookie untouched.
  EXPECT_EQ(cookie, 0u);
  sender.SetDestAddr(u"127.0.0.1"_s, 0);
  EXPECT_EQ(sender.SendData(nullptr, 1, data, &cookie, 1), 0);
  EXPECT_EQ(sender.GetPacketCount(), 0u);
}

}  // namespace
