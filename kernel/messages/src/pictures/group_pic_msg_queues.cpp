/*
 * Holds chat messages back while their pictures are transferred. The receive queue requests
 * missing pictures from the transfer center and shows a message when its first picture result
 * arrives or a tick of five seconds passes; each later result is raised as an event. The send
 * queue uploads the pictures of an outgoing message, writes the server's answers into its
 * descriptors and sends it when no upload is outstanding. Both link a result to its message by the
 * cookie the center gave out, and a forwarder object between center and queue lets a queue go away
 * while transfers still run.
 */
#include "pictures/group_pic_msg_queues.h"

#include <utility>

#include "common/timer.h"
#include "core/msg_log.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/msg_pack.h"
#include "interfaces/server_list.h"
#include "interfaces/sessions.h"
#include "interfaces/storage_file.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace grouppic {

namespace {
// Both the period of the tick and the time a message waits for its first picture.
constexpr UINT kTickMs = 5000;
constexpr UINT kTickId = 1;
constexpr char16_t kRecvTag[] = u"GroupPicMsgRecv";
constexpr char16_t kSendTag[] = u"GroupPicMsgSend";

// A file of zero length counts as missing, so it is requested again.
bool PictureOnDisk(const QString& path) {
  ComPtr<IFile> file;
  DWORD length = 0;
  return !path.isEmpty() && StorageBase::File::CreateFileW(path, 32, file.Put()) && file &&
         SUCCEEDED(file->GetLength(&length)) && length > 0;
}
}  // namespace

// The call-back object the center calls; forwards to its queue until the queue goes, and
// carries the queue's tick as well. Each instantiation implements one sink's pair of the
// methods below and leaves the other pair unused, so none of them is marked override.
template <typename Queue, typename Sink>
class QueueForwarder final : public ComObject<QueueForwarder<Queue, Sink>, SingleThreadCount, Sink, ITimerSink> {
 public:
  explicit QueueForwarder(Queue* queue) : m_queue(queue) {}
  void Detach() { m_queue = nullptr; }
  HRESULT OnGetSuccess(DWORD cookie) { return m_queue ? m_queue->OnGetDone(cookie, true, QString()) : 0; }
  HRESULT OnGetFail(DWORD cookie, LONG, LPCWSTR message) {
    return m_queue ? m_queue->OnGetDone(cookie, false, QString::fromUtf16(message)) : 0;
  }
  HRESULT OnSendSuccess(DWORD cookie, DWORD fileId, DWORD ip, WORD port, IBuffer* key) {
    return m_queue ? m_queue->OnSendDone(cookie, fileId, ip, port, key) : 0;
  }
  HRESULT OnSendFail(DWORD cookie, LONG code, LPCWSTR message) {
    return m_queue ? m_queue->OnSendFailed(cookie, code, QString::fromUtf16(message)) : 0;
  }
  HRESULT OnTimer(UINT) {
    // Only a queue that has OnTick gets the tick; for another the method compiles to a plain S_OK.
    if constexpr (requires(Queue & q) { q.OnTick(); })
      if (m_queue) m_queue->OnTick();
    return S_OK;
  }

 private:
  Queue* m_queue;
  ~QueueForwarder() = default;
};

// --- receive queue ---------------------------------------------------------------------

CGroupPicMsgRecvMgr::CGroupPicMsgRecvMgr(ServiceSource services)
    : m_services(std::move(services)), m_sink(QueueForwarder<CGroupPicMsgRecvMgr, IGroupPicGetSink>::Make(this)) {}

// The center may still hold the sink, so it is detached and later results end there.
CGroupPicMsgRecvMgr::~CGroupPicMsgRecvMgr() {
  (void)Timer::KillTimer(m_sink.get(), 0);
  m_sink->Detach();
}

HRESULT CGroupPicMsgRecvMgr::SetOwner(DWORD number, BYTE kind) {
  m_owner.Set(number, kind);
  return S_OK;
}

// Returns 1 when the message is held and the queue will show it, 0 when there is nothing to wait
// for. A message is not held for pictures that are already on disk.
LONG CGroupPicMsgRecvMgr::ReceiveGroupPic(IBaseData* message, IBaseArray* descriptors) {
  if (!message || !descriptors) return 0;
  DWORD sender = 0;
  (void)message->GetDword(u"dwSendUin", &sender);
  // The user's own messages are not held. A missing sender reads as 0 and is not taken for the
  // user.
  if (sender != 0 && sender == ContactUtil::GetSelfUin(m_services)) return 0;
  std::vector<GroupPicRecord> records;
  UINT count = 0;
  (void)descriptors->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> descriptor;
    if (FAILED(descriptors->GetData(i, descriptor.Put())) || !descriptor) break;
    GroupPicRecord record;
    if (!GetGroupPicServer(m_services, descriptor.get(), record) || !record.useful || PictureOnDisk(record.fileName))
      continue;
    // The target comes from a received message: only a plain name in a picture folder.
    if (!IsPicturePath(record.fileName)) {
      msglog::Assert(u"refused picture path %1"_s.arg(record.fileName));
      continue;
    }
    records.push_back(record);
  }
  if (records.empty()) return 0;
  // Without the transfer center nothing would ever release the message: show it at once.
  const auto center = FindService<IGroupPicTransferCenter>(m_services);
  if (!center) return 0;
  msglog::Write(2, kRecvTag, u"MsgId[%1] to ReceiveGroupPic nCount[%2]"_s.arg(quintptr(message)).arg(records.size()));
  // The key is a plain pointer; the entry also holds the message, which keeps that pointer valid
  // as long as the entry exists.
  Held& held = m_messages[message];
  held = Held{message, records, 0, 0, false};
  for (std::size_t i = 0; i < held.records.size(); ++i) {
    // A reference, because RecvFile writes the cookie into the held record.
    GroupPicRecord& record = held.records[i];
    // RecvFile gets a pointer without a length, so a shorter key is filled up to 16 bytes.
    const QByteArray key = record.key.leftJustified(16, '\0');
    if (FAILED(center->RecvFile(0, m_owner.GroupType(), m_owner.Number(), BaseData::Wide(record.fileName),
                                record.fileId, record.serverIp, WORD(record.serverPort),
                                reinterpret_cast<const BYTE*>(key.constData()), m_sink.get(), &record.cookie)))
      continue;
    // Entered after RecvFile has returned the cookie; a result reported before that would find no
    // entry in OnGetDone.
    m_cookies[record.cookie] = Pending{message, i, record.fileName};
    msglog::Write(2, kRecvTag, u"To Get File dwCookie[%1] Name[%2]"_s.arg(record.cookie).arg(record.fileName));
  }
  (void)Timer::KillTimer(m_sink.get(), kTickId);
  (void)Timer::SetTimer(kTickMs, m_sink.get(), kTickId);
  return 1;
}

void CGroupPicMsgRecvMgr::Show(Held& held) {
  // Set before the session is called, so a call back into the queue does not show the message
  // twice.
  held.shown = true;
  if (const ComPtr<ISession> session = m_owner.Session(m_services)) (void)session->OnPicturesReady(held.message.get());
}

// Handles the end of one download. A failed one counts like a successful one, so a message is not
// held up by a picture that cannot be had.
HRESULT CGroupPicMsgRecvMgr::OnGetDone(DWORD cookie, bool success, const QString& text) {
  const auto pending = m_cookies.find(cookie);
  if (pending == m_cookies.end()) {
    msglog::Write(2, kRecvTag, u"Error ProcessRecvFileComplete not find map dwCookie[%1]"_s.arg(cookie));
    return E_FAIL;
  }
  // A copy, since the map entry is erased next. It also keeps the message referenced for the log
  // line after the held entry may be gone.
  const Pending entry = pending->second;
  m_cookies.erase(pending);
  const auto it = m_messages.find(entry.message.get());
  // The message may have been shown and removed, or replaced by a newer entry with fewer records,
  // so both are checked.
  if (it != m_messages.end() && entry.index < it->second.records.size()) {
    Held& held = it->second;
    // The message goes to the session before the event about its picture, so the receiver of the
    // event can know the message.
    if (!held.shown) {
      msglog::Write(3, kRecvTag, u"PushGroupMsgToUI In 5s (GOOD)"_s);
      Show(held);
    }
    msglog::Write(2, kRecvTag, u"NotifyDelayMsgToUI Path[%1] bSuccess[%2]"_s.arg(entry.path, QString::number(success)));
    ComPtr<IBaseData> data;
    if (BaseData::CreateData(data.Put())) {
      (void)data->SetGuid(u"guidPic", held.records[entry.index].guid);
      (void)data->SetStr(u"strPicError", BaseData::Wide(text));
      (void)data->SetBool(u"bSuccess", success);
      m_owner.RaiseEvent(kGroupPicEventReceived, data.get());
    }
    // After the last result the entry is erased and the reference to it must not be used again.
    if (++held.finished >= held.records.size()) {
      msglog::Write(2, kRecvTag, u"MsgId[%1] All Pic Recv Complete "_s.arg(quintptr(entry.message.get())));
      m_messages.erase(it);
    }
  }
  // With no download outstanding there is nothing to wait for, and the tick stops until the next
  // message.
  if (m_cookies.empty()) (void)Timer::KillTimer(m_sink.get(), kTickId);
  return S_OK;
}

// Shows the messages that have waited long enough. A new entry starts at 0, so the first tick
// raises it to 5000 and makes it due; messages already shown are passed over in the second loop.
void CGroupPicMsgRecvMgr::OnTick() {
  std::vector<IBaseData*> due;
  for (auto& [key, held] : m_messages) {
    if (held.waited < kTickMs) held.waited += kTickMs;
    if (held.waited >= kTickMs) due.push_back(key);
  }
  // Show calls the session, which may change the map, so the keys are gathered first and each is
  // looked up again.
  for (IBaseData* key : due) {
    const auto it = m_messages.find(key);
    if (it != m_messages.end() && !it->second.shown) Show(it->second);
  }
}

// --- send queue ------------------------------------------------------------------------

CGroupPicMsgSendMgr::CGroupPicMsgSendMgr(ServiceSource services)
    : m_services(std::move(services)), m_sink(QueueForwarder<CGroupPicMsgSendMgr, IGroupPicSendSink>::Make(this)) {}

CGroupPicMsgSendMgr::~CGroupPicMsgSendMgr() { m_sink->Detach(); }

HRESULT CGroupPicMsgSendMgr::SetOwner(DWORD number, BYTE kind) {
  m_owner.Set(number, kind);
  return S_OK;
}

// Returns 1 when the queue has taken over the message and will send it or report its failure. It
// returns 0 without a message pack, a center or a usable picture, or when the center refuses an
// upload.
LONG CGroupPicMsgSendMgr::SendGroupPic(IBaseData* record, IBaseArray* descriptors) {
  ComPtr<IIMMsgPack> pack;
  if (!record || !descriptors ||
      FAILED(record->GetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), pack.PutVoid())) || !pack)
    return 0;
  (void)record->SetBool(SendRecordKey::kPicUploaded, TRUE);
  ComPtr<IBaseArray> copy;
  if (FAILED(record->GetArray(SendRecordKey::kDescriptors, copy.Put())) || !copy)
    (void)record->CreateArray(SendRecordKey::kDescriptors, copy.Put());
  // The record gets its own list, which OnSendDone completes and Complete encodes. When the caller
  // passes that very list, copying it onto itself is avoided.
  if (copy && copy.get() != descriptors) (void)descriptors->CopyTo(copy.get());
  Sending sending;
  sending.record = record;
  UINT count = 0;
  (void)descriptors->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> descriptor;
    GroupPicRecord picture;
    if (FAILED(descriptors->GetData(i, descriptor.Put())) || !GetGroupPicServer(m_services, descriptor.get(), picture))
      continue;
    // A picture used several times is uploaded once: descriptors a, b, a give two records.
    // OnSendDone later fills in both descriptors of a.
    bool seen = false;
    for (const GroupPicRecord& taken : sending.records)
      seen = seen || QString::localeAwareCompare(taken.fileName, picture.fileName) == 0;
    if (!seen) sending.records.push_back(picture);
  }
  const auto center = FindService<IGroupPicTransferCenter>(m_services);
  if (!center || sending.records.empty()) return 0;
  QString listing;
  for (GroupPicRecord& picture : sending.records) {
    WORD appType = kGroupPicAppNormal;
    if (picture.type == 65) {
      msglog::Write(2, u"TOCONFIRM", u"这个分支应该不会进来，因为都当普通图片处理了"_s);
      appType = kGroupPicAppCustomFace;
    }
    if (FAILED(center->SendFile(appType, m_owner.GroupType(), m_owner.Number(), BaseData::Wide(picture.fileName),
                                m_sink.get(), &picture.cookie))) {
      msglog::Write(2, kSendTag, u"Error SendFile Name[%1] Fail"_s.arg(picture.fileName));
      return 0;
    }
    listing += u"Cookie[%1] FileName[%2]\n"_s.arg(picture.cookie).arg(picture.fileName);
  }
  msglog::Write(2, kSendTag, u"Send GroupPic MsgId[%1] Pic Cookie list:\n"_s.arg(quintptr(record)) + listing);
  // Queued only when each picture has its cookie. Until then Find does not know the message, so a
  // result must not arrive from within SendFile.
  m_sending.push_back(std::move(sending));
  return 1;
}

// Cookie 0 marks a finished picture and never matches, so a second result for the same upload is
// not found.
std::list<CGroupPicMsgSendMgr::Sending>::iterator CGroupPicMsgSendMgr::Find(DWORD cookie) {
  for (auto it = m_sending.begin(); it != m_sending.end(); ++it)
    for (const GroupPicRecord& picture : it->records)
      if (cookie != 0 && picture.cookie == cookie) return it;
  return m_sending.end();
}

// Writes the server's answer for one picture into the descriptors of the message. The record's
// cookie is set to 0 and counted as done, and the last one sends the message.
HRESULT CGroupPicMsgSendMgr::OnSendDone(DWORD cookie, DWORD fileId, DWORD serverIp, WORD serverPort, IBuffer* key) {
  const auto it = Find(cookie);
  if (it == m_sending.end()) return E_FAIL;
  QString path;
  for (GroupPicRecord& picture : it->records) {
    if (picture.cookie != cookie) continue;
    picture.cookie = 0;
    path = picture.fileName;
    ++it->done;
  }
  ComPtr<IBaseArray> servers;
  if (const auto lists = FindService<IServerListMgr>(m_services)) (void)lists->GetServerList(6, servers.Put());
  ComPtr<IBaseArray> descriptors;
  UINT count = 0;
  if (SUCCEEDED(it->record->GetArray(SendRecordKey::kDescriptors, descriptors.Put())) && descriptors)
    (void)descriptors->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> descriptor;
    QString name;
    // Matched by file name, not by index, because the records leave out duplicates. All
    // descriptors with the name are filled in.
    if (FAILED(descriptors->GetData(i, descriptor.Put())) || !descriptor ||
        !BaseData::GetStr(descriptor.get(), u"strFileName", name) || QString::localeAwareCompare(name, path) != 0)
      continue;
    (void)descriptor->SetDword(u"dwFileID", fileId);
    (void)descriptor->SetDword(u"dwServerIp", serverIp);
    (void)descriptor->SetDword(u"dwServerPort", serverPort);
    ComPtr<IBaseArray> listed;
    // An existing array is filled from the server list; without one the list itself is set.
    if (servers && SUCCEEDED(descriptor->GetArray(u"arrayServerIP", listed.Put())) && listed)
      (void)servers->CopyTo(listed.get());
    else if (servers)
      (void)descriptor->SetArray(u"arrayServerIP", servers.get());
    CBuffer keyBytes;
    // Without a key from the center the descriptor gets an empty one.
    if (key) keyBytes = key;
    (void)descriptor->SetMem(u"bufKs", keyBytes.GetBuffer());
  }
  msglog::Write(
      2, kSendTag,
      u"Send File Success,MsgId[%1] Cookie[%2] uPicCount[%3] dwCountSendedPic[%4]"_s.arg(quintptr(it->record.get()))
          .arg(cookie)
          .arg(it->records.size())
          .arg(it->done));
  if (it->done >= it->records.size()) Complete(it);
  return S_OK;
}

// Raises the error event in either case, then decides between giving up the whole message and
// going on without this picture.
HRESULT CGroupPicMsgSendMgr::OnSendFailed(DWORD cookie, LONG code, const QString& message) {
  const auto it = Find(cookie);
  if (it == m_sending.end()) return E_FAIL;
  ComPtr<IBaseData> data;
  if (BaseData::CreateData(data.Put())) {
    (void)data->SetStr(u"strPicError", BaseData::Wide(message));
    m_owner.RaiseEvent(kGroupPicEventSendFailed, data.get());
  }
  // After these two codes the message is dropped, so its other uploads are cancelled. Finished
  // ones have cookie 0 and are skipped, as is the one that has just failed.
  if (code == GroupPicEnd::kProtocol || code == GroupPicEnd::kRefused) {
    if (const auto center = FindService<IGroupPicTransferCenter>(m_services))
      for (auto picture = it->records.rbegin(); picture != it->records.rend(); ++picture)
        if (picture->cookie != 0 && picture->cookie != cookie) (void)center->CancelSend(picture->cookie);
    Drop(it);
    return S_OK;
  }
  for (GroupPicRecord& picture : it->records) {
    if (picture.cookie != cookie) continue;
    picture.cookie = 0;
    // Other failures count as done: with three pictures and one timed out, the message is still
    // sent once the other two have ended.
    ++it->done;
  }
  if (it->done >= it->records.size()) Complete(it);
  return S_OK;
}

// Encodes the body only now, when the descriptors carry the ids and addresses from the uploads. If
// that fails, the sender is told through Drop. The iterator is invalid after either path.
void CGroupPicMsgSendMgr::Complete(std::list<Sending>::iterator it) {
  // Holds the record, because erasing the entry gives up the queue's own reference.
  const ComPtr<IBaseData> record = it->record;
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseArray> descriptors;
  CBuffer body;
  if (FAILED(record->GetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), pack.PutVoid())) || !pack ||
      FAILED(record->GetArray(SendRecordKey::kDescriptors, descriptors.Put())) ||
      !MsgUtil::EncodeMsgBodyEx(pack.get(), body, descriptors.get())) {
    Drop(it);
    return;
  }
  (void)record->SetMem(SendRecordKey::kBody, body.GetBuffer());
  (void)record->SetBool(SendRecordKey::kPicUploaded, TRUE);
  // Removed before the session is called, so a call back into the queue no longer finds this
  // message.
  m_sending.erase(it);
  if (const ComPtr<ISession> session = m_owner.Session(m_services)) (void)session->SendPrepared(record.get());
}

// Removes the message and reports the failure to the sink stored in its record. The record is held
// locally, as it is still read after the erase.
void CGroupPicMsgSendMgr::Drop(std::list<Sending>::iterator it) {
  const ComPtr<IBaseData> record = it->record;
  m_sending.erase(it);
  ComPtr<ISendResultSink> sink;
  ComPtr<IIMMsgPack> pack;
  (void)record->GetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), pack.PutVoid());
  if (SUCCEEDED(record->GetUnknown(SendRecordKey::kSendSink, uuidof<ISendResultSink>(), sink.PutVoid())) && sink)
    (void)sink->OnSendResult(CallbackResult::Failed, pack.get(), nullptr);
}

}  // namespace grouppic
