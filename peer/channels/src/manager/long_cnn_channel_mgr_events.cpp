// What reaches the channel manager from outside: its connectors' reports, its channels'
// Hires and closes, the peer's notices and relay instructions, and the sender's time-outs.
#include "codec/long_cnn_bodies.h"
#include "helpers/bound_method.h"
#include "manager/channel_mgr_log.h"
#include "manager/channel_mgr_sinks.h"
#include "manager/connector_context.h"
#include "manager/long_cnn_channel_mgr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

using peerway::PrepareEntry;
using peerway::SessionMapId;
using peerway::SessionRecord;
using peerway::channel_mgr::Log;

namespace {

// These values travel in wSubCmd and name the sender's role, so the receiver looks up its own
// session with the opposite role: 101 from an active peer concerns the local passive session, 102
// the local active one.
constexpr WORD kNoticeFromActive = 101;
constexpr WORD kNoticeFromPassive = 102;

// Builds a receiving coder for the given body kind and runs it over the bytes. The result is null
// when the body is null, no coder can be made or decoding fails, so callers test the pointer
// before reading a field.
ComPtr<IBaseData> DecodeBody(peerway::LongCnnBody kind, IBuffer* body) {
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> decoded;
  // Short-circuit order matters: the coder is dereferenced only after its creation succeeded.
  if (!body || FAILED(peerway::CreateLongCnnBodyCoder(kind, peerway::BodyRole::Receiving, coder.put())) ||
      FAILED(coder->Decode(body, decoded.put(), nullptr)))
    return {};
  return decoded;
}

// Supplies a buffer object for notice fields that carry no content. The creation result is
// dropped, so the returned pointer is whatever CreateBuffer left in it.
ComPtr<IBuffer> EmptyBuffer() {
  ComPtr<IBuffer> buffer;
  (void)BaseData::CreateBuffer(buffer.put());
  return buffer;
}

}  // namespace

// A connector reports its local connection information here, or an error. The information takes
// one of two routes: a providing attempt sends its own notice, while any other attempt offers it
// to the session's callback for the handshake and falls back to a notice when the callback refuses
// and the peer is known to be waiting.
void CLongCnnChannelMgr::OnConnectorBindInfo(CConDBase* connector, DWORD dwError, IBuffer** ppListenInfo) {
  PrepareEntry* entry = m_pools->FindPrepareByConnector(connector);
  const SessionRecord* found = entry ? m_pools->FindSession(entry->sessionMapId) : nullptr;
  // Covers both an unknown connector and an attempt whose session is no longer registered; the
  // report is dropped in either case.
  if (!found) return;
  // A copy, not the pool's record: the callback below runs outside code that may call back into
  // the manager, and the session's fields and callback are still needed afterwards.
  const SessionRecord session = *found;
  // Set before the error check, so a failed report also counts as received.
  entry->bindInfoReceived = true;
  if (dwError) {
    Log(u"Bind失败,SMID[%u] ConID[%u]", unsigned(entry->sessionMapId), unsigned(entry->connectorId));
    m_pools->MarkPrepareFailed(entry);
    return;
  }
  // A null list is treated as no information; otherwise only its first buffer is used.
  IBuffer* bindInfo = ppListenInfo ? *ppListenInfo : nullptr;
  if (entry->provide) {
    Log(u"收到连接信息,自己通知到对方,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(entry->connectorId));
    if (!NotifyConnectorInfoToTarget(*entry, session, bindInfo)) m_pools->MarkPrepareFailed(entry);
    return;
  }
  // The context packs the attempt's sequence number and connector id with the bind information.
  // The peer needs the sequence number to address its answer to this very attempt, as
  // OnConnectorNotice does on this side.
  CBuffer context = peerway::BuildConnectorContext(entry->sequenceId, entry->connectorId, bindInfo);
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return;
  data->SetDword(LongCnnKey::kNoticeSessionId, session.sessionId);
  data->SetDword(LongCnnKey::kNoticeResult, kConnectorInfoReady);
  data->SetMem(LongCnnKey::kNoticeBindInfo, context.GetBuffer());
  data->SetWord(LongCnnKey::kNoticeConnectorId, entry->connectorId);
  // Kept in a local because the entry may be gone once the callback returns, and the fallback's
  // log line still prints it.
  const WORD connectorId = entry->connectorId;
  Log(u"收到连接信息,通过握手协议(Request或Accept)发送到对方,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]",
      session.targetUin, session.sessionId, int(session.bActive), int(connectorId));
  // Success means the session took the information over for its handshake, so nothing more is sent
  // from here.
  if (SUCCEEDED(session.callback->OnResult(ChnMgrCallbackCode::kConnectorInfo, data.get()))) return;
  // The handshake has gone: only a peer that already waits for this information hears it.
  entry = m_pools->FindPrepareByConnector(connector);
  // The entry is looked up again rather than reused, since the callback may have removed the
  // attempt. Touching the old pointer without this lookup could access freed memory.
  if (!entry) return;
  // peerWaiting is set on attempts started by the peer's notice or relay instruction. Without it,
  // and with the handshake refused, no one would use this attempt's information, so it is removed
  // instead of being marked failed.
  if (!entry->peerWaiting) {
    m_pools->RemovePrepare(entry);
    return;
  }
  Log(u"收到连接信息,通过握手协议发送失败,因为对方已经在等待本信息,自己发送,dwTargetUin[%u] SID[%u] "
      u"bActive[%d],wCnnId[%d]",
      session.targetUin, session.sessionId, int(session.bActive), int(connectorId));
  if (!NotifyConnectorInfoToTarget(*entry, session, bindInfo)) m_pools->MarkPrepareFailed(entry);
}

// Sends the attempt's context to the peer as a client-server notice. It returns false when the
// sender, a required configuration value, the coder or the request object is unavailable, or when
// the send is refused. It does not touch the attempt's failure state; callers mark the attempt
// failed on false.
bool CLongCnnChannelMgr::NotifyConnectorInfoToTarget(PrepareEntry& entry, const SessionRecord& session,
                                                     IBuffer* bindInfo) {
  ILongConnectionConfig* config = session.config.get();
  DWORD targetUin = 0;
  DWORD restricted = 0;
  ComPtr<IBuffer> app;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> request;
  const auto sender = FindService<ICSSender>(m_services);
  // The target and the application id are mandatory, and a successful call that yields a null
  // application buffer is rejected too, because the buffer is stored in the request below.
  if (!sender || FAILED(config->GetTargetUin(&targetUin)) || FAILED(config->GetAppGuidBuffer(app.put())) || !app ||
      FAILED(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::ConnectorInfo, peerway::BodyRole::Sending,
                                             coder.put())) ||
      !BaseData::CreateData(request.put()))
    return false;
  // Nothing stored reads as no restriction.
  (void)config->GetRestrictedNetworkProtocol(&restricted);
  CBuffer context = peerway::BuildConnectorContext(entry.sequenceId, entry.connectorId, bindInfo);
  request->SetMem(u"buf16AppGuid", app.get());
  request->SetWord(u"wLongCnnVer", peerway::kLongCnnVersion);
  request->SetWord(u"wRestrictedNetProtocol", WORD(restricted));
  request->SetDword(u"dwSessionId", session.sessionId);
  // The local role goes out unflipped: an active session sends 101, which the peer's
  // OnConnectorNotice turns into a search for its passive session.
  request->SetWord(u"wSubCmd", session.bActive ? kNoticeFromActive : kNoticeFromPassive);
  request->SetMem(u"bufwContextData", context.GetBuffer());
  // The temporary owner returned by EmptyBuffer lives until the end of the full statement, so the
  // raw pointer stays valid for the duration of the call.
  request->SetMem(u"bufCLTempKey", EmptyBuffer().get());
  request->SetMem(u"bufwReservedField", EmptyBuffer().get());
  request->SetWord(u"wCsCmdNo:", peerway::LongCnnCmd::kCommand);
  request->SetWord(u"wSubCmdNo:", peerway::LongCnnCmd::kConnectorInfo);
  request->SetDword(u"dwToUin", targetUin);
  if (FAILED(sender->SendCommand(request.get(), coder.get(), m_replySink.get(), 1))) {
    Log(u"NotifyConnectorInfoToTarget failed");
    return false;
  }
  // Remembered only once the sender accepted the request. OnCCExTimeOut receives the same request
  // object and finds the attempt through it, so a time-out fails the right attempt.
  entry.pendingNotice = request;
  return true;
}

// Final report of a connector. A success either stays in the prepare pool until the session asks
// for a channel, or moves straight to the busy pool and is handed over, depending on the attempt's
// provide flag.
void CLongCnnChannelMgr::OnConnectFinish(CConDBase* connector, DWORD dwError, ILongCnnChannelSetup* pChannel) {
  PrepareEntry* entry = m_pools->FindPrepareByConnector(connector);
  // An attempt already marked failed is ignored even if its connector succeeds late, so a channel
  // is not delivered for an attempt that was given up.
  const SessionRecord* found = entry && !entry->failed ? m_pools->FindSession(entry->sessionMapId) : nullptr;
  if (!found) return;
  const SessionRecord session = *found;
  // A zero error code without a channel counts as a failure as well.
  if (dwError || !pChannel) {
    Log(u"连接失败,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d] ErrCode[%d]", session.targetUin, session.sessionId,
        int(session.bActive), int(entry->connectorId), int(dwError));
    m_pools->MarkPrepareFailed(entry);
    return;
  }
  // This local reference keeps the channel alive through the pool move and the session's callback,
  // whatever happens to the entry meanwhile.
  const ComPtr<ILongCnnChannelSetup> channel(pChannel);
  entry->channel = channel;
  (void)channel->AdviseOwner(m_ownerSink.get());
  // The channel is already stored in the entry and its owner sink is set, so a Hire or close that
  // arrives while it waits can be matched by FindPrepareByChannel.
  if (!entry->provide) {
    Log(u"连接成功,等待上层GetChannel时提供,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(entry->connectorId));
    return;
  }
  Log(u"连接成功,移入Busy通道池中,提供给上层,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
      session.sessionId, int(session.bActive), int(entry->connectorId));
  // Runs before the move because it reads the session id and connection type from the entry, which
  // is handed to the busy pool next and not used again here.
  m_pools->ClearProvide(entry->sessionMapId, entry->connectionType);
  m_pools->PrepareToBusy(session, entry);
  (void)ProvideChannel(session, ChnMgrCallbackCode::kChannelProvided, channel.get());
}

// Routes by command number and returns the handler's result unchanged. S_OK therefore also covers
// notices that a handler recognised but chose to ignore.
HRESULT CLongCnnChannelMgr::OnCCExDataCome(DWORD command, IBaseData* header, IBuffer* body) {
  if (command == peerway::LongCnnCmd::kConnectorInfoPush) {
    Log(u"OnCCExDataCome IM_MSG_CENTER_LONGCNN_NOTIFY wCmd=[%d]", int(command));
    return OnConnectorNotice(header, body);
  }
  if (command == peerway::LongCnnCmd::kUseRelayServerPush) {
    Log(u"OnCCExDataCome CMD_USE_RELAY_SERVER wCmd=[%d]", int(command));
    return OnUseRelayServer(header, body);
  }
  return E_FAIL;
}

// The peer's connection information either feeds the attempt it answers or, when it comes from the
// active side, starts a matching passive attempt. Notices that are malformed, carry session id 0
// or have an unknown subcommand are ignored with S_OK; an unreadable context gives E_FAIL.
HRESULT CLongCnnChannelMgr::OnConnectorNotice(IBaseData* header, IBuffer* body) {
  const ComPtr<IBaseData> notice = DecodeBody(peerway::LongCnnBody::ConnectorInfo, body);
  WORD subCommand = 0;
  DWORD sessionId = 0;
  if (!notice || FAILED(notice->GetWord(u"wSubCmd", &subCommand)) ||
      FAILED(notice->GetDword(u"dwSessionId", &sessionId)) || sessionId == 0 ||
      (subCommand != kNoticeFromActive && subCommand != kNoticeFromPassive))
    return S_OK;
  // The sender's role is inverted here: 102 from a passive peer gives TRUE, 101 from an active
  // peer gives FALSE.
  const BOOL localActive = subCommand == kNoticeFromPassive;
  SessionMapId id = 0;
  const SessionRecord* found = m_pools->FindSession(sessionId, localActive, &id);
  DWORD fromUin = 0;
  // Only the session's peer may steer its connectors.
  if (!found || !header || FAILED(header->GetDword(u"dwFromUin", &fromUin)) || fromUin != found->targetUin) {
    Log(u"收到CC连接信息,但业务已经不存在,SID[%u] bActive[%d]", sessionId, int(localActive));
    return S_OK;
  }
  // Copied because starting a connector may call back into the manager while the record is still
  // in use.
  const SessionRecord session = *found;
  CBuffer contextBytes;
  peerway::ConnectorContext peer;
  if (!BaseData::GetMem(notice.get(), u"bufwContextData", contextBytes) ||
      !peerway::ReadConnectorContext(contextBytes.GetData(), contextBytes.GetSize(), peer))
    return E_FAIL;
  // The peer names its own connector kind, while the pools and switches on this side work with the
  // local kind that pairs with it.
  const WORD local = peerway::LocalCounterpart(peer.connectorId);
  IBuffer* bindInfo = peer.bindInfo.PeekBuffer();
  // Sequence number, session and local kind must all match, so an answer meant for an earlier
  // attempt of the same kind does not feed the current one.
  if (PrepareEntry* entry = m_pools->FindPrepareBySequence(peer.sequenceId, id, local)) {
    // An attempt that no longer has a connector has nothing to start, and the notice is dropped.
    if (!entry->connector) return S_OK;
    ConnectorParams params;
    if (!BuildConnectorParams(this, peerway::ConnectionTypeOf(peer.connectorId), session.config.get(), params))
      return S_OK;
    Log(u"收到CC连接信息,找到对应连接,启动之,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(local));
    if (!entry->connector->Connect(params, &bindInfo, nullptr)) m_pools->MarkPrepareFailed(entry);
    return S_OK;
  }
  // A passive peer only answers attempts the active side began. With no attempt matching its
  // sequence number the answer is stale, and starting a new attempt from it would leave the two
  // ends out of step.
  if (subCommand == kNoticeFromPassive) {
    Log(u"收到CC连接信息,并且携带了指定SourceId,没有找到对应的Prepare通道,wSourceID[%d]", int(peer.sequenceId));
    return S_OK;
  }
  if (!IsConnectorEnabled(session, local)) {
    Log(u"IsConnectorEnabled failed,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d],Passive Recv Notify",
        session.targetUin, session.sessionId, int(session.bActive), int(local));
    return S_OK;
  }
  std::unique_ptr<PrepareEntry> created = NewAttempt(id, session, local, peerway::ConnectionTypeOf(local));
  if (!created) {
    Log(u"创建Connector[%d]失败", int(local));
    return E_FAIL;
  }
  // Adopts the peer's number in place of the one NewAttempt gave. The information sent back then
  // carries it, and the peer can find its own attempt by it.
  created->sequenceId = peer.sequenceId;
  // Lets OnConnectorBindInfo send a notice itself if the handshake can no longer carry the
  // information.
  created->peerWaiting = true;
  // The pool must own the entry before Connect runs, because the connector's reports are resolved
  // through FindPrepareByConnector and dropped when nothing is found.
  PrepareEntry* entry = m_pools->AddPrepare(std::move(created));
  ConnectorParams params;
  // The connector has not been started at this point, so the entry is simply removed; after a
  // refused Connect it is marked failed instead.
  if (!BuildConnectorParams(this, entry->connectionType, session.config.get(), params)) {
    m_pools->RemovePrepare(entry);
    return E_FAIL;
  }
  Log(u"收到CC连接信息,没有找到对应连接,启动新的Prepare通道进行连接,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]",
      session.targetUin, session.sessionId, int(session.bActive), int(local));
  if (!entry->connector->Connect(params, &bindInfo, nullptr)) {
    m_pools->MarkPrepareFailed(entry);
    return E_FAIL;
  }
  return S_OK;
}

// Handles the active peer's instruction to use a relay: join the room it already applied for, or
// apply for one. It validates the sender, picks the connector kind, refuses a duplicate and then
// starts the attempt with the relay's parameters.
HRESULT CLongCnnChannelMgr::OnUseRelayServer(IBaseData* header, IBuffer* body) {
  const ComPtr<IBaseData> relay = DecodeBody(peerway::LongCnnBody::UseRelayServer, body);
  DWORD sessionId = 0;
  DWORD fromUin = 0;
  CBuffer app;
  if (!relay || !header || FAILED(relay->GetDword(u"dwSessionId", &sessionId)) ||
      FAILED(header->GetDword(u"dwFromUin", &fromUin)) || !BaseData::GetMem(relay.get(), u"buf16AppGuid", app))
    return E_FAIL;
  SessionMapId id = 0;
  // The role is fixed to FALSE because the instruction comes from the active side, so only a
  // passive local session can be meant.
  const SessionRecord* found = m_pools->FindSession(sessionId, FALSE, &id);
  CBuffer sessionApp;
  ComPtr<IBuffer> sessionAppBuffer;
  if (found && SUCCEEDED(found->config->GetAppGuidBuffer(sessionAppBuffer.put()))) sessionApp = sessionAppBuffer.get();
  // Session id, application id and sender must all agree with the registered session. A failed
  // read of the local application id leaves sessionApp empty, which is then compared like any
  // other value.
  if (!found || sessionApp != app || found->targetUin != fromUin) {
    Log(u"收到CC连接信息,但业务已经不存在,SID[%u] bActive[%d]", sessionId, 0);
    return S_FALSE;
  }
  const SessionRecord session = *found;
  BYTE serverType = 0;
  BYTE ordered = 0;
  if (FAILED(relay->GetByte(u"cRelayServerType", &serverType)) || FAILED(relay->GetByte(u"cOrdered", &ordered)))
    return E_FAIL;
  // The ordered flag picks opening over applying, and the server type picks the transport. For
  // example, ordered 1 with type 2 selects kRelayOpenTcp, while ordered 0 with type 1 selects
  // kRelayApplyUdp.
  WORD kind = 0;
  if (ordered) {
    Log(u"收到CMD_USE_RELAY_SERVER, 对方让自己去OpenRoom,TargetUin[%u] SNID[%u] bActive[%d]\r\n", session.targetUin,
        session.sessionId, int(session.bActive));
    if (serverType == 1) {
      kind = ConnectorKind::kRelayOpenUdp;
    } else if (serverType == 2) {
      kind = ConnectorKind::kRelayOpenTcp;
    } else {
      Log(u"未知类型cRelayServerType[%d],不支持,忽略该处理,TargetUin[%u] SNID[%u] bActive[%d]\r\n", int(serverType),
          session.targetUin, session.sessionId, int(session.bActive));
      return S_OK;
    }
  } else {
    Log(u"收到CMD_USE_RELAY_SERVER, 对方让自己去ApplyRoom cRelayServerType[%d],TargetUin[%u] SNID[%u] bActive[%d]\r\n",
        int(serverType), session.targetUin, session.sessionId, int(session.bActive));
    kind = serverType == 1 ? ConnectorKind::kRelayApplyUdp : ConnectorKind::kRelayApplyTcp;
  }
  // One attempt per kind and session: a repeated instruction fails here and leaves the running
  // attempt untouched.
  if (m_pools->FindPrepare(id, kind)) {
    Log(u"ERROR:Active方定好了群通知Passive去Open,或者Active方要求Passive方去Apply群,Passive以前应该没有启动过此连接,"
        u"但却已经启动了,cRelayServerType[%d],TargetUin[%u] SNID[%u] bActive[%d]\r\n",
        int(serverType), session.targetUin, session.sessionId, int(session.bActive));
    return E_FAIL;
  }
  if (!IsConnectorEnabled(session, kind)) {
    Log(u"IsConnectorEnabled failed,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d],PassiveStartRelayServer",
        session.targetUin, session.sessionId, int(session.bActive), int(kind));
    return S_OK;
  }
  std::unique_ptr<PrepareEntry> created = NewAttempt(id, session, kind, peerway::ConnectionTypeOf(kind));
  if (!created) {
    Log(u"Create Connector fail wCnnType[%u] bActive[%d]", unsigned(kind), int(session.bActive));
    return E_FAIL;
  }
  // The peer gave the instruction and expects this side's information, so a refused handshake must
  // not silently end the attempt.
  created->peerWaiting = true;
  PrepareEntry* entry = m_pools->AddPrepare(std::move(created));
  ConnectorParams params;
  ComPtr<IBaseData> param;
  // Everything the connector needs is gathered before it starts; a missing piece removes the
  // attempt that was just added.
  if (!BuildConnectorParams(this, entry->connectionType, session.config.get(), params) ||
      !BaseData::CreateData(param.put()) || !FillRelayParams(id, session, kind, relay.get(), param.get())) {
    m_pools->RemovePrepare(entry);
    return E_FAIL;
  }
  // No peer bind information is passed, unlike in OnConnectorNotice: what the relay connector
  // needs travels in the specific parameter.
  if (!entry->connector->Connect(params, nullptr, param.get())) {
    m_pools->MarkPrepareFailed(entry);
    return E_FAIL;
  }
  return S_OK;
}

// Applying kinds are passed on to FillApplyParams and need nothing from the instruction. Opening
// kinds get the room's address, port, key and number copied from it, followed by the session's
// target values.
bool CLongCnnChannelMgr::FillRelayParams(SessionMapId id, const SessionRecord& session, WORD kind, IBaseData* relay,
                                         IBaseData* param) {
  if (kind != ConnectorKind::kRelayOpenTcp && kind != ConnectorKind::kRelayOpenUdp)
    return FillApplyParams(id, session, param);
  // The room the peer applied for, under the names the opening connectors read.
  const std::pair<const char16_t*, const char16_t*> room[] = {{u"dwRelayServerIP", u"dwOpenRelayServerIP"},
                                                              {u"wRelayServerPort", u"wOpenRelayServerPort"},
                                                              {u"buf16byteRoomKey", u"bufOpenRoomKey"},
                                                              {u"dwRelayServerRoomNumber", u"dwOpenRoomNo"}};
  // All four values are required. A missing one returns false, and the caller then drops the
  // attempt before it connects.
  for (const auto& [from, to] : room)
    if (!BaseData::CopyValue(relay, param, from, to)) return false;
  return FillTargetParams(session, param);
}

// The peer wants to use a pooled channel for a session. The channel is searched for in the idle,
// busy and prepare pools in that order, moved to busy if needed, and then offered to the session.
// The error byte works both ways: it brings the peer's code in and takes the local verdict out, so
// a refused Hire still returns S_OK. E_FAIL is returned for a channel found in none of the pools.
HRESULT CLongCnnChannelMgr::OnHire(BYTE* error, DWORD sessionId, BOOL active, ILongCnnChannelSetup* channel) {
  if (!error || !channel) return E_INVALIDARG;
  // Saved first because *error may be overwritten below, and the final log needs to tell a new
  // local error from one the peer sent.
  const BYTE incoming = *error;
  SessionMapId id = 0;
  const SessionRecord* found = m_pools->FindSession(sessionId, active, &id);
  if (peerway::IdleEntry* idle = m_pools->FindIdle(channel)) {
    // A Hire that already carries an error is no request for the channel, so it stays idle and the
    // session is not told.
    if (incoming) {
      Log(u"Idle通道收到Hire,但带了错误代码,不处理,dwTargetUin[%u] wCnnId[%d] ErrCode[%d]", idle->targetUin,
          int(idle->connectorId), int(incoming));
      return S_OK;
    }
    if (!found) {
      Log(u"Idle通道收到Hire,但没有找到对应业务,dwTargetUin[%u] wCnnId[%d],SID[%u] bActive[%d]", idle->targetUin,
          int(idle->connectorId), sessionId, int(active));
      *error = HireCode::kNoSession;
      return S_OK;
    }
    Log(u"IdleChn OnHire,Move To BusyChnPool,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", found->targetUin,
        sessionId, int(active), int(idle->connectorId));
    // The move comes before the session hears of the channel, so anything the session does in its
    // callback already sees it as busy.
    m_pools->IdleToBusy(id, *found, idle);
  } else if (const peerway::BusyEntry* busy = m_pools->FindBusy(channel)) {
    if (!found) {
      Log(u"错误：Busy通道收到Hire,但没有找到对应业务SID[%u] bActive[%d]", sessionId, int(active));
      *error = HireCode::kNoSession;
      return S_OK;
    }
    // The busy entry records which session holds the channel, and the Hire is consistent only if
    // it names that same session. A nonzero incoming code is not filtered out in this branch, so
    // the session learns of it.
    if (busy->sessionMapId == id) {
      Log(u"BusyChn OnHire,dwTargetUin[%u] SID[%u] bActive[%d]", found->targetUin, sessionId, int(active));
    } else {
      // Both ends grabbed the channel for different sessions at the same time.
      const SessionRecord* holder = m_pools->FindSession(busy->sessionMapId);
      Log(u"警告: Busy通道收到Hire,但不是同一个业务 SID[%u] !=  BusyChn.SID[%u],双方互相抢夺通道,同时对冲失败",
          sessionId, holder ? holder->sessionId : 0u);
      *error = HireCode::kUnexpectedError;
    }
  } else if (PrepareEntry* prepared = m_pools->FindPrepareByChannel(channel)) {
    if (incoming) {
      Log(u"Prepare通道收到Hire,但带了错误代码,不处理,wCnnId[%d] ErrCode[%d]", int(prepared->connectorId),
          int(incoming));
      return S_OK;
    }
    if (!found) {
      Log(u"Prepare通道收到Hire,但没有找到对应业务,wCnnId[%d],SID[%u] bActive[%d]", int(prepared->connectorId),
          sessionId, int(active));
      *error = HireCode::kNoSession;
      return S_OK;
    }
    // A prepared channel belongs to the session that started the attempt. A Hire for another
    // session is refused and the channel stays where it is.
    if (prepared->sessionMapId != id) {
      Log(u"错误: Prepare通道收到Hire,但不是同一个业务 SMAPDI[%u] !=  BusyChn.SMAPDI[%u]", unsigned(id),
          unsigned(prepared->sessionMapId));
      *error = HireCode::kUnexpectedError;
      return S_OK;
    }
    Log(u"PrepareChn OnHire,Move to busyChnPool,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", found->targetUin,
        sessionId, int(active), int(prepared->connectorId));
    m_pools->PrepareToBusy(*found, prepared);
  } else {
    *error = HireCode::kNotPooled;
    Log(u"错误：收到Hire,但居然不再任何一个通道中,SID[%u] bActive[%d]", sessionId, int(active));
    return E_FAIL;
  }
  // The session is known to exist here, since each branch returns early when it was not found. The
  // copy outlasts changes the callback may make to the registered sessions.
  const SessionRecord session = *found;
  (void)ProvideChannel(session, ChnMgrCallbackCode::kPeerHired, channel, error);
  // Logs only an error that arose on this side: 0 in and nonzero out. A code that was already
  // nonzero on arrival is not reported again.
  if (incoming == 0 && *error != 0)
    Log(u"注意: OnCallbackHire,Return ErrCode dwTargetUin[%u] SID[%u] bActive[%d],Errcode[%d] ", session.targetUin,
        sessionId, int(active), int(*error));
  return S_OK;
}

// Only a prepared channel changes state here: its attempt is marked failed. For idle and busy
// channels this handler just writes a log line.
HRESULT CLongCnnChannelMgr::OnClosed(IBaseData*, ILongCnnChannelSetup* channel) {
  if (PrepareEntry* prepared = m_pools->FindPrepareByChannel(channel)) {
    const SessionRecord* session = m_pools->FindSession(prepared->sessionMapId);
    // The session may already have been unregistered while its channel still exists, so the log
    // prints zeros instead of dereferencing null.
    Log(u"PreparChn OnChannelClose,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session ? session->targetUin : 0u,
        session ? session->sessionId : 0u, session ? int(session->bActive) : 0, int(prepared->connectorId));
    m_pools->MarkPrepareFailed(prepared);
  } else if (const peerway::IdleEntry* idle = m_pools->FindIdle(channel)) {
    Log(u"IdleChn OnChannelClose,dwTargetUin[%u] wCnnId[%d]", idle->targetUin, int(idle->connectorId));
  } else if (const peerway::BusyEntry* busy = m_pools->FindBusy(channel)) {
    const SessionRecord* session = m_pools->FindSession(busy->sessionMapId);
    Log(u"BusyChn\u3000OnChannelClose,dwTargetUin[%u] SID[%u] bActive[%d]", session ? session->targetUin : 0u,
        session ? session->sessionId : 0u, session ? int(session->bActive) : 0);
  }
  return S_OK;
}

// Fails the attempt whose notice was never delivered, since the peer has not received the
// information it needs to connect. A request that matches no pending notice, such as one whose
// attempt has been removed, is ignored.
HRESULT CLongCnnChannelMgr::OnCCExTimeOut(IBaseData* request) {
  PrepareEntry* entry = m_pools->FindPrepareByNotice(request);
  if (!entry) return S_OK;
  const SessionRecord* session = m_pools->FindSession(entry->sessionMapId);
  Log(u"OnCCExTimeOut,发送CC消息超时失败,dwTargetUin[%u] SID[%d] bActive[%d],CnnId[%u]",
      session ? session->targetUin : 0u, session ? int(session->sessionId) : 0, session ? int(session->bActive) : 0,
      unsigned(entry->connectorId));
  m_pools->MarkPrepareFailed(entry);
  return S_OK;
}
