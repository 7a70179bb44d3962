/*
 * Runs two queues for one group. A send becomes a Pending entry whose pieces go out one at a time:
 * OnReply sends the next piece or ends the entry through Finish, which updates the stored row and
 * tells the sink. A received push becomes an entry in m_ready, and Flush takes entries from the
 * front, stores them and hands them to Deliver. SetId must come before any send, since SendMsg
 * refuses id 0. Calls out to sinks or the group directory can drop the session or re-enter it, so
 * several methods hold a reference to themselves and take entries out of the lists first.
 */
#include "groupsession/group_session.h"

#include <utility>

#include "common/vec_sink.h"
#include "core/msg_log.h"
#include "core/peer_lookups.h"
#include "discuss/data_util.h"
#include "groupsession/group_access.h"
#include "groupsession/group_msg_codec.h"
#include "groupsession/group_push_codec.h"
#include "groupsession/send_support.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/group_notices.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/messages/msg_util.h"
#include "pictures/group_pic_msg_queues.h"
#include "port/answer_as.h"
#include "port/messages.h"
#include "shared/misc_util.h"

using namespace Qt::StringLiterals;
using discuss::NewArray;
using discuss::NewData;
using discuss::ReadByte;
using discuss::ReadDword;

namespace groupsession {

namespace {

constexpr BYTE kRecentGroup = 2;
constexpr BYTE kGroupMsgType = 1;
// Return codes to a group message after which OnReply removes the group from the directory.
constexpr DWORD kGroupGoneCodes[] = {2, 3};

QString AspectName() { return QString::fromUtf16(MsgAspect::kGroup); }

}  // namespace

// The adapter and the ready callback call back into this object through a bare pointer, which is
// why the destructor detaches both. The message id starts from a generated value, whereas
// m_sequence starts at 0 and tells sends apart within this session only.
CGroupSession::CGroupSession(std::shared_ptr<GroupDirectory> groups, ServiceSource services)
    : m_groups(std::move(groups)),
      m_services(std::move(services)),
      m_messageId(WORD(MiscUtil::MakeUniqueId())),
      m_adapter(CSReplyAdapter<CGroupSession>::Make(this, &CGroupSession::OnReply, &CGroupSession::OnTimeOut)),
      m_groupReady(GroupReadyCallback::Make([this] { Flush(); })) {}

// Stop runs first so that waiting sinks still get their result. The detaching keeps a late reply
// or group notice from reaching a destroyed session.
CGroupSession::~CGroupSession() {
  Stop();
  m_adapter->Detach();
  m_groupReady->Detach();
  if (m_id) (void)MsgUtil::CloseMsgRecords(m_services, AspectName(), m_id);
}

HRESULT CGroupSession::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<ISession>()) return AnswerAs(static_cast<ISession*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

void CGroupSession::Stop() {
  // The entries are moved to a local list before any sink is called, so a sink that calls back
  // into the session cannot disturb this loop.
  std::vector<Pending> pending = std::move(m_pending);
  m_pending.clear();
  m_ready.clear();
  for (Pending& send : pending) {
    sessions::SetSendState(m_services, send.stored, MsgSendState::kFailed);
    if (send.sink) (void)send.sink->OnSendResult(CallbackResult::Failed, send.pack.get(), nullptr);
  }
}

// The picture queues are made once and kept; a later call only gives them the new owner id.
HRESULT CGroupSession::SetId(DWORD id) {
  m_id = id;
  if (!m_sendQueue) {
    m_sendQueue = grouppic::CGroupPicMsgSendMgr::Make(m_services);
    m_recvQueue = grouppic::CGroupPicMsgRecvMgr::Make(m_services);
  }
  if (m_sendQueue) (void)m_sendQueue->SetOwner(id, GroupPicOwner::kGroup);
  if (m_recvQueue) (void)m_recvQueue->SetOwner(id, GroupPicOwner::kGroup);
  return S_OK;
}

// ---- sending ----------------------------------------------------------------------------

HRESULT CGroupSession::SendMsg(IIMMsgPack* pack, ISendResultSink* sink) {
  if (!pack) return E_INVALIDARG;
  if (m_id == 0) return E_FAIL;
  ComPtr<IBaseData> record;
  ComPtr<IBaseArray> descriptors;
  // An element or picture that cannot be read stops the send with an error the caller sees.
  if (const HRESULT hr = MakeSendRecord(pack, sink, record, descriptors); FAILED(hr)) return hr;
  // Once the queue takes the record, the send continues in SendPrepared, and S_OK here means
  // accepted, not sent. Without pictures, or when the queue declines, the body is encoded and sent
  // at once.
  if (OfferToQueue(m_sendQueue.get(), record.get(), descriptors.get())) return S_OK;
  if (!EncodeBody(record.get(), descriptors.get())) return E_INVALIDARG;
  return SendRecord(record.get());
}

// SendMsg reports a failure through its return value, but here the original caller is long gone,
// so the sink is told instead. The extra reference keeps the session alive if the sink drops it.
HRESULT CGroupSession::SendPrepared(IBaseData* record) {
  const ComPtr<CGroupSession> self(this);
  const HRESULT hr = SendRecord(record);
  PreparedRecord parts;
  if (FAILED(hr) && ReadRecord(record, parts) && parts.sink)
    (void)parts.sink->OnSendResult(CallbackResult::Failed, parts.pack.get(), nullptr);
  return hr;
}

// Splits the encoded body, puts a header before each part and sends the first piece only; the rest
// follow from OnReply. All pieces are built and measured before anything goes out, so an oversized
// part fails the message without leaving half of it sent. An empty split or more than 20 parts
// fails too.
HRESULT CGroupSession::SendRecord(IBaseData* record) {
  PreparedRecord parts;
  if (!ReadRecord(record, parts)) return E_INVALIDARG;
  std::vector<CBuffer> bodies;
  if (!MsgUtil::SplitMsgBody(parts.body, bodies) || bodies.empty() || bodies.size() > std::size_t(kMaxPieces))
    return E_FAIL;
  Pending send;
  for (const CBuffer& body : bodies) {
    QByteArray piece = PieceHeader(parts.picturesUploaded);
    piece.append(body.ToByteArray());
    // Each piece travels behind a 16-bit length: a longer one cannot be sent.
    if (piece.size() > kMaxPieceBytes) {
      msglog::Write(2, u"GPLog", u"message piece too long: %1 bytes"_s.arg(piece.size()));
      return E_FAIL;
    }
    send.pieces.push_back(std::move(piece));
  }
  send.pack = parts.pack;
  send.sink = parts.sink;
  // A single piece carries message id 0; the pieces of a longer message share one new id.
  send.messageId = send.pieces.size() > 1 ? ++m_messageId : 0;
  send.sequence = ++m_sequence;
  AddRecent(m_services, m_id, kRecentGroup);
  // Nothing has been stored or queued at this point, so a failure leaves no row and no entry
  // behind.
  if (!SendPiece(send)) return E_FAIL;
  // Stored as "sending"; the outcome updates the row.
  send.stored = StoreSent(m_services, AspectName(), m_id, send.pack.get(),
                          m_groups->MemberName(m_id, peer_lookups::SelfUin(m_services)));
  m_pending.push_back(std::move(send));
  return S_OK;
}

// Fills in the header bytes that depend on the whole message, then sends the piece at send.index.
// For the second of three pieces with message id 0x1234, bytes 2 to 5 become 3, 1, 0x12 and 0x34.
// The sequence goes into the request because OnReply and OnTimeOut read it back to find the entry.
bool CGroupSession::SendPiece(Pending& send) {
  if (send.index < 0 || std::size_t(send.index) >= send.pieces.size()) return false;
  QByteArray& piece = send.pieces[std::size_t(send.index)];
  piece[2] = char(send.pieces.size());
  piece[3] = char(send.index);
  piece[4] = char(send.messageId >> 8);
  piece[5] = char(send.messageId & 0xFF);
  const ComPtr<IBaseData> request = NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<GroupMsgSendCodec>(codec.Put()))) return false;
  (void)request->SetDword(u"dwInternalSeq", send.sequence);
  (void)request->SetDword(u"dwGroupId", m_id);
  (void)request->SetByte(u"cGroupMsgType", kGroupMsgType);
  CBuffer bytes(piece.constData(), DWORD(piece.size()));
  (void)request->SetMem(u"bufGroupMsg", bytes.GetBuffer());
  return GroupCmd::SendRequest(m_services, GroupCmd::kSendGroupMessage, request.get(), codec.get(), m_adapter.get());
}

// Only the sink is forgotten; the message is still sent and its row still updated.
HRESULT CGroupSession::RemoveSendSink(ISendResultSink* sink) {
  if (!sink) return S_OK;
  for (Pending& send : m_pending)
    if (send.sink.get() == sink) send.sink = nullptr;
  return S_OK;
}

HRESULT CGroupSession::OnReply(IBaseData* reply, IBaseData* request) {
  const DWORD sequence = ReadDword(request, u"dwInternalSeq");
  WORD sub = 0;
  if (!reply || !request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) {
    Finish(sequence, CallbackResult::Failed, nullptr);
    return E_UNEXPECTED;
  }
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const DWORD code = ReadDword(reply, u"dwRetCode");
  const ComPtr<CGroupSession> self(this);  // removing the group drops this session
  if (code != 0) {
    const auto [result, data] = SendReplyResult(reply, false);
    Finish(sequence, result, data.get());
  } else {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [sequence](const Pending& send) { return send.sequence == sequence; });
    // The index moves on with each good reply. With three pieces, the first two replies raise it
    // to 1 and 2 and send those pieces; the third raises it to 3, which is past the end, so the
    // message has succeeded.
    if (it != m_pending.end() && std::size_t(++it->index) < it->pieces.size()) {
      if (SendPiece(*it)) return S_OK;
      Finish(sequence, CallbackResult::Failed, nullptr);
    } else {
      Finish(sequence, CallbackResult::Success, nullptr);
    }
  }
  if (sub == GroupCmd::kSendGroupMessage && std::ranges::find(kGroupGoneCodes, code) != std::end(kGroupGoneCodes))
    m_groups->RemoveGroup(group);
  return S_OK;
}

HRESULT CGroupSession::OnTimeOut(IBaseData* request) {
  WORD sub = 0;
  if (!request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_UNEXPECTED;
  // One lost reply fails the whole message, even if earlier pieces were accepted.
  Finish(ReadDword(request, u"dwInternalSeq"), CallbackResult::TimeOut, nullptr);
  return S_OK;
}

// Ends a send exactly once: the entry leaves m_pending before the sink is called, and a sequence
// that is no longer there, such as a reply after a timeout, is ignored.
void CGroupSession::Finish(DWORD sequence, LONG result, IBaseData* data) {
  const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [sequence](const Pending& send) { return send.sequence == sequence; });
  if (it == m_pending.end()) return;
  const Pending send = std::move(*it);
  m_pending.erase(it);
  sessions::SetSendState(m_services, send.stored,
                         result == CallbackResult::Success ? MsgSendState::kSent : MsgSendState::kFailed);
  if (send.sink) (void)send.sink->OnSendResult(result, send.pack.get(), data);
}

// ---- receiving --------------------------------------------------------------------------

HRESULT CGroupSession::OnRecvMsg(IBaseData* push, DWORD subCommand) {
  if (!push) return E_INVALIDARG;
  const ComPtr<CGroupSession> self(this);
  const ComPtr<IBaseData> message = NewData();
  CBuffer body;
  ComPtr<IIMMsgPack> pack;
  const ComPtr<IBaseArray> descriptors = NewArray();
  if (message && descriptors && BaseData::GetMem(push, u"bufMsg", body) && MsgUtil::CreateMsgPack(pack.Put()) &&
      MsgUtil::DecodeMsgBodyEx(body, pack.get(), descriptors.get())) {
    (void)message->SetBool(u"bWithHeader", subCommand == GroupNotice::kGroupMessage ? TRUE : FALSE);
    (void)message->SetByte(u"cGroupType", ReadByte(push, u"cGroupType"));
    for (const char16_t* key : {u"dwSendUin", u"dwMsgSeq", u"dwMsgTime"})
      (void)message->SetDword(key, ReadDword(push, key));
    (void)message->SetUnknown(u"msgPack", uuidof<IIMMsgPack>(), pack.get());
    // The user's own messages come back from the server; they were stored when sent.
    if (ReadDword(push, u"dwSendUin") != peer_lookups::SelfUin(m_services)) {
      Received entry{message, pack, GetTickCount(), true};
      // A result of 1 means the picture queue has taken the message, so the entry waits until
      // OnPicturesReady or the time limit.
      if (BaseData::CountOf(descriptors.get()) > 0 && m_recvQueue &&
          m_recvQueue->ReceiveGroupPic(message.get(), descriptors.get()) == 1)
        entry.ready = false;
      m_ready.push_back(std::move(entry));
    }
  }
  // Runs even when this push was not queued, which gives older entries whose wait has run out
  // their chance to leave.
  Flush();
  return S_OK;
}

HRESULT CGroupSession::OnPicturesReady(IBaseData* message) {
  if (!message) return E_FAIL;
  // Entries are matched by object identity, so the queue must give back the same message object it
  // received.
  const auto it = std::find_if(m_ready.begin(), m_ready.end(),
                               [message](const Received& entry) { return entry.message.get() == message; });
  if (it == m_ready.end()) return E_FAIL;
  it->ready = true;
  const ComPtr<CGroupSession> self(this);
  Flush();
  return S_OK;
}

// Empties the queue from the front and stops at the first entry still waiting for pictures, which
// keeps arrival order: a ready message behind it waits too. Until the group is in the list nothing
// is taken; m_groupReady is passed along so that Flush can run again later.
void CGroupSession::Flush() {
  if (m_groups->Prepare(m_id, m_groupReady.get()) != GroupFetchStatus::kInList) return;
  const DWORD now = GetTickCount();
  const ComPtr<IBaseArray> messages = NewArray();
  if (!messages) return;
  while (!m_ready.empty()) {
    const Received& front = m_ready.front();
    // Signed difference, so that the tick counter's wrap does not matter.
    if (!front.ready && LONG(now - front.queuedAt) < LONG(kPictureWaitMs)) break;
    const DWORD sender = ReadDword(front.message.get(), u"dwSendUin");
    (void)StoreReceived(m_services, AspectName(), m_id, front.pack.get(), sender, m_groups->MemberName(m_id, sender));
    (void)messages->AddData(front.message.get());
    m_ready.pop_front();
  }
  if (BaseData::CountOf(messages.get()) > 0) Deliver(messages.get());
}

// The messages are already in the history here, so the receive setting decides only about the
// recent contacts and the sinks.
void CGroupSession::Deliver(IBaseArray* messages) {
  const ReceiveSetting setting = m_groups->Setting(m_id);
  if (!setting.known) return;
  if (setting.UpdatesRecent()) AddRecent(m_services, m_id, kRecentGroup);
  if (!setting.Shows()) return;
  const ComPtr<CGroupSession> self(this);
  for (IGroupEventSink* sink : CVecSink<IGroupEventSink>()) (void)sink->OnGroupMessages(m_id, messages);
}

}  // namespace groupsession
