/*
 * Carries messages of discussions in both directions and keeps one session object for each
 * discussion number. An outgoing message becomes a record, goes through the picture queue or
 * straight to a request, and waits in m_pending under its sequence number until a reply, a timeout
 * or a stop finishes it. An incoming push first makes sure that the discussion is known to its
 * manager, then reaches the session, which decodes, stores and announces it, holding it in
 * m_waiting while the receive queue has its pictures. SetId must come before sending, since a
 * session with number 0 refuses to send.
 */
#include "discuss/discuss_session.h"

#include <utility>

#include "common/vec_sink.h"
#include "core/msg_log.h"
#include "core/peer_lookups.h"
#include "discuss/data_util.h"
#include "discuss/discuss_codecs.h"
#include "discuss/discuss_mgr.h"
#include "discuss/discuss_request.h"
#include "groupsession/group_msg_codec.h"
#include "groupsession/send_support.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/discuss.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "pictures/group_pic_msg_queues.h"
#include "port/answer_as.h"

using namespace Qt::StringLiterals;

namespace discuss {

namespace {

constexpr BYTE kRecentDiscussion = 3;
constexpr BYTE kDiscussMsgType = 2;

QString AspectName() { return QString::fromUtf16(MsgAspect::kDiscuss); }

// Falls back to the number as text when the manager, the discussion or the name cannot be had, so
// 10001 is shown as "10001" and a stored message has a sender label in that case too.
QString MemberName(const ServiceSource& services, DWORD discussion, DWORD uin) {
  const auto manager = FindService<IDiscussMgr>(services);
  ComPtr<IDiscuss> object;
  BStr name;
  if (manager && SUCCEEDED(manager->GetDiscuss(discussion, object.Put())) && object &&
      SUCCEEDED(object->GetMemberName(uin, name.Put())))
    return name.ToQString();
  return QString::number(uin);
}

}  // namespace

CDiscussSession::CDiscussSession(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CDiscussSession>::Make(this, &CDiscussSession::OnReply, &CDiscussSession::OnTimeOut)) {}

// OnStop runs first so that waiting sinks hear of the failure while the object is still whole. The
// adapter was made with a pointer to this session, so it has to be detached before the members go.
CDiscussSession::~CDiscussSession() {
  (void)OnStop();
  m_adapter->Detach();
  if (m_id) (void)MsgUtil::CloseMsgRecords(m_services, AspectName(), m_id);
}

HRESULT CDiscussSession::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IDiscussSession) return AnswerAs(static_cast<ISession*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// Both maps are emptied before the first sink is called, so a sink that calls back into the
// session finds no half-finished entries. A second call, such as the destructor's after the
// manager's, then has nothing to report twice. Messages still waiting for pictures are dropped
// without being stored or announced.
HRESULT CDiscussSession::OnStop() {
  std::map<DWORD, Pending> pending = std::move(m_pending);
  m_pending.clear();
  m_waiting.clear();
  for (auto& [sequence, send] : pending) {
    sessions::SetSendState(m_services, send.stored, MsgSendState::kFailed);
    if (send.sink) (void)send.sink->OnSendResult(CallbackResult::Failed, send.pack.get(), nullptr);
  }
  return S_OK;
}

// The queues are made once; calling this again with another number only changes their owner.
HRESULT CDiscussSession::SetId(DWORD id) {
  m_id = id;
  if (!m_sendQueue) {
    m_sendQueue = grouppic::CGroupPicMsgSendMgr::Make(m_services);
    m_recvQueue = grouppic::CGroupPicMsgRecvMgr::Make(m_services);
  }
  if (m_sendQueue) (void)m_sendQueue->SetOwner(id, GroupPicOwner::kDiscussion);
  if (m_recvQueue) (void)m_recvQueue->SetOwner(id, GroupPicOwner::kDiscussion);
  return S_OK;
}

// ---- sending ----------------------------------------------------------------------------

HRESULT CDiscussSession::SendMsg(IIMMsgPack* pack, ISendResultSink* sink) {
  if (!pack) return E_INVALIDARG;
  if (m_id == 0) return E_FAIL;
  ComPtr<IBaseData> record;
  ComPtr<IBaseArray> descriptors;
  if (const HRESULT hr = groupsession::MakeSendRecord(pack, sink, record, descriptors); FAILED(hr)) return hr;
  // S_OK here means that the queue has taken the message, not that it was sent, so a later failure
  // can reach the sender only through the sink.
  if (groupsession::OfferToQueue(m_sendQueue.get(), record.get(), descriptors.get())) return S_OK;
  if (!groupsession::EncodeBody(record.get(), descriptors.get())) return E_INVALIDARG;
  return SendRecord(record.get());
}

// Unlike SendMsg, this tells the sink of an immediate failure as well as returning it. Only a
// failed SendRecord is reported here; after a success the sink is called from Finish or OnStop.
HRESULT CDiscussSession::SendPrepared(IBaseData* record) {
  const HRESULT hr = SendRecord(record);
  groupsession::PreparedRecord parts;
  if (FAILED(hr) && groupsession::ReadRecord(record, parts) && parts.sink)
    (void)parts.sink->OnSendResult(CallbackResult::Failed, parts.pack.get(), nullptr);
  return hr;
}

HRESULT CDiscussSession::SendRecord(IBaseData* record) {
  groupsession::PreparedRecord parts;
  if (!groupsession::ReadRecord(record, parts)) return E_INVALIDARG;
  QByteArray piece = groupsession::PieceHeader(parts.picturesUploaded);
  piece.append(parts.body.ToByteArray());
  // The body travels whole behind a 16-bit length: a longer one cannot be sent.
  if (piece.size() > groupsession::kMaxPieceBytes) {
    msglog::Write(2, u"DiscussLog", u"message body too long: %1 bytes"_s.arg(piece.size()));
    return E_FAIL;
  }
  groupsession::AddRecent(m_services, m_id, kRecentDiscussion);
  ComPtr<IBaseData> request = NewData();
  if (!request) return E_OUTOFMEMORY;
  // The number travels inside the request object, which comes back with the reply or timeout, and
  // is the key that leads to the right entry in m_pending.
  const DWORD sequence = ++m_sequence;
  (void)request->SetDword(u"dwInternalSeq", sequence);
  (void)request->SetDword(u"dwGroupId", m_id);
  (void)request->SetByte(u"cGroupMsgType", kDiscussMsgType);
  CBuffer bytes(piece.constData(), DWORD(piece.size()));
  (void)request->SetMem(u"bufGroupMsg", bytes.GetBuffer());
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<groupsession::GroupMsgSendCodec>(codec.Put())) ||
      !DiscussionRequest::Send(m_services, DiscussSub::kMessage, request.get(), codec.get(), m_adapter.get()))
    return E_FAIL;
  const QString selfName = peer_lookups::ContactNameEx(m_services, peer_lookups::SelfUin(m_services));
  // The message is stored and registered only once the sender has taken the request, so a refused
  // send leaves neither a stored copy nor a pending entry. The stored handle is kept so that its
  // send state can be set later.
  m_pending[sequence] = {parts.pack, parts.sink,
                         groupsession::StoreSent(m_services, AspectName(), m_id, parts.pack.get(), selfName)};
  return S_OK;
}

// A missing reply or an unreadable request finishes the send as failed, so that its sink is not
// left waiting.
HRESULT CDiscussSession::OnReply(IBaseData* reply, IBaseData* request) {
  const DWORD sequence = ReadDword(request, u"dwInternalSeq");
  WORD sub = 0;
  if (!reply || !request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) {
    Finish(sequence, CallbackResult::Failed, nullptr);
    return E_UNEXPECTED;
  }
  const auto [result, data] = groupsession::SendReplyResult(reply, true);
  const bool gone = ReadDword(reply, u"dwRetCode") == kDiscussGone;
  if (gone && data) (void)data->SetBool(u"bRaiseMessageBox", TRUE);
  const ComPtr<CDiscussSession> self(this);  // removing the discussion drops this session
  // Finishing comes before the removal: otherwise stopping the session would report this send as a
  // plain failure, without the reply's result and data.
  Finish(sequence, result, data.get());
  if (gone)
    if (const ComPtr<IDiscussMgrEx> manager = ManagerEx(m_services)) (void)manager->RemoveDiscuss(m_id);
  return S_OK;
}

HRESULT CDiscussSession::OnTimeOut(IBaseData* request) {
  WORD sub = 0;
  if (!request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_UNEXPECTED;
  Finish(ReadDword(request, u"dwInternalSeq"), CallbackResult::TimeOut, nullptr);
  return S_OK;
}

// The entry is copied and erased before the sink runs, so each send is reported once: a reply that
// follows a timeout finds no entry and is ignored. Every result other than Success marks the
// stored message as failed.
void CDiscussSession::Finish(DWORD sequence, LONG result, IBaseData* data) {
  const auto it = m_pending.find(sequence);
  if (it == m_pending.end()) return;
  const Pending send = it->second;
  m_pending.erase(it);
  sessions::SetSendState(m_services, send.stored,
                         result == CallbackResult::Success ? MsgSendState::kSent : MsgSendState::kFailed);
  if (send.sink) (void)send.sink->OnSendResult(result, send.pack.get(), data);
}

// ---- receiving --------------------------------------------------------------------------

HRESULT CDiscussSession::OnRecvMsg(IBaseData* push, DWORD) {
  if (!push) return E_INVALIDARG;
  groupsession::AddRecent(m_services, m_id, kRecentDiscussion);
  const ComPtr<IBaseData> message = NewData();
  if (!message) return S_OK;
  (void)message->SetBool(u"bWithHeader", TRUE);
  (void)message->SetByte(u"cDiscType", ReadByte(push, u"cGroupType"));
  // These values are copied because the message outlives this call when it waits for pictures.
  for (const char16_t* key : {u"dwSendUin", u"dwMsgSeq", u"dwMsgTime", u"dwGroupId"})
    (void)message->SetDword(key, ReadDword(push, key));
  CBuffer body;
  ComPtr<IIMMsgPack> pack;
  const ComPtr<IBaseArray> descriptors = NewArray();
  if (!descriptors || !BaseData::GetMem(push, u"bufMsg", body) || !MsgUtil::CreateMsgPack(pack.Put()) ||
      !MsgUtil::DecodeMsgBodyEx(body, pack.get(), descriptors.get()))
    return S_OK;
  (void)message->SetUnknown(u"msgPack", uuidof<IIMMsgPack>(), pack.get());
  // The user's own messages come back from the server; they were stored when sent.
  if (ReadDword(push, u"dwSendUin") == peer_lookups::SelfUin(m_services)) return S_OK;
  if (CountOf(descriptors.get()) > 0 && m_recvQueue &&
      m_recvQueue->ReceiveGroupPic(message.get(), descriptors.get()) == 1) {
    // The key is the message's address. The entry also holds a reference to the message, so that
    // address cannot be reused by another object while it waits.
    m_waiting[message.get()] = {message, pack};
    return S_OK;
  }
  StoreAndDeliver(message.get(), pack.get());
  return S_OK;
}

// Must be given the same object that went to the receive queue; an unknown one, for example after
// OnStop, is ignored with S_OK.
HRESULT CDiscussSession::OnPicturesReady(IBaseData* message) {
  if (!message) return E_POINTER;
  const auto it = m_waiting.find(message);
  if (it == m_waiting.end()) return S_OK;
  const auto [data, pack] = it->second;
  m_waiting.erase(it);
  StoreAndDeliver(data.get(), pack.get());
  return S_OK;
}

// Storing comes first, so a sink that reads the records when told of the message can find it
// there. The list handed to the sinks holds this one message.
void CDiscussSession::StoreAndDeliver(IBaseData* message, IIMMsgPack* pack) {
  const DWORD sender = ReadDword(message, u"dwSendUin");
  (void)groupsession::StoreReceived(m_services, AspectName(), m_id, pack, sender, MemberName(m_services, m_id, sender));
  const ComPtr<IBaseArray> messages = NewArray();
  if (!messages || FAILED(messages->AddData(message))) return;
  // A sink may cause this session to be dropped, and m_id is still read for the next sink.
  const ComPtr<CDiscussSession> self(this);
  for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>()) (void)sink->OnDiscussMessages(m_id, messages.get());
}

// ---- manager ----------------------------------------------------------------------------

HRESULT CDiscussSessionMgr::GetSession(DWORD discussion, ISession** session) {
  if (!session) return E_POINTER;
  return GetOrCreateSession(discussion, nullptr, session);
}

HRESULT CDiscussSessionMgr::GetOrCreateSession(DWORD discussion, BOOL* created, ISession** session) {
  // Indexing inserts an empty slot for an unknown number, so `created` has to be worked out before
  // the slot is filled.
  ComPtr<CDiscussSession>& held = m_sessions[discussion];
  if (created) *created = held ? 0 : 1;
  if (!held) {
    held = CDiscussSession::Make(m_services);
    (void)held->SetId(discussion);
  }
  // The caller gets a reference of its own, and the map keeps another.
  if (session) *session = ComPtr<ISession>(held).Detach();
  return S_OK;
}

HRESULT CDiscussSessionMgr::RemoveSession(DWORD discussion) {
  const auto it = m_sessions.find(discussion);
  if (it == m_sessions.end()) return E_FAIL;
  // This reference keeps the session alive after the erase, so that OnStop can still fail its
  // pending sends.
  const ComPtr<CDiscussSession> session = it->second;
  m_sessions.erase(it);
  (void)session->OnStop();
  return S_OK;
}

HRESULT CDiscussSessionMgr::OnStop() {
  std::map<DWORD, ComPtr<CDiscussSession>> sessions = std::move(m_sessions);
  m_sessions.clear();
  for (auto& [id, session] : sessions) (void)session->OnStop();
  return S_OK;
}

// The discussion is added and announced before the message is passed on, so sinks learn of a new
// discussion before its first message.
HRESULT CDiscussSessionMgr::OnDiscussMsg(WORD subCommand, IBaseData* push) {
  if (!push) return E_INVALIDARG;
  const DWORD id = ReadDword(push, u"dwGroupId");
  const ComPtr<IDiscussMgrEx> manager = ManagerEx(m_services);
  if (!manager || id == 0) return E_FAIL;
  BOOL added = 0;
  (void)manager->AddDiscuss(id, &added, TRUE);
  if (added)
    for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>())
      (void)sink->OnDiscussEvent(DiscussEvent::kAdded, id, nullptr);
  ComPtr<IDiscussEx> discussion;
  if (FAILED(manager->GetDiscussEx(id, discussion.Put())) || !discussion) return E_FAIL;
  // The push's sequence number is handed over before NeedsInfo is asked, so the answer can take it
  // into account.
  if (const ComPtr<IBaseData> info = NewData()) {
    (void)info->SetDword(u"@dwDisSeq", ReadDword(push, u"dwGroupInfoSeq"));
    (void)discussion->SetBasicInfo(info.get());
  }
  BOOL needs = 0;
  // A newly added discussion is refreshed without asking. The message does not wait for that
  // reply, so its sender may still be named by number.
  if (added || (SUCCEEDED(discussion->NeedsInfo(&needs)) && needs)) (void)discussion->Refresh(nullptr);
  ComPtr<ISession> session;
  (void)GetOrCreateSession(id, nullptr, session.Put());
  return session ? session->OnRecvMsg(push, subCommand) : E_FAIL;
}

}  // namespace discuss
