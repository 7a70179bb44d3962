/*
 * Runs one temporary conversation: it checks that the peer is still reached through a shared group
 * or discussion, sends and receives through its PeerConversation, and tells the temporary message
 * handlers. Validate decides both the root and whether the session is still usable, so new
 * information and every send pass through it. A reply ends a send, while a timeout leaves it
 * waiting for the next sign-in. The manager pointer is null once the manager has let go; the
 * session then goes on without its store record.
 */
#include "temp_session.h"

#include <utility>

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/msg_storage.h"
#include "kernel/cs_request.h"
#include "kernel/messages/msg_util.h"
#include "msg_log.h"
#include "port/answer_as.h"
#include "session_codecs.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace sessions {

namespace {

constexpr WORD kCommand = 10;
constexpr HRESULT kNotReady = HResult(0xE0630001);

constexpr ConversationKind kTempConversation{u"__dwInternalSeq", u"bufMsgWordLen", &MsgUtil::SplitMsgBodyShort,
                                             &SendData<CTempMsgCodec>, true};

void Log(const QString& text) { msglog::Write(3, u"TempSession", text); }

}  // namespace

// The parameter is already moved from when m_conversation is built, so that takes the member
// m_services, which is declared earlier and therefore ready.
CTempSession::CTempSession(ServiceSource services, CTempSessionMgr* manager)
    : m_services(std::move(services)),
      m_manager(manager),
      m_conversation(m_services, kTempConversation,
                     [this](DWORD peer, IBaseArray* statuses) { return OnImageStatus(peer, statuses); }) {}

CTempSession::~CTempSession() {
  // Peer 0 marks a session that never became valid or was emptied by Validate, so there are no
  // records to close.
  if (m_info.peer) (void)MsgUtil::CloseMsgRecords(m_services, QString::fromUtf16(MsgAspect::kBuddy), m_info.peer);
}

HRESULT CTempSession::QueryInterface(REFIID riid, void** object) {
  // Goes through IIMComponent so that a query for IIMObject gives the same pointer whichever
  // interface it was made on.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CTempSession::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return m_conversation.GetExtension(pointId, provider);
}

void CTempSession::Store() {
  if (m_manager) m_manager->StoreInfo(m_info);
}

void CTempSession::TellChanged() {
  for (ITempMsgExtension* handler : CVecSink<ITempMsgExtension>()) (void)handler->OnSessionChanged(m_info.peer, this);
}

// Keeps the root while it is still shared, otherwise picks another, and empties the session when
// nothing is shared. It calls the handlers whenever it changes something.
bool CTempSession::Validate() {
  if (m_info.peer == 0) return false;
  const std::set<DWORD> groups = peer_lookups::SharedGroups(m_services, m_info.peer);
  // Discussions count only as the present root or as the fallback when no group is shared, so
  // other sessions skip this lookup.
  const std::set<DWORD> discussions = groups.empty() || m_info.type == TempSessionType::kDiscussion
                                          ? peer_lookups::SharedDiscussions(m_services, m_info.peer)
                                          : std::set<DWORD>();
  if (m_info.type == TempSessionType::kGroup && groups.count(m_info.root)) return true;
  if (m_info.type == TempSessionType::kDiscussion && discussions.count(m_info.root)) return true;
  if (!groups.empty()) {
    // The set is sorted, so the lowest number wins: if group 50 was the root and only groups 20
    // and 70 are shared now, the root becomes 20. A discussion is chosen only when no group is
    // left.
    m_info.root = *groups.begin();
    m_info.type = TempSessionType::kGroup;
  } else if (!discussions.empty()) {
    m_info.root = *discussions.begin();
    m_info.type = TempSessionType::kDiscussion;
  } else {
    // The record and the handlers need the peer's number, so m_info is emptied last. With peer 0
    // every later Validate fails at once, until TakeInfo brings a number again.
    if (m_manager) m_manager->RemoveInfo(m_info.peer);
    TellChanged();
    m_info = {};
    return false;
  }
  Store();
  TellChanged();
  return true;
}

bool CTempSession::TakeInfo(IBaseData* info) {
  bool changed = false;
  if (info) {
    DWORD value = 0;
    BYTE type = 0;
    // std::exchange returns the old value, so `changed` is set only when a key holds something
    // new; a missing key leaves its field alone.
    if (SUCCEEDED(info->GetDword(u"dwToUin", &value))) changed |= std::exchange(m_info.peer, value) != value;
    if (SUCCEEDED(info->GetDword(u"dwRootUin", &value))) changed |= std::exchange(m_info.root, value) != value;
    if (SUCCEEDED(info->GetByte(u"cSessionType", &type))) changed |= std::exchange(m_info.type, type) != type;
  }
  const bool valid = Validate();
  // Validate stores only after choosing a root itself. A new root that it accepts as given has to
  // be stored here.
  if (valid && changed) Store();
  return valid;
}

HRESULT CTempSession::GetSessionInfo(IBaseData** info) {
  if (info) *info = nullptr;
  if (!m_manager) return E_FAIL;
  // The answer is 1 even when the store has no record for the peer, so a caller has to check the
  // pointer as well.
  if (info) *info = m_manager->StoredInfo(m_info.peer).Detach();
  return 1;
}

// Asking has side effects: Validate may re-root or empty the session and call the handlers.
HRESULT CTempSession::GetSessionState(LONG* state) {
  if (!state) return E_INVALIDARG;
  *state = Validate() ? kTempSessionValid : 0;
  return S_OK;
}

HRESULT CTempSession::SendMsg(IIMMsgPack* pack, DWORD, ISendResultSink* sink) {
  if (!pack) return E_INVALIDARG;
  if (!Validate()) {
    msglog::Assert(u"时机不对，请重来！"_s);
    return kNotReady;
  }
  // Type and root are read from m_info after Validate, so the message names a root that is shared
  // now. A body of 3 bytes or fewer, or a failed Create, gives a null request.
  return m_conversation.Send(m_info.peer, pack, sink, static_cast<ICSReplySink*>(this),
                             [this](CBuffer& body) -> ComPtr<IBaseData> {
                               Log(u"SendMsgWorker"_s);
                               ComPtr<IBaseData> request;
                               if (body.GetSize() <= 3 || !CSRequest::Create(kCommand, 0, m_info.peer, request.Put()))
                                 return {};
                               (void)request->SetByte(u"cRelationType", m_info.type);
                               (void)request->SetDword(u"dwRootUin", m_info.root);
                               (void)request->SetMem(u"bufMsgWordLen", body.GetBuffer());
                               (void)request->SetMem(u"bufReserveWordLen", nullptr);
                               (void)request->SetByte(u"cMsgType", 0);
                               return request;
                             });
}

HRESULT CTempSession::RemoveSendSink(ISendResultSink* sink) {
  m_conversation.RemoveSendSink(sink, true);
  return S_OK;
}

HRESULT CTempSession::OnReply(IBaseData* reply, IBaseData* request) {
  Log(u"SendMsg_Finish,0"_s);
  if (!reply || !request) return E_FAIL;
  DWORD code = 0;
  LONG result = CallbackResult::Success;
  ComPtr<IBaseData> data(reply);
  // A reply without a return code counts as a server error, like a nonzero code. The sink then
  // gets new data with just the code, under the call-back key, instead of the whole reply.
  if (FAILED(reply->GetDword(u"dwRetCode", &code)) || code != 0) {
    result = CallbackResult::ServerError;
    data.reset();
    if (BaseData::CreateData(data.Put()))
      (void)BaseData::CopyValue(reply, data.get(), u"dwRetCode", u"@CallbackResult_dwRetCode");
  }
  m_conversation.Finish(request, result, data.get());
  return S_OK;
}

// The reply may have been lost with the connection: the send waits for the next sign-in.
HRESULT CTempSession::OnTimeOut(IBaseData*) { return S_OK; }

HRESULT CTempSession::HandlePush(IBaseData* push) {
  const ComPtr<IIMMsgPack> pack = m_conversation.Unpack(push);
  if (!pack) return E_FAIL;
  Log(u"OnMsgCome"_s);
  // Kept in a local because a handler called below can lead to Validate, which may empty m_info
  // while the number is still needed.
  const DWORD peer = m_info.peer;
  if (peer_lookups::IsBlocked(m_services, peer)) return S_OK;
  ComPtr<IBaseData> header;
  if (FAILED(pack->GetFont(header.Put())) || !header) return E_FAIL;
  // SeenBefore also remembers the stamp, so it comes after the checks that turn a message away and
  // before the recent list and the history, which a repeated delivery must not touch again.
  if (m_conversation.SeenBefore(peer, pack.get())) return S_OK;
  const DWORD time = DWORD(MsgUtil::GetMsgTime(pack.get()));
  peer_lookups::AddRecent(m_services, peer, time);
  (void)StoreMessage(m_services, peer, pack.get(), false);

  const PeerConversation::Arrival arrival = m_conversation.TakePictures(peer, pack.get(), time, push);
  if (arrival == PeerConversation::Arrival::kFailed) return E_FAIL;
  if (arrival == PeerConversation::Arrival::kHidden) return S_OK;
  Store();
  // The handlers hear of this message from OnImageStatus, once its last picture is done or has
  // failed.
  if (arrival == PeerConversation::Arrival::kAwaitingPictures) return S_OK;
  peer_lookups::SetTempOnline(m_services, peer);
  Log(u"OnMsgCome,CallExtension"_s);
  for (ITempMsgExtension* handler : CVecSink<ITempMsgExtension>())
    (void)handler->OnTempMsg(peer, time, pack.get(), push);
  return S_OK;
}

HRESULT CTempSession::OnImageStatus(DWORD peer, IBaseArray* entries) {
  Log(u"OnTransferEnd"_s);
  if (peer != m_info.peer) return E_INVALIDARG;
  // Keeps the session alive through the loop, as a handler may release the last other reference to
  // it.
  const ComPtr<CTempSession> self(this);
  return m_conversation.ApplyPictureStatus(entries, [&](const PendingPictures::Entry& done) {
    for (ITempMsgExtension* handler : CVecSink<ITempMsgExtension>())
      (void)handler->OnTempMsg(m_info.peer, DWORD(MsgUtil::GetMsgTime(done.pack.get())), done.pack.get(),
                               done.push.get());
  });
}

}  // namespace sessions
