/*
 * Carries one-to-one messages both ways for each peer. Outgoing packs go from SendMsg to the
 * conversation object, which gets a finished request from a callback and later hears the outcome
 * through OnReply. Incoming pushes reach the manager, which decodes them, finds or makes the
 * sender's session and calls HandlePush to filter, store and deliver. A message still waiting for
 * pictures is delivered later, through OnImageStatus. A session needs its peer number set before
 * use, which SessionOf does on creation.
 */
#include "buddy_session.h"

#include <utility>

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

using namespace Qt::StringLiterals;

namespace sessions {

namespace {

constexpr WORD kCommand = 9;
constexpr WORD kPushCode = 9;

constexpr ConversationKind kBuddyConversation{u"dwInternalSeq", u"bufMsg", &MsgUtil::SplitMsgBody,
                                              &SendData<CBuddyMsgCodec>, false};

}  // namespace

// m_services is declared before m_conversation, so it is already filled when the conversation is
// built from it. The parameter has been moved from by then and must not be used here.
CBuddySession::CBuddySession(ServiceSource services)
    : m_services(std::move(services)),
      m_conversation(m_services, kBuddyConversation,
                     [this](DWORD peer, IBaseArray* statuses) { return OnImageStatus(peer, statuses); }) {}

// A peer of 0 means that SetPeer was never called, so there are no records to close.
CBuddySession::~CBuddySession() {
  if (m_peer) (void)MsgUtil::CloseMsgRecords(m_services, QString::fromUtf16(MsgAspect::kBuddy), m_peer);
}

HRESULT CBuddySession::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CBuddySession::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return m_conversation.GetExtension(pointId, provider);
}

// The session passes itself as the reply sink, so the answer comes back to OnReply or OnTimeOut.
// The callback turns the encoded body into a command 9 request to the peer, and gives null when
// the request cannot be created.
HRESULT CBuddySession::SendMsg(IIMMsgPack* pack, ISendResultSink* sink) {
  if (!pack) return E_INVALIDARG;
  if (m_peer == 0) return E_FAIL;
  return m_conversation.Send(m_peer, pack, sink, static_cast<ICSReplySink*>(this),
                             [this](CBuffer& body) -> ComPtr<IBaseData> {
                               ComPtr<IBaseData> request;
                               if (!CSRequest::Create(kCommand, 0, m_peer, request.Put())) return {};
                               (void)request->SetByte(u"cMsgType", 1);
                               (void)request->SetMem(u"bufMsg", body.GetBuffer());
                               return request;
                             });
}

HRESULT CBuddySession::RemoveSendSink(ISendResultSink* sink) {
  m_conversation.RemoveSendSink(sink, false);
  return S_OK;
}

// The original request comes back with the reply and tells the conversation which send to finish.
HRESULT CBuddySession::OnReply(IBaseData* reply, IBaseData* request) {
  const auto [result, data] = BuddyReplyResult(reply);
  m_conversation.Finish(request, result, data.get());
  return S_OK;
}

// The reply may have been lost with the connection: the send waits for the next sign-in.
HRESULT CBuddySession::OnTimeOut(IBaseData*) { return S_OK; }

void CBuddySession::Deliver(IIMMsgPack* pack, DWORD time) {
  for (IBuddyMsgExtension* handler : CVecSink<IBuddyMsgExtension>()) (void)handler->OnBuddyMsg(m_peer, time, pack);
}

// The order matters: blocked senders and repeats leave with S_OK before anything is stored, so a
// push that arrives twice gives one history record and one delivery.
HRESULT CBuddySession::HandlePush(IBaseData* push) {
  const ComPtr<IIMMsgPack> pack = m_conversation.Unpack(push);
  if (!pack) return E_FAIL;
  if (peer_lookups::IsBlocked(m_services, m_peer)) return S_OK;
  if (m_conversation.SeenBefore(m_peer, pack.get())) return S_OK;
  const DWORD time = DWORD(MsgUtil::GetMsgTime(pack.get()));
  // Only a relation of 0 is changed, to 2; a relation that is already set stays as it is.
  if (peer_lookups::RelationType(m_services, m_peer) == 0) peer_lookups::SetRelationType(m_services, m_peer, 2);

  const PeerConversation::Arrival arrival = m_conversation.TakePictures(m_peer, pack.get(), time, nullptr);
  if (arrival == PeerConversation::Arrival::kFailed) return E_FAIL;
  if (arrival == PeerConversation::Arrival::kHidden) return S_OK;
  (void)StoreMessage(m_services, m_peer, pack.get(), false);
  peer_lookups::AddRecent(m_services, m_peer, time);
  // A message in any other remaining state is already in the history but not yet handed out;
  // OnImageStatus delivers it once its pictures are done.
  if (arrival == PeerConversation::Arrival::kComplete) Deliver(pack.get(), time);
  ComPtr<IBaseData> header;
  if (FAILED(pack->GetFont(header.Put())) || !header) return E_FAIL;
  peer_lookups::SetTempOnline(m_services, m_peer);
  return S_OK;
}

// The time is read from the pack again, so a late delivery carries the message's own time and not
// the moment the pictures arrived.
HRESULT CBuddySession::OnImageStatus(DWORD peer, IBaseArray* entries) {
  if (peer != m_peer) return E_INVALIDARG;
  const ComPtr<CBuddySession> self(this);  // a handler may drop the last other reference
  return m_conversation.ApplyPictureStatus(entries, [&](const PendingPictures::Entry& done) {
    Deliver(done.pack.get(), DWORD(MsgUtil::GetMsgTime(done.pack.get())));
  });
}

CBuddySessionMgr::CBuddySessionMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_pushSink(CCSReceiverSinkAdapter<CBuddySessionMgr>::Make(this, &CBuddySessionMgr::OnServerPush)),
      m_signIns([this] {
        // Each session asks its own conversation to send again what is still unanswered.
        for (auto& [peer, session] : m_sessions) session->ResendUnanswered();
      }) {}

// The adapter is reference counted and GetExtension hands it out, so it can outlive the manager.
// Unbinding cuts its way back to this object before that is gone.
CBuddySessionMgr::~CBuddySessionMgr() { m_pushSink->Unbind(); }

HRESULT CBuddySessionMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// The map lookup inserts an empty entry for a new number, which is filled at once. The caller gets
// a reference of its own, so the session survives even if OnStop clears the map meanwhile.
ComPtr<CBuddySession> CBuddySessionMgr::SessionOf(DWORD uin) {
  ComPtr<CBuddySession>& session = m_sessions[uin];
  if (!session) {
    session = CBuddySession::Make(m_services);
    session->SetPeer(uin);
  }
  return session;
}

HRESULT CBuddySessionMgr::GetSession(DWORD uin, ISession** session) {
  if (!session) return E_INVALIDARG;
  *session = ComPtr<ISession>(SessionOf(uin)).Detach();
  return *session ? S_OK : E_FAIL;
}

// Sessions that others still hold live on, but a later request for the same number makes a new
// one.
HRESULT CBuddySessionMgr::OnStop() {
  m_sessions.clear();
  return S_OK;
}

HRESULT CBuddySessionMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  // The manager offers nothing but its push sink; for another point the provider stays null.
  if (pointId != uuidof<ICSReceiverSink>()) return E_FAIL;
  *provider = ComPtr<IUnknown>(static_cast<ICSReceiverSink*>(m_pushSink.get())).Detach();
  return S_OK;
}

HRESULT CBuddySessionMgr::OnServerPush(DWORD subCommand, IBaseData* header, IBuffer* body) {
  if (subCommand != kPushCode || !header || !body) return E_FAIL;
  const ComPtr<IBaseData> push = DecodePush<CBuddyMsgPushCodec>(body);
  if (!push) return E_FAIL;
  // The sender comes from the header, not the body. 0 is refused because it stands for a session
  // without a peer.
  DWORD from = 0;
  if (FAILED(header->GetDword(u"dwMsgFromUin", &from)) || from == 0) return E_FAIL;
  return SessionOf(from)->HandlePush(push.get());
}

}  // namespace sessions
