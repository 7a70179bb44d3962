/*
 * Keeps a connector's session parameters and both addresses and takes it from the search for the
 * peer to the final report. KeepParams has to run first: the search, the reports and the channel
 * record all read what it stores. FindPeerAddress then fills the target address or asks the owner
 * for it through the sink. A listening side goes through SetListenInfo and ReportBindInfo instead,
 * and an attempt ends in FinishWithChannel or ReportFailure, inside which the owner may delete the
 * connector.
 */
#include "connectors/connector_common.h"

#include <cstdarg>
#include <cstring>

#include "codec/relay_room_codec.h"
#include "helpers/published_address.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_kinds.h"
#include "network/net_helper.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"

namespace {

constexpr DWORD kListenInfoSize = 6;

}  // namespace

CConDCommon::CConDCommon(WORD kind, const char16_t* tag, ServiceSource services)
    : m_kind(kind), m_tag(tag), m_services(std::move(services)) {}

CConDCommon::~CConDCommon() = default;

BOOL CConDCommon::GetListenInfo(IBuffer** ppListenInfo) {
  DWORD size = 0;
  // An empty buffer counts as no listen info, and on failure the holder is left untouched. On
  // success the temporary ComPtr adds a reference that Detach passes to the caller, so
  // m_listenInfo keeps its own.
  if (!ppListenInfo || !m_listenInfo || FAILED(m_listenInfo->GetSize(&size)) || size == 0) return FALSE;
  *ppListenInfo = ComPtr<IBuffer>(m_listenInfo).Detach();
  return TRUE;
}

BOOL CConDCommon::GetAddress(QString& selfIP, WORD& selfPort, QString& targetIP, WORD& targetPort, IBaseData**) {
  selfIP = m_selfIP;
  selfPort = m_selfPort;
  targetIP = m_targetIP;
  targetPort = m_targetPort;
  return TRUE;
}

CConDCommon::PeerAddress CConDCommon::FindPeerAddress(IBuffer** ppListenInfo, IBaseData* pSpecificParam) {
  IBuffer* listenInfo = ppListenInfo ? *ppListenInfo : nullptr;
  DWORD size = 0;
  BYTE* bytes = nullptr;
  if (listenInfo && SUCCEEDED(listenInfo->GetSize(&size)) && size > 0) {
    // Listen info that is present but malformed ends the search; it does not fall back to
    // pSpecificParam. Bytes after the sixth are ignored.
    if (size < kListenInfoSize || FAILED(listenInfo->GetData(&bytes)) || !bytes) return PeerAddress::kUndecodable;
    DWORD address = 0;
    std::memcpy(&address, bytes, sizeof address);
    // The port's high byte comes first: 0x1F, 0x40 gives 0x1F40, which is 8000. The address above
    // is copied without swapping, as SetListenInfo wrote it.
    const WORD port = WORD(bytes[4] << 8 | bytes[5]);
    if (address == 0 || port == 0) return PeerAddress::kUndecodable;
    m_targetIP = UtilNetWorkHelper::IPToString(address);
    m_targetPort = port;
    return PeerAddress::kFound;
  }
  DWORD address = 0;
  WORD port = 0;
  // Both values must be readable and non-zero; half an address counts as none and leads to the
  // request below.
  if (pSpecificParam && SUCCEEDED(pSpecificParam->GetDword(u"dwTargetIP", &address)) &&
      SUCCEEDED(pSpecificParam->GetWord(u"wTargetPort", &port)) && address != 0 && port != 0) {
    m_targetIP = UtilNetWorkHelper::IPToString(address);
    m_targetPort = port;
    return PeerAddress::kFound;
  }
  LogSession(u"启动连接,需要通知对方Listen,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  IBuffer* none = nullptr;
  // Error 0 with an empty holder is what marks this call as a request and not as a listen report.
  if (m_sink) m_sink->OnConnectorBindInfo(this, 0, &none);
  return PeerAddress::kAskedOwner;
}

void CConDCommon::KeepParams(const ConnectorParams& params) {
  m_sink = params.sink;
  m_targetUin = params.dwTargetUin;
  m_sessionId = params.dwSessionId;
  m_active = params.bActive;
  m_appGuid = params.AppGuid;
  m_targetLongCnnVer = WORD(params.wTargetLongCnnVer);
  m_connectionType = params.dwConnectionType;
}

void CConDCommon::SetListenInfo(DWORD address, WORD port) {
  // An address no peer can reach is never published: the listen info stays empty.
  if (!peerway::IsPublishableAddress(address)) return;
  ComPtr<IBuffer> info;
  BYTE* bytes = nullptr;
  // m_listenInfo is replaced only once the new buffer is filled, so a failure here never leaves a
  // half-written one behind.
  if (!BaseData::CreateBuffer(info.Put()) || FAILED(info->SetSize(kListenInfoSize, &bytes)) || !bytes) return;
  std::memcpy(bytes, &address, sizeof address);
  bytes[4] = BYTE(port >> 8);
  bytes[5] = BYTE(port);
  m_listenInfo = info;
}

void CConDCommon::ReportBindInfo(DWORD error) {
  if (!m_sink) return;
  // The holder is a local pointer without a reference of its own: a callee that overwrites it does
  // not change m_listenInfo.
  IBuffer* info = m_listenInfo.get();
  m_sink->OnConnectorBindInfo(this, error, &info);
}

void CConDCommon::ReportFailure(DWORD code) {
  if (m_sink) m_sink->OnConnectFinish(this, code, nullptr);
}

void CConDCommon::FinishWithChannel(peerway::ChannelKind kind, const PathFacts& facts, VTCPSocket* tcp,
                                    VUDPObject* udp) {
  peerway::ChannelTransport transport;
  transport.tcp = tcp;
  transport.udp = udp;
  FinishWithChannel(kind, facts, std::move(transport));
}

void CConDCommon::FinishWithChannel(peerway::ChannelKind kind, const PathFacts& facts,
                                    peerway::ChannelTransport transport) {
  ConnectionInfo info;
  // An address that is switched off here stays at the record's default, so the channel is not told
  // of it.
  if (facts.withOwnAddress) {
    info.localAddress = m_selfIP;
    info.localPort = m_selfPort;
  }
  if (facts.withPeerAddress) {
    info.remoteAddress = m_targetIP;
    info.remotePort = m_targetPort;
  }
  info.targetUin = m_targetUin;
  info.appGuid = m_appGuid;
  info.sessionId = m_sessionId;
  info.connectionKind = facts.connectionKind;
  info.protocolType = DWORD(facts.protocolType);
  info.connectorId = m_kind;
  info.netType = facts.netType;
  info.ownVersion = ChannelPath::kOwnVersion;
  info.targetVersion = m_targetLongCnnVer;
  info.connectionType = m_connectionType;

  transport.services = m_services;  // the channel finds the own Uin where its connector does
  ComPtr<ILongCnnChannelSetup> channel;
  // A success code without a channel is also treated as a failure.
  if (FAILED(peerway::StartChannel(kind, info, std::move(transport), channel)) || !channel) {
    ReportFailure(ConnectFinish::kChannelFailed);
    return;
  }
  // The local ComPtr holds the channel through the call and releases it afterwards. It does not
  // depend on this object, which may be gone by then.
  if (m_sink) m_sink->OnConnectFinish(this, ConnectFinish::kSuccess, channel.get());
}

void CConDCommon::Log(const char16_t* format, ...) const {
  va_list args;
  va_start(args, format);
  const QString text = port::FormatWide(format, args);
  va_end(args);
  // The finished text goes in as an argument of "%s", so a percent sign inside it is not read as a
  // format again.
  ModuleLog::Write(u"-", 0, u"--", 2, m_tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}

DWORD CConDCommon::OwnUin() const { return peerway::OwnUin(m_services); }
