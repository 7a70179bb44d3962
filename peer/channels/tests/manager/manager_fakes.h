// What the channel manager and its pools meet, as tests drive it: channels whose state and
// facts the test sets, connectors that record their calls and report when told, the session's
// call-back, the client-server sender and the network environment.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>

#include "connectors/connector.h"
#include "interfaces/cs_processor.h"
#include "interfaces/net_env.h"
#include "interfaces/peer_channel.h"
#include "long_connection_config.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "shared/service_source.h"
#include "testing/stubs/fake_network_env.h"

namespace manager_test {

// Returns a copy that no longer depends on the buffer. A null buffer, a failed call and an empty
// buffer all give an empty array, so callers cannot tell them apart.
inline QByteArray Bytes(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size))) return {};
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The returned pointer has to keep the buffer alive by itself, as the local holder is gone when
// the function returns.
inline ComPtr<IBuffer> Buffer(const QByteArray& bytes) {
  CBuffer holder(bytes.constData(), DWORD(bytes.size()));
  return ComPtr<IBuffer>(holder.GetBuffer());
}

// A channel as the pools see it.
class FakeChannel final : public ComObject<FakeChannel, SingleThreadCount, ILongCnnChannelSetup, ILongCnnChannel> {
 public:
  FakeChannel(DWORD targetUin, WORD connectorId, WORD connectionType)
      : targetUin(targetUin), connectorId(connectorId), connectionType(connectionType) {}

  int state = ChannelState::kIdle;
  // When false, GetState fails and leaves its output untouched, whatever state holds.
  bool stateReadable = true;
  DWORD targetUin;
  WORD connectorId;
  WORD connectionType;
  BYTE lastFireReason = 0;
  // One entry for each SetSessionConfig call, in order. These are references to the objects passed
  // in, not copies.
  std::vector<ComPtr<IBaseData>> sessionConfigs;
  // The sink of the latest AdviseOwner call. UnadviseOwner does not clear it.
  ComPtr<ILongCnnChannelOwnerSink> owner;

  HRESULT GetState(int* out) override {
    if (!stateReadable) return E_FAIL;
    *out = state;
    return S_OK;
  }
  // Builds a fresh object from the fields on every call, so a test may change a field and the next
  // caller sees the new value. The caller receives the reference.
  HRESULT GetConnectionInfo(IBaseData** info) override {
    if (!BaseData::CreateData(info)) return E_FAIL;
    (*info)->SetWord(u"wConnectorId", connectorId);
    (*info)->SetDword(u"dwTargetUin", targetUin);
    (*info)->SetWord(u"wConnectionType", connectionType);
    return S_OK;
  }
  HRESULT GetQualityInfo(IBaseData** info) override {
    if (!BaseData::CreateData(info)) return E_FAIL;
    (*info)->SetByte(u"cLastFireReason", lastFireReason);
    return S_OK;
  }
  HRESULT SetSessionConfig(IBaseData* config) override {
    sessionConfigs.emplace_back(config);
    return S_OK;
  }
  HRESULT AdviseOwner(ILongCnnChannelOwnerSink* sink) override {
    owner = sink;
    return S_OK;
  }
  // From here on the calls fail with E_NOTIMPL, so code under test that comes to depend on one of
  // them sees an error instead of a silent success.
  HRESULT UnadviseOwner(ILongCnnChannelOwnerSink*) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT Advise(ILongCnnChannelSink*) override { return E_NOTIMPL; }
  HRESULT Unadvise(ILongCnnChannelSink*) override { return E_NOTIMPL; }
  HRESULT Send(IBaseData*, const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT Hire() override { return E_NOTIMPL; }
  HRESULT Fire(BYTE) override { return E_NOTIMPL; }
  HRESULT TakeOver(ILongCnnChannelHandover*) override { return E_NOTIMPL; }
  HRESULT GetReportData(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetRealtimeRecv(BOOL) override { return E_NOTIMPL; }

  // Converts to the interface the pools take and adds no reference; the caller's ComPtr must still
  // hold the channel.
  ILongCnnChannelSetup* setup() { return this; }

 private:
  // Private, so that a test cannot put a channel on the stack or delete it; it goes when its last
  // reference is released.
  ~FakeChannel() override = default;
};

// What one connector was asked, kept after the connector is gone.
struct ConnectorLog {
  WORD kind = 0;
  BOOL active = FALSE;
  // This vector and the next two grow together, one element per Connect call, so the same index in
  // all three describes the same call. A call without a peer address leaves an empty array.
  std::vector<ConnectorParams> connects;
  std::vector<QByteArray> peerListenInfos;
  std::vector<ComPtr<IBaseData>> specificParams;
  int stops = 0;
  bool destroyed = false;
};

// Does no networking. Connect stores the sink, and the test plays the outcome later through Finish
// or Bound. Both need an earlier Connect, because the sink is null until then.
class FakeConnector final : public CConDBase {
 public:
  explicit FakeConnector(std::shared_ptr<ConnectorLog> log) : m_log(std::move(log)) {}
  // The only sign of deletion a test gets: ConnectorFactory::live relies on this flag before it
  // hands out its pointer.
  ~FakeConnector() override { m_log->destroyed = true; }

  BOOL connectAnswer = TRUE;
  QByteArray listenInfo;  // a listening kind's own address, once known

  // Answers FALSE and leaves the output alone until the test has set an address. On success Detach
  // passes the reference on to the caller.
  BOOL GetListenInfo(IBuffer** out) override {
    if (listenInfo.isEmpty()) return FALSE;
    *out = Buffer(listenInfo).Detach();
    return TRUE;
  }
  BOOL Connect(ConnectorParams params, IBuffer** peer, IBaseData* specific) override {
    m_sink = params.sink;
    // Logged before the answer is given, so refused attempts are listed too.
    m_log->connects.push_back(params);
    m_log->peerListenInfos.push_back(peer ? Bytes(*peer) : QByteArray());
    m_log->specificParams.emplace_back(specific);
    return connectAnswer;
  }
  BOOL Stop() override {
    ++m_log->stops;
    return TRUE;
  }
  BOOL GetAddress(QString&, WORD&, QString&, WORD&, IBaseData**) override { return TRUE; }

  // The connector is on the call stack while the sink runs, so a sink that deleted it directly
  // would destroy an object whose method has not returned.
  void Finish(DWORD error, ILongCnnChannelSetup* channel) { m_sink->OnConnectFinish(this, error, channel); }
  void Bound(DWORD error, const QByteArray& info) {
    ComPtr<IBuffer> holder = info.isEmpty() ? ComPtr<IBuffer>() : Buffer(info);
    // Empty info reaches the sink as a valid address holding a null buffer. Otherwise holder keeps
    // the buffer alive for the length of the call.
    IBuffer* raw = holder.get();
    m_sink->OnConnectorBindInfo(this, error, &raw);
  }

 private:
  // Shared with the factory, so the destructor can still write to the log after the factory has
  // been cleared or destroyed.
  std::shared_ptr<ConnectorLog> m_log;
  VConnectorCallback* m_sink = nullptr;
};

// Makes fake connectors and keeps what each was asked; `live` finds a connector still owned
// by the manager.
class ConnectorFactory {
 public:
  // Copied into each connector as it is made, like listenInfo below. A later change affects only
  // connectors made afterwards.
  BOOL connectAnswer = TRUE;
  QByteArray listenInfo;

  // The caller owns the returned connector. The factory keeps a plain pointer and the log, both
  // added at the same index, which is what live depends on.
  CConDBase* operator()(WORD kind, BOOL active) {
    auto log = std::make_shared<ConnectorLog>();
    log->kind = kind;
    log->active = active;
    auto* connector = new FakeConnector(log);
    connector->connectAnswer = connectAnswer;
    connector->listenInfo = listenInfo;
    logs.push_back(log);
    connectors.push_back(connector);
    return connector;
  }
  std::vector<WORD> kinds() const {
    std::vector<WORD> made;
    for (const auto& log : logs) made.push_back(log->kind);
    return made;
  }
  // Indexes start at 0 again afterwards. Connectors still in use are not deleted and keep writing
  // to their own logs.
  void clear() {
    logs.clear();
    connectors.clear();
  }
  // The log is asked first because the stored pointer dangles once the connector is deleted. The
  // index must be one of a connector made since the last clear.
  FakeConnector* live(std::size_t index) const { return logs[index]->destroyed ? nullptr : connectors[index]; }

  std::vector<std::shared_ptr<ConnectorLog>> logs;

 private:
  std::vector<FakeConnector*> connectors;
};

// The session's call-back: records each report; `answer` is what it says to them.
class RecordingCallback final : public ComObject<RecordingCallback, SingleThreadCount, ISinkHelper> {
 public:
  struct Report {
    LONG code;
    ComPtr<IBaseData> data;
  };
  std::vector<Report> reports;
  HRESULT answer = S_OK;
  BYTE hireErrorToSet = 0;  // code 4: written back when non-zero

  HRESULT OnResult(LONG code, IBaseData* data) override {
    // Stores a reference to the same object, so a hire error written back below shows up in the
    // recorded report as well.
    reports.push_back({code, ComPtr<IBaseData>(data)});
    if (code == ChnMgrCallbackCode::kPeerHired && hireErrorToSet)
      data->SetByte(LongCnnKey::kHireErrorCode, hireErrorToSet);
    return answer;
  }
  std::vector<LONG> codes() const {
    std::vector<LONG> all;
    for (const auto& report : reports) all.push_back(report.code);
    return all;
  }

 private:
  ~RecordingCallback() override = default;
};

class RecordingSender final : public ComObject<RecordingSender, SingleThreadCount, ICSSender> {
 public:
  struct Sent {
    ComPtr<IBaseData> request;
    ComPtr<IProtocolParseBase> coder;
    ComPtr<ICSReplySink> sink;
  };
  std::vector<Sent> sent;
  std::vector<ComPtr<IBaseData>> cancelled;
  HRESULT answer = S_OK;

  HRESULT SendCommand(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG) override {
    // A refused request is not recorded, so sent lists only what the sender accepted. Each entry
    // holds the reply sink, through which a test can answer later.
    if (FAILED(answer)) return answer;
    sent.push_back({ComPtr<IBaseData>(request), ComPtr<IProtocolParseBase>(coder), ComPtr<ICSReplySink>(sink)});
    return answer;
  }
  HRESULT CancelBySink(ICSReplySink*) override { return S_OK; }
  HRESULT CancelByRequest(IBaseData* request) override {
    // Kept by reference so that tests can compare identity with the request they expected to be
    // withdrawn.
    cancelled.emplace_back(request);
    return S_OK;
  }

 private:
  ~RecordingSender() override = default;
};

using testing_stubs::FakeNetworkEnv;

inline constexpr GUID kAppGuid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"_guid;

// A session's configuration with every key the manager reads.
inline ComPtr<CLongConnectionConfig> SessionConfig(DWORD sessionId, BOOL active, DWORD targetUin) {
  auto config = CLongConnectionConfig::Make();
  (void)config->SetSessionId(sessionId);
  (void)config->SetActive(active);
  (void)config->SetTargetUin(targetUin);
  (void)config->SetAppGuid(&kAppGuid);
  (void)config->SetApplyType(3);
  ComPtr<IBaseData> data;
  // The target version is written through the configuration's data object and not through a
  // setter. If GetData fails, the configuration comes back without it.
  if (SUCCEEDED(config->GetData(data.Put()))) data->SetWord(LongCnnKey::kTargetVer, 1234);
  return config;
}

}  // namespace manager_test
