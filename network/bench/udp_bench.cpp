// One request and its reply over loopback UDP through the reliable sender (queued under a
// cookie, sent by the project's socket, the reply delivered on the main thread and the packet
// deleted) beside a bare C client doing sendto and a blocking recvfrom against the same echo.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <QCoreApplication>
#include <QString>

#include "network/socket_base.h"
#include "network/socket_factory.h"
#include "network/udp_data_sender.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPayloadBytes = 64;

int BoundLoopbackSocket(WORD& port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  socklen_t size = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  port = ntohs(a.sin_port);
  return fd;
}

// Sends every datagram back to where it came from until a one-byte datagram arrives.
class EchoServer {
 public:
  EchoServer() : m_fd(BoundLoopbackSocket(m_port)), m_thread([this] { run(); }) {}
  ~EchoServer() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in to = address();
    (void)::sendto(fd, "q", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    m_thread.join();
    ::close(fd);
    ::close(m_fd);
  }
  WORD port() const { return m_port; }
  sockaddr_in address() const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_port);
    return a;
  }

 private:
  void run() {
    char data[2048];
    for (;;) {
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t got = ::recvfrom(m_fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (got == 1) return;
      if (got > 0) (void)::sendto(m_fd, data, size_t(got), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
  }

  WORD m_port = 0;
  int m_fd = -1;
  std::thread m_thread;
};

// Deletes the packet whose cookie the reply carries.
class ReplySink final : public VUDPObjectSink {
 public:
  explicit ReplySink(CUDPDataSender& sender) : m_sender(sender) {}
  void OnOpen(LPCWSTR, LPCWSTR, UINT) override {}
  void OnRecv(LPCWSTR, LPCWSTR, UINT, int length, const BYTE* data, BOOL*) override {
    DWORD cookie = 0;
    if (data && length >= int(sizeof cookie)) std::memcpy(&cookie, data, sizeof cookie);
    if (m_sender.DeletePacket(cookie)) ++replies;
  }
  void OnClose(LPCWSTR) override {}
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  int replies = 0;

 private:
  CUDPDataSender& m_sender;
};

void BM_UdpRequestBesideBareClient(benchmark::State& state) {
  EchoServer echo;
  VUDPObject* udp = nullptr;
  if (!Network::CreateUDP(1, &udp) || !udp) return state.SkipWithError("no UDP object");
  CUDPDataSender sender;
  ReplySink sink(sender);
  udp->AddSink(&sink);
  if (!udp->Open({})) return state.SkipWithError("UDP open failed");
  sender.SetSocket(udp);
  sender.SetDestAddr(u"127.0.0.1"_s, echo.port());

  WORD clientPort = 0;
  const int bare = BoundLoopbackSocket(clientPort);
  const sockaddr_in to = echo.address();
  BYTE payload[kPayloadBytes] = {};

  DWORD lastCookie = 0;
  const auto request = [&] {
    DWORD cookie = ++lastCookie;
    std::memcpy(payload, &cookie, sizeof cookie);
    const int before = sink.replies;
    if (!sender.SendData(nullptr, kPayloadBytes, payload, &cookie, 1)) return;
    while (sink.replies == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  const auto bareRequest = [&] {
    char reply[kPayloadBytes];
    (void)::sendto(bare, payload, kPayloadBytes, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    benchmark::DoNotOptimize(::recvfrom(bare, reply, sizeof reply, 0, nullptr, nullptr));
  };
  request();  // the first exchange sets up the receive path
  bench::SideBySide(state, request, bareRequest);

  ::close(bare);
  sender.SetSocket(nullptr);
  udp->RemoveSink(&sink);
  udp->Close();
  udp->Release();
}
BENCHMARK(BM_UdpRequestBesideBareClient)->UseManualTime()->Iterations(3000)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
