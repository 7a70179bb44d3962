/*
 * Drives one handshake as a state machine over m_state. An operation checks the state, builds a
 * command and sends it, and moves the state on only when Send returns S_OK. The server's answers
 * then come in through OnReply or OnTimeOut and the peer's commands through OnPush; both paths
 * change the state first and report to the owner after. SetOwner must come before any operation
 * that sends, and the object must be held by a shared_ptr, because the call-backs use
 * shared_from_this.
 */
#include "handshake/long_cnn_hand_shaker.h"

#include <array>
#include <cstring>

#include <QRandomGenerator>

#include "codec/context_extensions.h"
#include "codec/long_cnn_bodies.h"
#include "helpers/bound_method.h"
#include "helpers/peer_identity.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/net_env.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr char16_t kHandShakerTag[] = u"CLongCnnHandShaker";
constexpr DWORD kTempKeySize = 16;
constexpr LONG kWaitForReply = 1;

// "wNetworkType" of a handshake.
constexpr WORD kPublicAddress = 3;
constexpr WORD kNatWithoutProxy = 2;

// The temporary key comes from the system's cryptographic source, so that no two handshakes
// share one and nobody can foresee it.
CBuffer MakeTempKey() {
  // Four 32-bit words make up the 16 bytes of the key.
  std::array<quint32, kTempKeySize / sizeof(quint32)> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return CBuffer(words.data(), kTempKeySize);
}

// The size is checked before the copy, so a field of the wrong length is refused and guid stays as
// it was.
bool ReadGuid(IBaseData* data, LPCWSTR name, GUID& guid) {
  CBuffer bytes;
  if (!BaseData::GetMem(data, name, bytes) || bytes.GetSize() != sizeof(GUID)) return false;
  std::memcpy(&guid, bytes.GetData(), sizeof(GUID));
  return true;
}

void SetBytes(IBaseData* data, LPCWSTR name, const void* bytes, DWORD size) {
  CBuffer buffer(bytes, size);
  (void)data->SetMem(name, buffer.GetBuffer());
}

// Puts the field in with no bytes, so that it is present rather than missing.
void SetEmpty(IBaseData* data, LPCWSTR name) {
  CBuffer empty;
  (void)data->SetMem(name, empty.GetBuffer());
}

// Gives the fallback when the object is null or the getter fails, even if the getter has already
// written to value.
template <typename T, typename Getter>
T ValueOr(IBaseData* data, LPCWSTR name, Getter getter, T fallback) {
  T value = fallback;
  if (!data || FAILED((data->*getter)(name, &value))) return fallback;
  return value;
}

// A filter that lets one push command through to the sink.
ComPtr<IBaseData> PushFilter(DWORD pushCommand) {
  // The filter is an "info" array with one item whose "cmd" is the command as hexadecimal text;
  // 0xff12 becomes the string "0xff12". An empty pointer means it could not be built, and
  // Subscribe then fails.
  ComPtr<IBaseData> filter;
  ComPtr<IBaseArray> info;
  ComPtr<IBaseData> item;
  if (!BaseData::CreateData(filter.Put()) || FAILED(filter->CreateArray(u"info", info.Put())) || !info ||
      FAILED(info->CreateData(item.Put())) || !item)
    return {};
  const QString command = QStringLiteral("0x") + QString::number(pushCommand, 16);
  (void)item->SetStr(u"cmd", BaseData::Wide(command));
  return filter;
}

// The colon is part of the key. A request without the field gives 0.
WORD SubCommandOf(IBaseData* request) { return ValueOr<WORD>(request, u"wSubCmdNo:", &IBaseData::GetWord, 0); }

}  // namespace

CLongCnnHandShaker::CLongCnnHandShaker(ServiceSource services)
    : m_services(std::move(services)),
      m_replySink(CCsReplyAdapter<CLongCnnHandShaker>::Make(this, &CLongCnnHandShaker::OnReply,
                                                            &CLongCnnHandShaker::OnTimeOut)),
      m_pushSink(CCsReceiverAdapter<CLongCnnHandShaker>::Make(this, &CLongCnnHandShaker::OnPush)) {}

// The sinks are counted objects that were handed to the login connection and to the push
// registration, so they may outlive this object; detaching them cuts their way back to it.
CLongCnnHandShaker::~CLongCnnHandShaker() {
  Unsubscribe();
  m_replySink->Detach();
  m_pushSink->Detach();
}

HRESULT CLongCnnHandShaker::SetOwner(ILongCnnHandShakerSink* owner) {
  if (!owner) return E_INVALIDARG;
  m_owner = owner;
  return S_OK;
}

// ---- operations ----

HRESULT CLongCnnHandShaker::Request(IBaseData* config, IBaseData* extensions) {
  // Only an idle handshaker may send a request. A request that fails later returns the state to
  // kIdle, so the owner may then try again.
  if (!m_owner || m_state != HandShakerState::kIdle) return E_ACCESSDENIED;
  if (!config) return E_INVALIDARG;
  DWORD peerUin = 0;
  DWORD sessionId = 0;
  GUID application;
  if (FAILED(config->GetDword(LongCnnKey::kTargetUin, &peerUin)) ||
      FAILED(config->GetDword(LongCnnKey::kSessionId, &sessionId)) ||
      !ReadGuid(config, LongCnnKey::kAppGuid, application))
    return E_INVALIDARG;
  const ComPtr<IBaseData> request =
      BuildHandshake(LongCnnCmd::kHandshakeRequest, peerUin, sessionId, application, config, extensions);
  if (!request) return E_FAIL;
  // Subscribed before sending, because the peer's answer may arrive even before the server's
  // acknowledgement. If the second subscription fails, the first is taken back.
  if (!Subscribe(LongCnnCmd::kHandshakeReplyPush) || !Subscribe(LongCnnCmd::kHandshakeCancelPush)) {
    Unsubscribe();
    return E_FAIL;
  }
  if (const HRESULT hr = Send(request.get()); hr != S_OK) {
    Unsubscribe();
    return hr;
  }
  // Stored only after a successful send, so a failed attempt leaves the earlier values and the
  // idle state untouched.
  m_request = request;
  m_peerUin = peerUin;
  m_application = application;
  m_sessionId = sessionId;
  m_state = HandShakerState::kRequestSent;
  return S_OK;
}

HRESULT CLongCnnHandShaker::AcceptIncoming(IBuffer* body, IBaseData* pushHeader, IBaseData** request,
                                           IBaseData** context) {
  // A missing header or request pointer is answered like a wrong state, with E_ACCESSDENIED; only
  // a missing body gives E_INVALIDARG.
  if (!m_owner || m_state != HandShakerState::kIdle || !pushHeader || !request) return E_ACCESSDENIED;
  if (!body) return E_INVALIDARG;
  DWORD peerUin = 0;
  if (FAILED(pushHeader->GetDword(u"dwFromUin", &peerUin))) return E_INVALIDARG;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> incoming;
  DWORD sessionId = 0;
  GUID application;
  if (FAILED(CreateLongCnnBodyCoder(LongCnnBody::HandshakeRequest, BodyRole::Receiving, coder.Put())) ||
      FAILED(coder->Decode(body, incoming.Put(), pushHeader)) || !incoming ||
      FAILED(incoming->GetDword(u"dwSessionId", &sessionId)) || !ReadGuid(incoming.get(), u"buf16AppGuid", application))
    return E_FAIL;
  // A caller that asks for the context gets an object even when the request brought none: an empty
  // one is then made and also set in the request.
  ComPtr<IBaseData> contextData;
  if (context && (FAILED(incoming->GetData(u"dataContextData", contextData.Put())) || !contextData) &&
      (!BaseData::CreateData(contextData.Put()) || FAILED(incoming->SetData(u"dataContextData", contextData.get()))))
    return E_FAIL;
  // This side sends the reply itself, so the only push it waits for is the peer's cancel.
  if (!Subscribe(LongCnnCmd::kHandshakeCancelPush)) {
    Unsubscribe();
    return E_FAIL;
  }
  // From here on Reply, Refuse and Cancel take the peer, session and application from these
  // members. The output pointers are written only on this success path, and the caller owns the
  // references it gets.
  m_peerUin = peerUin;
  m_sessionId = sessionId;
  m_application = application;
  m_state = HandShakerState::kIncomingTaken;
  *request = incoming.Detach();
  if (context) *context = contextData.Detach();
  return S_OK;
}

// Answers the peer and session remembered by AcceptIncoming. A null config is accepted, and the
// restrictions are then sent as 0. If building or sending fails the state stays kIncomingTaken, so
// the caller may reply again or refuse instead.
HRESULT CLongCnnHandShaker::Reply(IBaseData* config, IBaseData* extensions) {
  if (!m_owner || !m_peerUin || !m_sessionId || m_state != HandShakerState::kIncomingTaken) return E_ACCESSDENIED;
  const ComPtr<IBaseData> reply =
      BuildHandshake(LongCnnCmd::kHandshakeReply, m_peerUin, m_sessionId, m_application, config, extensions);
  if (!reply) return E_FAIL;
  if (const HRESULT hr = Send(reply.get()); hr != S_OK) return hr;
  m_request = reply;
  m_state = HandShakerState::kReplySent;
  return S_OK;
}

// A refusal travels as a cancel command; the character type kResponderRefuses sets it apart from
// the requester's cancel.
HRESULT CLongCnnHandShaker::Refuse(IBaseData* reason) {
  if (!m_owner || !m_peerUin || !m_sessionId || m_state != HandShakerState::kIncomingTaken) return E_ACCESSDENIED;
  const ComPtr<IBaseData> refusal = BuildCancel(LongCnnCmd::kResponderRefuses, LongCnnCmd::kCancelRefusal, reason);
  if (!refusal) return E_FAIL;
  if (const HRESULT hr = Send(refusal.get()); hr != S_OK) return hr;
  m_request = refusal;
  m_state = HandShakerState::kRefusalSent;
  return S_OK;
}

// Sends nothing, so the peer is not told. The state change alone bars a later Reply or Refuse.
HRESULT CLongCnnHandShaker::Ignore(IBaseData*) {
  if (m_state != HandShakerState::kIncomingTaken) return E_ACCESSDENIED;
  m_state = HandShakerState::kIgnored;
  return S_OK;
}

// Open in far more states than the other operations, so a handshake can be cancelled before or
// after its command was acknowledged. A cancel already sent, or one received from the peer, bars
// it.
HRESULT CLongCnnHandShaker::Cancel(IBaseData* reason) {
  if (!m_owner || !m_peerUin || !m_sessionId || m_state == HandShakerState::kCancelSent ||
      m_state == HandShakerState::kCancelledByPeer)
    return E_ACCESSDENIED;
  const WORD cancelType = ValueOr<WORD>(reason, u"wCancelType", &IBaseData::GetWord, LongCnnCmd::kCancelByCaller);
  const ComPtr<IBaseData> cancel = BuildCancel(LongCnnCmd::kRequesterCancels, cancelType, reason);
  if (!cancel) return E_FAIL;
  // Withdrawn only after the cancel has been built, so a failure to build leaves the pending
  // command in place.
  WithdrawPending();
  if (const HRESULT hr = Send(cancel.get()); hr != S_OK) return hr;
  m_request = cancel;
  m_state = HandShakerState::kCancelSent;
  return S_OK;
}

HRESULT CLongCnnHandShaker::GetInfo(GUID* application, DWORD* sessionId, DWORD* peerUin, DWORD) const {
  // While idle there is no handshake to describe, so the call is refused before the pointers are
  // looked at.
  if (m_state == HandShakerState::kIdle) return E_ACCESSDENIED;
  if (!application || !sessionId || !peerUin) return E_INVALIDARG;
  *application = m_application;
  *sessionId = m_sessionId;
  *peerUin = m_peerUin;
  return S_OK;
}

// Unlike GetInfo this works in any state; it gives 0 until a handshake has set the peer.
HRESULT CLongCnnHandShaker::GetPeerUin(DWORD* peerUin) const {
  if (!peerUin) return E_INVALIDARG;
  *peerUin = m_peerUin;
  return S_OK;
}

// ---- the server's answers and the peer's pushes ----

HRESULT CLongCnnHandShaker::OnReply(IBaseData* reply, IBaseData* request) {
  // An answer without a return code counts as a failure, with 0xFFFFFFFF as its code.
  const DWORD code = ValueOr<DWORD>(reply, u"dwRetCode", &IBaseData::GetDword, 0xFFFFFFFF);
  if (code == 0) {
    OnAcknowledged(request, true, nullptr);
    return S_OK;
  }
  // The refusal's code and text go with the failure, so that the owner can tell it from a
  // time-out.
  ComPtr<IBaseData> failure;
  if (!BaseData::CreateData(failure.Put())) return E_OUTOFMEMORY;
  (void)failure->SetDword(HandShakerKey::kSendCmdReplyCode, code);
  QString prompt;
  if (BaseData::GetStr(reply, u"strRetMsg", prompt))
    (void)failure->SetStr(HandShakerKey::kServerPrompt, BaseData::Wide(prompt));
  OnAcknowledged(request, false, failure.get());
  return S_OK;
}

// Passes no failure data, so the owner gets an empty object, without the reply code that a
// server's refusal carries.
HRESULT CLongCnnHandShaker::OnTimeOut(IBaseData* request) {
  OnAcknowledged(request, false, nullptr);
  return S_OK;
}

// Reads the server's answer by the current state: the same success means request, reply or refusal
// delivered, depending on what was sent last. A failed reply or refusal goes back to
// kIncomingTaken, so that the owner can answer again.
void CLongCnnHandShaker::OnAcknowledged(IBaseData* request, bool delivered, IBaseData* failure) {
  // The owner may drop its last reference during Report; this one keeps the object alive until the
  // method returns.
  const auto keep = shared_from_this();
  ComPtr<IBaseData> data(failure);
  if (!data && !BaseData::CreateData(data.Put())) return;
  switch (m_state) {
    case HandShakerState::kRequestSent:
      // With the request undelivered no push is expected; a new Request subscribes afresh.
      if (!delivered) Unsubscribe();
      // Set before the report, because the owner may call Request again from inside it.
      m_state = delivered ? HandShakerState::kRequestDelivered : HandShakerState::kIdle;
      Report(delivered ? HandShakerEvent::kRequestDelivered : HandShakerEvent::kRequestFailed, data.get());
      return;
    case HandShakerState::kReplySent:
      if (!delivered) m_state = HandShakerState::kIncomingTaken;
      Report(delivered ? HandShakerEvent::kReplyDelivered : HandShakerEvent::kReplyFailed, data.get());
      return;
    case HandShakerState::kRefusalSent:
      m_state = delivered ? HandShakerState::kRefusalDelivered : HandShakerState::kIncomingTaken;
      Report(delivered ? HandShakerEvent::kRefusalDelivered : HandShakerEvent::kRefusalFailed, data.get());
      return;
    case HandShakerState::kCancelSent:
      // The answer to the command that Cancel withdrew may still come in, and must not be taken
      // for the cancel's own. The state stays kCancelSent whether or not the cancel was delivered.
      if (SubCommandOf(request) == LongCnnCmd::kHandshakeCancel)
        Report(delivered ? HandShakerEvent::kCancelDelivered : HandShakerEvent::kCancelFailed, data.get());
      return;
    default:
      return;  // a late answer, e.g. after the peer's reply came first
  }
}

HRESULT CLongCnnHandShaker::OnPush(DWORD command, IBaseData* header, IBuffer* body) {
  // The peer's reply counts only while a request is out, acknowledged or not. In other states it
  // is passed over, whereas a cancel is looked at in any state.
  const bool reply = command == LongCnnCmd::kHandshakeReplyPush &&
                     (m_state == HandShakerState::kRequestSent || m_state == HandShakerState::kRequestDelivered);
  if (!reply && command != LongCnnCmd::kHandshakeCancelPush) return S_OK;
  if (!header) return E_INVALIDARG;
  DWORD from = 0;
  if (FAILED(header->GetDword(u"dwFromUin", &from))) return E_INVALIDARG;
  // The filter selects by command alone, so pushes meant for other handshakes arrive here too.
  // Peer, session and application must all match; a push that differs in one of them is no error
  // and returns S_OK.
  if (from != m_peerUin) return S_OK;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> decoded;
  if (FAILED(CreateLongCnnBodyCoder(reply ? LongCnnBody::HandshakeReply : LongCnnBody::HandshakeCancel,
                                    BodyRole::Receiving, coder.Put())) ||
      FAILED(coder->Decode(body, decoded.Put(), header)) || !decoded)
    return E_FAIL;
  DWORD sessionId = 0;
  if (FAILED(decoded->GetDword(u"dwSessionId", &sessionId)) || sessionId != m_sessionId) return S_OK;
  GUID application;
  if (!ReadGuid(decoded.get(), u"buf16AppGuid", application) || application != m_application) {
    // Drops the braces: 36 characters from the second one on are the GUID's digits and hyphens.
    auto bare = [](const GUID& guid) { return guid.ToString().mid(1, 36); };
    ModuleLog::Write(u"-", 0, u"--", 2, kHandShakerTag,
                     u" wCmd = [%d],guid不一致[%s] != come [%s],Sid[%u],m_dwTargetUin[%u]", int(command),
                     BaseData::Wide(bare(m_application)), BaseData::Wide(bare(application)), m_sessionId, m_peerUin);
    return S_OK;
  }
  const auto keep = shared_from_this();
  if (reply)
    OnPeerReply(decoded.get());
  else
    OnPeerCancel(decoded.get());
  return S_OK;
}

// The peer can only answer a request that reached it, so a reply that overtakes the server's
// acknowledgement proves delivery. The owner then gets kRequestDelivered first and kPeerAccepted
// after it, the usual order; the late acknowledgement finds kPeerAccepted and is dropped.
void CLongCnnHandShaker::OnPeerReply(IBaseData* reply) {
  if (m_state == HandShakerState::kRequestSent) {
    ModuleLog::Write(u"-", 0, u"--", 2, kHandShakerTag,
                     u"没有收到Request的服务器应答就先收到了对方的Accept信令，认为Request发送成功 [%u]", m_sessionId);
    ComPtr<IBaseData> empty;
    if (!BaseData::CreateData(empty.Put())) return;
    m_state = HandShakerState::kRequestDelivered;
    Report(HandShakerEvent::kRequestDelivered, empty.get());
    // If the owner cancels inside the first report, for example, the state is now kCancelSent, and
    // the acceptance must not overwrite it.
    if (m_state != HandShakerState::kRequestDelivered) return;  // the owner moved on meanwhile
  }
  m_state = HandShakerState::kPeerAccepted;
  Report(HandShakerEvent::kPeerAccepted, reply);
}

// The same command means two things. In kRequestDelivered it is the peer's refusal and is reported
// without a cancel type; in the other states it ends the handshake as cancelled by the peer. A
// repeated cancel is dropped.
void CLongCnnHandShaker::OnPeerCancel(IBaseData* cancel) {
  if (m_state == HandShakerState::kCancelledByPeer) return;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return;
  CBuffer reason;
  (void)BaseData::GetMem(cancel, u"bufwCancelReason", reason);
  (void)data->SetMem(u"bufwCancelReason", reason.GetBuffer());
  if (m_state == HandShakerState::kRequestDelivered) {
    m_state = HandShakerState::kPeerRefused;
    Report(HandShakerEvent::kPeerRefused, data.get());
    return;
  }
  (void)data->SetWord(u"wCancelType", ValueOr<WORD>(cancel, u"wCancelType", &IBaseData::GetWord, 0));
  m_state = HandShakerState::kCancelledByPeer;
  // The handshake is over, so the last command sent is withdrawn before the owner hears of it.
  WithdrawPending();
  Report(HandShakerEvent::kCancelledByPeer, data.get());
}

// ---- helpers ----

ComPtr<IBaseData> CLongCnnHandShaker::BuildHandshake(WORD subCommand, DWORD peerUin, DWORD sessionId,
                                                     const GUID& application, IBaseData* config,
                                                     IBaseData* extensions) {
  // The address and network type are asked for at each call, so a reply carries the values of the
  // moment it is built.
  const auto environment = FindService<INetworkEnv>(m_services);
  if (!environment) return {};
  DWORD wanIp = 0;
  WORD wanPort = 0;
  BYTE proxyType = 0;
  BOOL natDirect = FALSE;
  BOOL publicDirect = FALSE;
  if (FAILED(environment->GetWanAddress(&wanIp, &wanPort)) ||
      FAILED(environment->GetNetworkType(&proxyType, &natDirect, &publicDirect)))
    return {};
  // A public address wins over the proxy type and gives 3. Otherwise proxy type 0 gives 2, and
  // another type goes out as its own number, so 1 stays 1.
  const WORD networkType = publicDirect ? kPublicAddress : proxyType == 0 ? kNatWithoutProxy : WORD(proxyType);
  CBuffer records;
  ComPtr<IBaseData> request;
  if (!BuildContextExtensions(extensions, records) ||
      !CsCmd::MakeCmdData(LongCnnCmd::kCommand, subCommand, request.Put()))
    return {};
  // The LAN address and port fields below are filled with the WAN values as well.
  SetBytes(request.get(), u"buf16AppGuid", &application, sizeof(GUID));
  (void)request->SetWord(u"wLongCnnVer", kLongCnnVersion);
  (void)request->SetWord(u"wRestrictedNetProtocol",
                         ValueOr<WORD>(config, LongCnnKey::kRestrictedNetworkProtocol, &IBaseData::GetWord, 0));
  (void)request->SetDword(u"dwSessionId", sessionId);
  CBuffer key = MakeTempKey();
  (void)request->SetMem(u"bufCLTempKey", key.GetBuffer());
  (void)request->SetDword(u"dwInetWANIP", wanIp);
  (void)request->SetWord(u"wWANPort", wanPort);
  (void)request->SetDword(u"dwInetLANIP", wanIp);
  (void)request->SetWord(u"wLANPort", wanPort);
  (void)request->SetByte(u"cRestrictedChannelType",
                         ValueOr<BYTE>(config, LongCnnKey::kRestrictedChannelType, &IBaseData::GetByte, 0));
  (void)request->SetWord(u"wNetworkType", networkType);
  (void)request->SetWord(u"wSubCmd", 0);
  (void)request->SetMem(u"bufwContextData", records.GetBuffer());
  SetEmpty(request.get(), u"bufwReservedField");
  (void)request->SetDword(u"dwToUin", peerUin);
  return request;
}

// Takes the identity from the members, so Request or AcceptIncoming must have succeeded first;
// Refuse and Cancel check for a peer and session that are not zero.
ComPtr<IBaseData> CLongCnnHandShaker::BuildCancel(WORD characterType, WORD cancelType, IBaseData* reason) {
  ComPtr<IBaseData> cancel;
  if (!CsCmd::MakeCmdData(LongCnnCmd::kCommand, LongCnnCmd::kHandshakeCancel, cancel.Put())) return {};
  SetBytes(cancel.get(), u"buf16AppGuid", &m_application, sizeof(GUID));
  (void)cancel->SetWord(u"wLongCnnVer", kLongCnnVersion);
  (void)cancel->SetDword(u"dwSessionId", m_sessionId);
  (void)cancel->SetWord(u"wCharacterType", characterType);
  (void)cancel->SetWord(u"wCancelType", cancelType);
  // Stays empty when there is no reason or it has no text; the field is set either way.
  CBuffer text;
  if (reason) (void)BaseData::GetMem(reason, u"bufwCancelReason", text);
  (void)cancel->SetMem(u"bufwCancelReason", text.GetBuffer());
  (void)cancel->SetWord(u"wSubCmd", 0);
  SetEmpty(cancel.get(), u"bufwContextData");
  (void)cancel->SetDword(u"dwToUin", m_peerUin);
  return cancel;
}

HRESULT CLongCnnHandShaker::Send(IBaseData* request) {
  const WORD subCommand = SubCommandOf(request);
  // The body coder must fit the sub-command. Refusals and cancels share the last kind, which also
  // takes whatever is neither request nor reply.
  const LongCnnBody kind = subCommand == LongCnnCmd::kHandshakeRequest ? LongCnnBody::HandshakeRequest
                           : subCommand == LongCnnCmd::kHandshakeReply ? LongCnnBody::HandshakeReply
                                                                       : LongCnnBody::HandshakeCancel;
  ComPtr<IProtocolParseBase> coder;
  const auto sender = FindService<ICSSender>(m_services);
  if (!sender || FAILED(CreateLongCnnBodyCoder(kind, BodyRole::Sending, coder.Put()))) return E_FAIL;
  // The answer comes back through m_replySink to OnReply or OnTimeOut. Callers compare the result
  // with S_OK instead of using FAILED, so another success code also counts as not sent.
  return sender->SendCommand(request, coder.get(), m_replySink.get(), kWaitForReply);
}

// Does nothing before the first send. The result is ignored, since the command may already have
// been answered.
void CLongCnnHandShaker::WithdrawPending() {
  if (!m_request) return;
  if (const auto sender = FindService<ICSSender>(m_services)) (void)sender->CancelByRequest(m_request.get());
}

bool CLongCnnHandShaker::Subscribe(DWORD pushCommand) {
  const ComPtr<IBaseData> filter = PushFilter(pushCommand);
  if (!filter || !CsCmd::RegisterExtension(uuidof<ICSReceiverSink>(), filter.get(), m_pushSink.get())) return false;
  // One flag stands for both push commands, as they are registered with the same sink.
  m_subscribed = true;
  return true;
}

void CLongCnnHandShaker::Unsubscribe() {
  if (!m_subscribed) return;
  // Cleared at once, so a further call, such as the destructor's after a failed request, does
  // nothing.
  m_subscribed = false;
  (void)CsCmd::UnregisterExtension(uuidof<ICSReceiverSink>(), m_pushSink.get());
}

void CLongCnnHandShaker::Report(DWORD event, IBaseData* data) {
  // The local reference keeps the owner alive during the call. The owner may call back into this
  // object meanwhile, so callers must not rely on m_state afterwards without checking it again.
  if (const ComPtr<ILongCnnHandShakerSink> owner = m_owner) (void)owner->OnHandShakerReport(this, event, data);
}

}  // namespace peerway
