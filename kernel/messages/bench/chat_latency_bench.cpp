// A one-to-one chat message from the sender's send call to the moment the receiver's history
// holds it, through the local platform service (zv_platform), beside the same bytes passed on
// by a bare TCP relay. The sender is this process's signed-in core; the receiver is a second
// process (zv_chat_receiver) signed in as the other user, which tells when each message reached
// its history by the monotonic clock both processes share (it ends the sign-in's cache of early
// pushes first, so every message is timed as in a running session). Each message goes out once
// the one before arrived, so every time is one message's own; the anchor's message follows each.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "../tests/core/messages_core.h"
#include "kernel/messages/msg_util.h"
#include "shared/buffer.h"
#include "testing/e2e/platform_process.h"
#include "testing/e2e/test_home.h"
#include "testing/login/fake_message_service.h"
#include "testing/loopback_listener.h"
#include "testing/net/fake_cs_server.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessages = 1000;
constexpr DWORD kSenderUin = 10001;
constexpr DWORD kReceiverUin = 10002;
constexpr WORD kPushCommand = 7;
constexpr WORD kBuddyMessagePush = 9;
// A message that has not arrived within this is reported as an error, not waited for.
constexpr int kArrivalLimitMs = 30000;

double NowNs() {
  return double(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

QString TextOf(int index) { return u"今天大盘走势不错，收盘后一起复盘 600519 第%1条"_s.arg(index); }

// Waits in an event loop (no polling) until `done` holds after one of the wakes the caller
// connects to `Wake`, or the limit passes.
class Waiter {
 public:
  Waiter() {
    m_limit.setSingleShot(true);
    QObject::connect(&m_limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
  }
  bool Until(const std::function<bool()>& done, int limitMs) {
    if (done()) return true;
    m_done = &done;
    m_limit.start(limitMs);
    m_loop.exec();
    m_limit.stop();
    m_done = nullptr;
    return done();
  }
  void Wake() {
    if (m_done && (*m_done)()) m_loop.quit();
  }

 private:
  QEventLoop m_loop;
  QTimer m_limit;
  const std::function<bool()>* m_done = nullptr;
};

// The receiving process and the lines it prints.
class Receiver {
 public:
  Receiver(const e2e::TestHome& home, WORD balancePort, Waiter& waiter) : m_waiter(waiter) {
    m_process.setProcessEnvironment(home.environment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { ReadLines(); });
    QObject::connect(&m_process, &QProcess::stateChanged, [this] { m_waiter.Wake(); });
    m_process.start(QStringLiteral(ZV_BIN_DIR "/zv_chat_receiver"),
                    {QString::number(balancePort), u"bob"_s, u"bob123"_s, home.path(u"receiver"_s)});
  }
  ~Receiver() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) m_process.kill();
    (void)m_process.waitForFinished();
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  bool WaitReady() {
    return m_waiter.Until([&] { return m_ready || m_process.state() == QProcess::NotRunning; }, kArrivalLimitMs) &&
           m_ready;
  }
  // When the receiver's history held the message of that text; empty until it did.
  std::optional<double> ArrivalOf(const QString& text) const {
    return m_lastText == text ? m_lastArrivalNs : std::optional<double>();
  }
  // The records the receiver's history holds of the sender's conversation.
  int HistoryCount() {
    m_history.reset();
    m_process.write(u"history %1\n"_s.arg(kSenderUin).toUtf8());
    (void)m_waiter.Until([&] { return m_history.has_value() || m_process.state() == QProcess::NotRunning; },
                         kArrivalLimitMs);
    return m_history.value_or(-1);
  }

 private:
  void ReadLines() {
    m_pending += m_process.readAllStandardOutput();
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
      const QString line = QString::fromUtf8(m_pending.left(end));
      m_pending.remove(0, end + 1);
      if (line == u"ready"_s) {
        m_ready = true;
      } else if (line.startsWith(u"received "_s)) {
        const qsizetype textAt = line.indexOf(u' ', 9);
        m_lastArrivalNs = line.mid(9, textAt - 9).toDouble();
        m_lastText = line.mid(textAt + 1);
      } else if (line.startsWith(u"history "_s)) {
        m_history = line.mid(8).toInt();
      }
    }
    m_waiter.Wake();
  }

  QProcess m_process;
  Waiter& m_waiter;
  QByteArray m_pending;
  bool m_ready = false;
  QString m_lastText;
  double m_lastArrivalNs = 0;
  std::optional<int> m_history;
};

class SendResults final : public ComObject<SendResults, SingleThreadCount, ISendResultSink> {
 public:
  explicit SendResults(Waiter& waiter) : m_waiter(waiter) {}
  HRESULT OnSendResult(LONG result, IIMMsgPack*, IBaseData*) override {
    ++answered;
    if (result == CallbackResult::Success) ++delivered;
    m_waiter.Wake();
    return S_OK;
  }
  int answered = 0;
  int delivered = 0;

 private:
  ~SendResults() = default;
  Waiter& m_waiter;
};

ComPtr<IIMMsgPack> MessageOf(const QString& text) {
  ComPtr<IIMMsgPack> pack;
  ComPtr<IIMMsgText> part;
  if (!MsgUtil::CreateMsgPack(pack.Put()) || FAILED(pack->AddElem(MSG_ELEM_TEXT, part.Put()))) return nullptr;
  (void)part->SetText(reinterpret_cast<LPCWSTR>(text.utf16()));
  return pack;
}

// The packet the service pushes to the receiver for the message: what the anchor relays.
QByteArray PushedPacket(IIMMsgPack* pack) {
  CBuffer body;
  if (!MsgUtil::EncodeMsgBody(pack, body)) return {};
  CsPacket::Header header;
  header.cmd = kPushCommand;
  header.subCmd = kBuddyMessagePush;
  header.fromUin = kSenderUin;
  header.toUin = kReceiverUin;
  header.crypt = 1;
  return testing_net::FakeCsServer::buildPacket(
      header, testing_login::FakeMessageService::BuddyMessagePush(body.ToByteArray()), QByteArray(16, 'k'));
}

bool ReadAll(int fd, char* data, std::size_t size) {
  for (std::size_t got = 0; got < size;) {
    const ssize_t read = ::recv(fd, data + got, size - got, 0);
    if (read <= 0) return false;
    got += std::size_t(read);
  }
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t put = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (put <= 0) return false;
    sent += std::size_t(put);
  }
  return true;
}

// One whole packet from `fd`, its length read from its header.
bool ReadPacket(int fd, std::vector<char>& packet) {
  packet.resize(CsPacket::kHeaderSize);
  if (!ReadAll(fd, packet.data(), packet.size())) return false;
  const DWORD length = CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(packet.data()) + CsPacket::kLengthOffset);
  if (length < CsPacket::kOverhead) return false;
  packet.resize(length);
  return ReadAll(fd, packet.data() + CsPacket::kHeaderSize, length - CsPacket::kHeaderSize);
}

// The anchor: a relay on 127.0.0.1 that accepted a sender's and a receiver's connection and
// copies each packet from the one to the other on a thread of its own.
class BareRelay {
 public:
  BareRelay() {
    const bench::LoopbackListener listener(2);
    if (!listener.listening()) return;
    m_sender = listener.connect();
    m_fromSender = listener.accept();
    m_receiver = listener.connect();
    m_toReceiver = listener.accept();
    if (m_fromSender >= 0 && m_toReceiver >= 0) m_relay = std::thread([this] { Relay(); });
  }
  ~BareRelay() {
    for (int fd : {m_sender, m_receiver}) {
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    if (m_relay.joinable()) m_relay.join();
    for (int fd : {m_sender, m_receiver, m_fromSender, m_toReceiver}) {
      if (fd >= 0) ::close(fd);
    }
  }
  BareRelay(const BareRelay&) = delete;
  BareRelay& operator=(const BareRelay&) = delete;

  bool Open() const { return m_relay.joinable() && m_sender >= 0 && m_receiver >= 0; }
  // Nanoseconds from sending `packet` to the receiver holding all of it; empty on a failure.
  std::optional<double> Pass(const QByteArray& packet) {
    const double start = NowNs();
    if (!WriteAll(m_sender, packet.constData(), std::size_t(packet.size())) || !ReadPacket(m_receiver, m_received))
      return std::nullopt;
    return NowNs() - start;
  }

 private:
  void Relay() {
    std::vector<char> packet;
    while (ReadPacket(m_fromSender, packet) && WriteAll(m_toReceiver, packet.data(), packet.size())) {
    }
  }

  int m_sender = -1;
  int m_receiver = -1;
  int m_fromSender = -1;
  int m_toReceiver = -1;
  std::vector<char> m_received;
  std::thread m_relay;
};

WORD BalancePortOf(e2e::PlatformProcess& platform) {
  const QStringList lines = platform.lines(u"balance 127.0.0.1:"_s);
  return lines.isEmpty() ? 0 : lines.front().section(u':', 1).toUShort();
}

// Median and 99th percentile of both sides, in microseconds, and their ratios.
void ReportLatencies(benchmark::State& state, const std::vector<double>& mine, const std::vector<double>& theirs) {
  const double median = bench::Percentile(mine, 0.5) / 1e3;
  const double p99 = bench::Percentile(mine, 0.99) / 1e3;
  const double anchorMedian = bench::Percentile(theirs, 0.5) / 1e3;
  const double anchorP99 = bench::Percentile(theirs, 0.99) / 1e3;
  state.counters["project_us"] = median;
  state.counters["project_p99_us"] = p99;
  state.counters["anchor_us"] = anchorMedian;
  state.counters["anchor_p99_us"] = anchorP99;
  state.counters["ratio"] = anchorMedian > 0 ? median / anchorMedian : 0;
  state.counters["p99_ratio"] = anchorP99 > 0 ? p99 / anchorP99 : 0;
}

void BM_ChatMessageBesideBareRelay(benchmark::State& state) {
  e2e::TestHome home;
  e2e::PlatformProcess platform;
  if (!home.ok() || !platform.start(home)) return state.SkipWithError("the platform service did not start");
  const WORD balancePort = BalancePortOf(platform);
  Waiter waiter;
  Receiver receiver(home, balancePort, waiter);
  if (!receiver.WaitReady()) return state.SkipWithError("the receiver did not sign in");
  messages_test::PrepareSignIn(home.path(u"sender"_s));
  messages_test::MessagesCore sender(balancePort, home.path(u"sender"_s));
  if (!sender.ready() || !sender.signIn(u"alice"_s, QCryptographicHash::hash("alice123", QCryptographicHash::Md5)))
    return state.SkipWithError("the sender did not sign in");
  ComPtr<ISession> session;
  if (FAILED(sender.service<IBuddySessionMgr>()->GetSession(kReceiverUin, session.Put())))
    return state.SkipWithError("no session with the receiver");
  BareRelay relay;
  if (!relay.Open()) return state.SkipWithError("the bare relay did not open");

  const auto results = SendResults::Make(waiter);
  int sent = 0;
  for ([[maybe_unused]] auto _ : state) {
    std::vector<double> mine, theirs;
    for (int i = 0; i < kMessages; ++i, ++sent) {
      const QString text = TextOf(sent);
      const ComPtr<IIMMsgPack> pack = MessageOf(text);
      const QByteArray packet = PushedPacket(pack.get());
      if (!pack || packet.isEmpty()) return state.SkipWithError("the message could not be made");
      const double start = NowNs();
      if (FAILED(session->SendMsg(pack.get(), results.get()))) return state.SkipWithError("the send failed");
      // The sender's answer is awaited too, so no message overlaps the next.
      if (!waiter.Until([&] { return receiver.ArrivalOf(text) && results->answered > sent; }, kArrivalLimitMs))
        return state.SkipWithError("a message did not arrive");
      mine.push_back(*receiver.ArrivalOf(text) - start);
      const std::optional<double> relayed = relay.Pass(packet);
      if (!relayed) return state.SkipWithError("the bare relay failed");
      theirs.push_back(*relayed);
    }
    state.SetIterationTime(bench::Percentile(mine, 0.5) / 1e9);
    ReportLatencies(state, mine, theirs);
  }
  if (results->delivered != sent || receiver.HistoryCount() != sent)
    state.SkipWithError("the receiver's history does not hold every message");
  (void)session->RemoveSendSink(results.get());
}
BENCHMARK(BM_ChatMessageBesideBareRelay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
