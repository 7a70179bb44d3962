#include "buddy_session.h"

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/msg_storage.h"
#include "kernel/cs_request.h"
#include "kernel/messages/msg_util.h"
#include "msg_log.h"
#include "peer_lookups.h"
#include "port/answer_as.h"
#include "session_codecs.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace sessions {

namespace {

constexpr WORD kCommand = 9;
constexpr WORD kPushCode = 9;
constexpr std::size_t kMaxPieces = 20;

}  // namespace

CBuddySession::CBuddySession() : m_statusSink(CImageStatusForwarder<CBuddySession>::create(this)) {
  if (!CsCmd::RegisterExtension(uuidof<IC2CImageStatusSink>(), nullptr, m_statusSink.get()))
    msglog::Assert(u"注册传图片扩展失败"_s);
}

CBuddySession::~CBuddySession() {
  m_statusSink->Detach();
  if (!CsCmd::UnregisterExtension(uuidof<IC2CImageStatusSink>(), m_statusSink.get()))
    msglog::Assert(u"注销传图片扩展失败"_s);
  if (m_peer) (void)MsgUtil::CloseMsgRecords(QString::fromUtf16(MsgAspect::kBuddy), m_peer);
}

HRESULT CBuddySession::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CBuddySession::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (pointId != uuidof<IC2CImageStatusSink>()) return E_NOINTERFACE;
  *provider = ComPtr<IUnknown>(static_cast<IC2CImageStatusSink*>(m_statusSink.get())).detach();
  return S_OK;
}

HRESULT CBuddySession::SendMsg(IIMMsgPack* pack, ISendResultSink* sink) {
  if (!pack) return E_INVALIDARG;
  if (m_peer == 0) return E_FAIL;
  CBuffer body;
  if (!MsgUtil::EncodeMsgBody(pack, body)) return E_INVALIDARG;
  ComPtr<IC2CImageTransferMgr> pictures;
  if (CsCmd::GetService(pictures.put()) && pictures) (void)pictures->SendImages(m_peer, pack);
  std::vector<CBuffer> pieces;
  if (!MsgUtil::SplitMsgBody(body, pieces) || pieces.empty() || pieces.size() > kMaxPieces) return E_FAIL;

  (void)m_seen.SeenBefore(pack);  // an echo of this message is not stored again
  StoredMessage stored = StoreMessage(m_peer, pack, true);
  peer_lookups::AddRecent(m_peer, DWORD(MsgUtil::GetMsgTime(pack)));
  const LONG sequence = ++m_sendCounter;

  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kCommand, 0, m_peer, request.put())) {
    SetSendState(stored, MsgSendState::kFailed);
    return E_FAIL;
  }
  (void)request->SetByte(u"cMsgType", 1);
  (void)request->SetMem(u"bufMsg", body.GetBuffer());
  (void)request->SetDword(u"dwInternalSeq", DWORD(sequence));
  if (FAILED(SendData<CBuddyMsgCodec>(request.get(), static_cast<ICSReplySink*>(this)))) {
    SetSendState(stored, MsgSendState::kFailed);
    return E_FAIL;
  }
  m_sends.Add(pack, sink, sequence, std::move(stored));
  return S_OK;
}

HRESULT CBuddySession::RemoveSendSink(ISendResultSink* sink) {
  m_sends.RemoveSink(sink, false);
  return S_OK;
}

HRESULT CBuddySession::OnReply(IBaseData* reply, IBaseData* request) {
  const auto [result, data] = BuddyReplyResult(reply);
  DWORD sequence = 0;
  if (request && SUCCEEDED(request->GetDword(u"dwInternalSeq", &sequence)))
    m_sends.Finish(LONG(sequence), result, data.get());
  return S_OK;
}

HRESULT CBuddySession::OnTimeOut(IBaseData* request) {
  DWORD sequence = 0;
  if (request && SUCCEEDED(request->GetDword(u"dwInternalSeq", &sequence)))
    m_sends.Finish(LONG(sequence), CallbackResult::TimeOut, nullptr);
  return S_OK;
}

void CBuddySession::deliver(IIMMsgPack* pack, DWORD time) {
  for (IBuddyMsgExtension* handler : CVecSink<IBuddyMsgExtension>()) (void)handler->OnBuddyMsg(m_peer, time, pack);
}

HRESULT CBuddySession::HandlePush(IBaseData* push) {
  CBuffer body;
  ComPtr<IIMMsgPack> pack;
  if (!push || !BaseData::GetMem(push, u"bufMsg", body) || !MsgUtil::CreateMsgPack(pack.put()) ||
      !MsgUtil::DecodeMsgBody(body, pack.get()))
    return E_FAIL;
  IIMMsgPack* raw = pack.detach();
  MsgUtil::CloneMsgPack(raw, &raw, 0);
  pack = ComPtr<IIMMsgPack>::adopt(raw);
  if (!pack) return E_FAIL;
  if (peer_lookups::IsBlocked(m_peer)) return S_OK;
  if (m_seen.SeenBefore(pack.get())) return S_OK;
  const DWORD time = DWORD(MsgUtil::GetMsgTime(pack.get()));
  if (peer_lookups::RelationType(m_peer) == 0) peer_lookups::SetRelationType(m_peer, 2);

  ComPtr<IBaseArray> awaited;
  BOOL allPictures = 0, refused = 0;
  ComPtr<IC2CImageTransferMgr> pictures;
  if (!BaseData::CreateArray(awaited.put())) return E_FAIL;
  if (CsCmd::GetService(pictures.put()) && pictures &&
      FAILED(pictures->ReceiveImages(m_peer, pack.get(), time, awaited.get(), &allPictures, &refused)))
    return E_FAIL;
  if (allPictures && refused) {
    msglog::Write(2, u"BuddySession", u"所有元素都是图片，又是在隐私保护状态，那就不要显示了"_s);
    return S_OK;
  }
  std::vector<GUID> guids = GuidsOf(awaited.get());
  const bool waiting = !guids.empty();
  if (waiting) m_pictures.Add(pack.get(), nullptr, std::move(guids));
  (void)StoreMessage(m_peer, pack.get(), false);
  peer_lookups::AddRecent(m_peer, time);
  if (!waiting) deliver(pack.get(), time);
  ComPtr<IBaseData> header;
  if (FAILED(pack->GetFont(header.put())) || !header) return E_FAIL;
  peer_lookups::SetTempOnline(m_peer);
  return S_OK;
}

HRESULT CBuddySession::OnImageStatus(DWORD peer, IBaseArray* entries) {
  if (peer != m_peer) return E_INVALIDARG;
  if (m_pictures.Empty()) return E_FAIL;
  UINT count = 0;
  if (!entries || FAILED(entries->GetCount(&count)) || count == 0) return E_INVALIDARG;
  const ComPtr<CBuddySession> self(this);  // a handler may drop the last other reference
  m_pictures.Apply(entries, [&](const PendingPictures::Entry& done) {
    deliver(done.pack.get(), DWORD(MsgUtil::GetMsgTime(done.pack.get())));
  });
  return E_NOTIMPL;
}

CBuddySessionMgr::CBuddySessionMgr()
    : m_pushSink(CCSReceiverSinkAdapter<CBuddySessionMgr>::create(this, &CBuddySessionMgr::OnServerPush)) {}

CBuddySessionMgr::~CBuddySessionMgr() { m_pushSink->Unbind(); }

HRESULT CBuddySessionMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

ComPtr<CBuddySession> CBuddySessionMgr::sessionOf(DWORD uin) {
  ComPtr<CBuddySession>& session = m_sessions[uin];
  if (!session) {
    session = CBuddySession::create();
    session->SetPeer(uin);
  }
  return session;
}

HRESULT CBuddySessionMgr::GetSession(DWORD uin, ISession** session) {
  if (!session) return E_INVALIDARG;
  *session = ComPtr<ISession>(sessionOf(uin)).detach();
  return *session ? S_OK : E_FAIL;
}

HRESULT CBuddySessionMgr::OnStop() {
  m_sessions.clear();
  return S_OK;
}

HRESULT CBuddySessionMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (pointId != uuidof<ICSReceiverSink>()) return E_FAIL;
  *provider = ComPtr<IUnknown>(static_cast<ICSReceiverSink*>(m_pushSink.get())).detach();
  return S_OK;
}

HRESULT CBuddySessionMgr::OnServerPush(DWORD subCommand, IBaseData* header, IBuffer* body) {
  if (subCommand != kPushCode || !header || !body) return E_FAIL;
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> push;
  if (FAILED(CPacketFieldCoder::Create<CBuddyMsgPushCodec>(codec.put())) ||
      FAILED(codec->Decode(body, push.put(), nullptr)) || !push)
    return E_FAIL;
  DWORD from = 0;
  if (FAILED(header->GetDword(u"dwMsgFromUin", &from)) || from == 0) return E_FAIL;
  return sessionOf(from)->HandlePush(push.get());
}

}  // namespace sessions
