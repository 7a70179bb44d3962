// A file sent from one end to the other through the file sender, a direct TCP channel on the
// loopback and the file receiver, written to the receive folder, beside a plain TCP copy of the
// same file (read in blocks, sent, written) over sockets with the options the two channels set:
// the sender's bulk options and the receiver's realtime preference, as the file kernels ask.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../../channels/tests/kinds/tcp_stream_sinks.h"
#include "channel_connection.h"
#include "codec/relay_room_codec.h"
#include "interfaces/peer_file_transfer.h"
#include "kinds/channel_kinds.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "port/bstr.h"
#include "receiver/file_receiver.h"
#include "sender/file_sender.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/event_wait.h"
#include "testing/loopback_listener.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;
using kinds_test::AcceptedStream;
using kinds_test::ConnectedStream;

namespace {

using transfer_bench::ChannelConnection;

constexpr DWORD kSenderUin = 10001;
constexpr DWORD kReceiverUin = 20002;
constexpr DWORD kSessionId = 7;
constexpr int kTcpConnectionType = 2;
constexpr int kLanNetType = 0;
// A transfer that does not end within this is reported as an error, not waited for.
constexpr int kTransferLimitMs = 600000;
constexpr int kSetUpLimitMs = 30000;

// The options a channel's socket carries, as the system reports them.
struct SocketOptions {
  int noDelay = 0;
  int sendBuffer = 0;
  int receiveBuffer = 0;
  bool operator==(const SocketOptions&) const = default;
};

SocketOptions OptionsOf(int fd) {
  SocketOptions options;
  socklen_t size = sizeof(int);
  (void)::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &options.noDelay, &size);
  (void)::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options.sendBuffer, &size);
  (void)::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &options.receiveBuffer, &size);
  options.noDelay = options.noDelay != 0;
  return options;
}

SocketOptions OptionsOf(VTCPSocket& socket) {
  const auto option = [&](int level, int name) {
    int value = 0;
    int length = sizeof value;
    (void)socket.GetSockOpt(name, &value, &length, level);
    return value;
  };
  return {option(IPPROTO_TCP, TCP_NODELAY) != 0, option(ZV_SOL_SOCKET, ZV_SO_SNDBUF),
          option(ZV_SOL_SOCKET, ZV_SO_RCVBUF)};
}

// What the channels set: the sender's session is bulk (no delay off, 100 KB both ways), the
// receiver's prefers realtime (no delay on, 8 KB send buffer, the receive buffer the system's).
void SetSenderOptions(int fd) {
  const int off = 0;
  const int bulk = 102400;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &off, sizeof off);
  (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bulk, sizeof bulk);
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bulk, sizeof bulk);
}

void SetReceiverOptions(int fd) {
  const int on = 1;
  const int small = 8192;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
}

// The anchor's connected pair on the loopback, each end with its channel's options.
struct PlainPair {
  PlainPair() {
    const bench::LoopbackListener listener(1);
    sender = listener.connect();
    if (sender >= 0) receiver = listener.accept();
    SetSenderOptions(sender);
    SetReceiverOptions(receiver);
  }
  ~PlainPair() {
    if (sender >= 0) ::close(sender);
    if (receiver >= 0) ::close(receiver);
  }
  PlainPair(const PlainPair&) = delete;
  PlainPair& operator=(const PlainPair&) = delete;
  int sender = -1;
  int receiver = -1;
};

// The anchor: the file read in blocks and sent; the other end reads and writes them to
// `target`; done when the whole file is written.
double PlainCopy(const QString& source, const QString& target, qint64 size) {
  PlainPair pair;
  return bench::Seconds([&] {
    std::thread receiving([&] {
      QFile out(target);
      if (!out.open(QIODevice::WriteOnly)) return;
      std::vector<char> block(65536);
      for (qint64 left = size; left > 0;) {
        const ssize_t got = ::recv(pair.receiver, block.data(), block.size(), 0);
        if (got <= 0) return;
        out.write(block.data(), got);
        left -= got;
      }
    });
    QFile in(source);
    if (in.open(QIODevice::ReadOnly)) {
      std::vector<char> block(65536);
      for (qint64 read = 0; (read = in.read(block.data(), qint64(block.size()))) > 0;)
        for (qint64 sent = 0; sent < read;) {
          const ssize_t put = ::send(pair.sender, block.data() + sent, size_t(read - sent), 0);
          if (put <= 0) break;
          sent += put;
        }
    }
    receiving.join();
  });
}

// The peer framing of a channel's stream: the whole length, four bytes little-endian, first.
template <typename Param>
Param Framed(Param param) {
  param.combine = 1;
  param.lengthOffset = 0;
  param.lengthKind = 6;
  param.networkOrder = 0;
  return param;
}

ComPtr<IBaseData> SessionConfig(DWORD targetUin, bool active, bool realtime) {
  ComPtr<IBaseData> config;
  if (!BaseData::CreateData(config.Put())) return nullptr;
  (void)config->SetDword(u"dwSessionId_LONGCNN_SES_CFG", kSessionId);
  (void)config->SetDword(u"dwTargetUin_LONGCNN_SES_CFG", targetUin);
  (void)config->SetBool(u"bActive_LONGCNN_SES_CFG", active ? TRUE : FALSE);
  (void)config->SetWord(u"wTargetLongCnnVer_LONGCNN_SES_CFG", ChannelPath::kOwnVersion);
  const GUID app{};
  CBuffer guid(&app, sizeof app);
  (void)config->SetMem(u"buf16AppGuid_LONGCNN_APP_CFG", guid.GetBuffer());
  (void)config->SetBool(u"bRealtimePreference_LONGCNN_APP_CFG", realtime ? TRUE : FALSE);
  return config;
}

// One end of the session: its framed stream, the direct TCP channel over it, and the long
// connection its file component uses.
struct End {
  bool Start(VTCPSocket* stream, DWORD targetUin, bool active, bool realtime) {
    ConnectionInfo info;
    info.remoteAddress = u"127.0.0.1"_s;
    info.targetUin = targetUin;
    info.protocolType = DWORD(ChannelPath::kTcp);
    info.connectionKind = ChannelPath::kDirect;
    info.ownVersion = ChannelPath::kOwnVersion;
    peerway::ChannelTransport transport;
    transport.tcp = stream;
    if (FAILED(peerway::StartChannel(peerway::ChannelKind::kTcpDirect, info, std::move(transport), setup)) ||
        FAILED(setup.As(channel)) || FAILED(setup->SetSessionConfig(SessionConfig(targetUin, active, realtime).get())))
      return false;
    connection = ChannelConnection::Make(channel.get());
    connection->Attach();
    connection->config->target = targetUin;
    connection->config->sessionId = kSessionId;
    connection->config->protocolType = ChannelPath::kTcp;
    connection->config->connectionType = kTcpConnectionType;
    connection->config->netType = kLanNetType;
    return true;
  }
  void Stop() {
    if (connection) connection->Detach();
    if (setup) (void)setup->Close();
  }
  int State() const {
    int state = -1;
    (void)setup->GetState(&state);
    return state;
  }
  ComPtr<ILongCnnChannelSetup> setup;
  ComPtr<ILongCnnChannel> channel;
  ComPtr<ChannelConnection> connection;
};

// The two ends of a hired direct TCP channel on 127.0.0.1.
class ChannelPair {
 public:
  bool Open() {
    UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s});
    VListenTCP* listener = nullptr;
    VConnectTCP* connector = nullptr;
    if (Network::CreateListenTCP(1, &listener) != 1 || Network::CreateConnectTCP(1, &connector) != 1) return false;
    m_listener = ComPtr<VListenTCP>::Adopt(listener);
    m_connector = ComPtr<VConnectTCP>::Adopt(connector);
    m_listener->AddSink(&m_accepted);
    if (!m_listener->Open(Framed(tagListenParam{})) || m_accepted.port == 0) return false;
    m_connector->AddSink(&m_connected);
    tagConnectParam connect;
    connect.host = u"127.0.0.1"_s;
    connect.port = m_accepted.port;
    if (!m_connector->Connect(Framed(connect))) return false;
    const bool connected = bench::WaitUntil([&] { return m_connected.stream && m_accepted.stream; }, kSetUpLimitMs);
    m_connector->RemoveSink(&m_connected);
    m_listener->RemoveSink(&m_accepted);
    m_listener->Close();
    if (!connected || !sender.Start(m_connected.stream.get(), kReceiverUin, true, false) ||
        !receiver.Start(m_accepted.stream.get(), kSenderUin, false, true) || FAILED(sender.channel->Hire()))
      return false;
    return bench::WaitUntil(
        [&] { return sender.State() == ChannelState::kHired && receiver.State() == ChannelState::kHired; },
        kSetUpLimitMs);
  }
  ~ChannelPair() {
    sender.Stop();
    receiver.Stop();
    UtilNetWorkHelper::SetLocalAddresses({});
  }
  SocketOptions SenderOptions() const { return OptionsOf(*m_connected.stream); }
  SocketOptions ReceiverOptions() const { return OptionsOf(*m_accepted.stream); }

  End sender;
  End receiver;

 private:
  ComPtr<VListenTCP> m_listener;
  ComPtr<VConnectTCP> m_connector;
  AcceptedStream m_accepted;
  ConnectedStream m_connected;
};

class SenderEnd final : public ComObject<SenderEnd, SingleThreadCount, IFileSenderSink> {
 public:
  bool done = false;
  DWORD result = 0;
  HRESULT OnTransferStart(IFileSender*) override { return S_OK; }
  HRESULT OnProgress(IFileSender*, DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT OnPaused(IFileSender*) override { return S_OK; }
  HRESULT OnResumed(IFileSender*) override { return S_OK; }
  HRESULT OnComplete(IFileSender*, DWORD value, IBaseData*) override {
    done = true;
    result = value;
    return S_OK;
  }

 private:
  ~SenderEnd() = default;
};

class ReceiverEnd final : public ComObject<ReceiverEnd, SingleThreadCount, IFileReceiverSink> {
 public:
  bool offered = false;
  bool done = false;
  DWORD result = 0;
  QString saved;
  HRESULT OnFileRequest(IFileReceiver*, BSTR, DWORD, BOOL, DWORD) override {
    offered = true;
    return S_OK;
  }
  HRESULT OnProgress(IFileReceiver*, DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT OnPaused(IFileReceiver*) override { return S_OK; }
  HRESULT OnResumed(IFileReceiver*) override { return S_OK; }
  HRESULT OnComplete(IFileReceiver*, DWORD value, IBaseData* data) override {
    done = true;
    result = value;
    if (data) (void)BaseData::GetStr(data, kSaveFileNameKey, saved);
    return S_OK;
  }

 private:
  ~ReceiverEnd() = default;
};

// One file through a new sender and receiver on the pair; the receiver accepts the offer into
// the receive folder as soon as it hears of it. False when the transfer failed.
bool ChannelCopy(ChannelPair& pair, const QString& source) {
  const ComPtr<peerway::CFileSender> sender = peerway::CFileSender::Make(ServiceSource());
  const ComPtr<peerway::CFileReceiver> receiver = peerway::CFileReceiver::Make();
  const ComPtr<SenderEnd> sent = SenderEnd::Make();
  const ComPtr<ReceiverEnd> received = ReceiverEnd::Make();
  (void)sender->Advise(sent.get());
  (void)receiver->Advise(received.get());
  if (FAILED(sender->SetLongConnection(pair.sender.connection.get())) ||
      FAILED(receiver->SetLongConnection(pair.receiver.connection.get())))
    return false;
  pair.sender.connection->Establish();
  pair.receiver.connection->Establish();
  DWORD reason = 0;
  if (FAILED(sender->SendFile(BStr(source).get(), &reason))) return false;
  bool accepted = false;
  const bool ended = bench::WaitUntil(
      [&] {
        if (received->offered && !accepted) {
          accepted = true;
          DWORD refusal = 0;
          if (FAILED(receiver->Accept(BStr(QString::fromUtf16(PathAlias::UserDataFileRecv)).get(), nullptr, &refusal,
                                      nullptr)))
            return true;
        }
        return sent->done && received->done;
      },
      kTransferLimitMs);
  (void)sender->Unadvise(sent.get());
  (void)receiver->Unadvise(received.get());
  (void)sender->SetLongConnection(nullptr);
  (void)receiver->SetLongConnection(nullptr);
  return ended && sent->result == FileTransferResult::kSuccess && received->result == FileTransferResult::kSuccess;
}

// The folders both sides use, inside one temporary folder: the sent file, the receive folder
// and the resume records' folder.
struct Folders {
  Folders() {
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    for (const char16_t* alias : {PathAlias::UserDataMisc, PathAlias::UserDataFileRecv}) {
      const QString name = QString::fromUtf16(alias);
      (void)StorageBase::FileView::DeleteFileView(name);
      const QString folder = dir.filePath(name.chopped(1));
      (void)QDir().mkpath(folder);
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder, name, 0, 0);
    }
  }
  ~Folders() {
    (void)StorageBase::FileView::DeleteFileView(QString::fromUtf16(PathAlias::UserDataMisc));
    (void)StorageBase::FileView::DeleteFileView(QString::fromUtf16(PathAlias::UserDataFileRecv));
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  // Empties the receive folder, so every run writes a new file under the same name.
  void ClearReceived() const {
    QDir received(dir.filePath(QString::fromUtf16(PathAlias::UserDataFileRecv).chopped(1)));
    for (const QString& name : received.entryList(QDir::Files)) (void)received.remove(name);
  }
  QTemporaryDir dir;
};

// A file of `size` bytes that differ from block to block.
bool WriteFile(const QString& path, qint64 size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray block(1 << 20, '\0');
  for (qint64 written = 0; written < size; written += block.size()) {
    for (qsizetype i = 0; i < block.size(); ++i) block[i] = char((written / block.size() * 31 + i * 7) & 0xFF);
    if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) < 0) return false;
  }
  return true;
}

void BM_FileTransferBesidePlainTcp(benchmark::State& state) {
  const qint64 size = state.range(0) << 20;
  Folders folders;
  const QString source = folders.dir.filePath(u"sent.bin"_s);
  const QString plainTarget = folders.dir.filePath(u"copied.bin"_s);
  if (!folders.dir.isValid() || !WriteFile(source, size)) return state.SkipWithError("cannot write the file");
  ChannelPair pair;
  if (!pair.Open()) return state.SkipWithError("no hired channel pair");
  {
    const PlainPair plain;
    if (OptionsOf(plain.sender) != pair.SenderOptions() || OptionsOf(plain.receiver) != pair.ReceiverOptions())
      return state.SkipWithError("the plain sockets' options differ from the channels'");
  }
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    folders.ClearReceived();
    bool copied = false;
    const double own = bench::Seconds([&] { copied = ChannelCopy(pair, source); });
    if (!copied) return state.SkipWithError("the transfer did not complete");
    mine.push_back(own);
    state.SetIterationTime(own);
    theirs.push_back(PlainCopy(source, plainTarget, size));
  }
  bench::Report(state, mine, theirs);
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_FileTransferBesidePlainTcp)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
