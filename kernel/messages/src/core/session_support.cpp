/*
 * Holds the state behind a conversation: sends waiting for a reply, received messages waiting for
 * pictures, and the stamps of messages already seen. StoreMessage writes a message into the
 * history and returns a handle, which PendingSends later passes to SetSendState with the outcome.
 * Entries are taken out of their lists before a sink or a delivery call-back runs, so that code
 * may call back in. SeenMessages fills itself from the history on first use.
 */
#include "session_support.h"

#include <optional>

#include "interfaces/callback_sinks.h"
#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "peer_lookups.h"
#include "port/bstr.h"

using namespace Qt::StringLiterals;

namespace sessions {

// Sender and receiver swap places with the direction. If the message is not saved, the result
// carries no attributes, and SetSendState then leaves the history alone.
StoredMessage StoreMessage(const ServiceSource& services, DWORD peer, IIMMsgPack* pack, bool sent) {
  StoredMessage stored;
  ComPtr<IBaseData> attributes;
  if (!pack || !BaseData::CreateData(attributes.Put())) return stored;
  const DWORD self = peer_lookups::SelfUin(services);
  const QString selfName = peer_lookups::ContactNameEx(services, self);
  const QString peerName = peer_lookups::ContactNameEx(services, peer);
  attributes->AddRef();  // MakeMsgRecordInfo consumes one reference
  if (sent)
    (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), self, peer, selfName, peerName, 1, 0);
  else
    (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), peer, self, peerName, selfName, 0, 0);
  // Set before saving, so the record enters the history with its state; received messages carry
  // none.
  if (sent) (void)attributes->SetByte(u"cSendState", MsgSendState::kSending);
  LONG id = -1;
  if (MsgUtil::SaveMsgRecord(services, QString::fromUtf16(MsgAspect::kBuddy), peer, pack, attributes.get(), &id)) {
    stored.id = id;
    // The record is kept because SetSendState changes one field in it and then writes the whole
    // set again.
    stored.attributes = attributes;
  }
  return stored;
}

void SetSendState(const ServiceSource& services, const StoredMessage& stored, BYTE state) {
  if (stored.id < 0 || !stored.attributes) return;
  (void)stored.attributes->SetByte(u"cSendState", state);
  const auto storage = FindService<IMsgStorage>(services);
  ComPtr<IMsgStorageInternal> internal;
  if (storage && SUCCEEDED(storage.As(internal)) && internal)
    (void)internal->SetRecordAttributes(stored.id, stored.attributes.get());
}

void PendingSends::Add(Send send) { m_sends.push_back(std::move(send)); }

void PendingSends::Finish(LONG sequence, LONG result, IBaseData* data) {
  const auto it = std::find_if(m_sends.begin(), m_sends.end(), [&](const Send& s) { return s.sequence == sequence; });
  // A second reply to the same request finds nothing and is ignored.
  if (it == m_sends.end()) return;
  // Copied and erased before the sink is told, since the sink may start another send or remove
  // itself from the list.
  const Send send = *it;
  m_sends.erase(it);
  SetSendState(m_services, send.stored,
               result == CallbackResult::Success ? MsgSendState::kSent : MsgSendState::kFailed);
  if (send.sink) (void)send.sink->OnSendResult(result, send.pack.get(), data);
}

// Sends of the given account go out again and stay in the list until their reply comes. Those of
// another account are ended as timed out. The resend call-back runs inside the loop, so it must
// not add or remove sends.
void PendingSends::Resend(DWORD account, const std::function<void(IBaseData*)>& resend) {
  std::vector<Send> ended;
  for (auto it = m_sends.begin(); it != m_sends.end();) {
    if (it->account == account) {
      resend(it->request.get());
      ++it;
      continue;
    }
    ended.push_back(std::move(*it));
    it = m_sends.erase(it);
  }
  // The sinks are told after the loop, so what they do to the list cannot disturb the walk. The
  // stored send state is not touched here.
  for (const Send& send : ended)
    if (send.sink) (void)send.sink->OnSendResult(CallbackResult::TimeOut, send.pack.get(), nullptr);
}

// Only the sink is cleared. The send itself stays, so its reply still updates the history.
void PendingSends::RemoveSink(ISendResultSink* sink, bool firstOnly) {
  for (Send& send : m_sends) {
    if (send.sink.get() != sink) continue;
    send.sink.reset();
    if (firstOnly) return;
  }
}

// The awaited list must not be empty: an entry is delivered when a status removes its last
// picture, so one without any would never leave.
void PendingPictures::Add(IIMMsgPack* pack, IBaseData* push, std::vector<GUID> awaited) {
  m_entries.push_back({ComPtr<IIMMsgPack>(pack), ComPtr<IBaseData>(push), std::move(awaited)});
}

namespace {

void SetPicturePath(IIMMsgPack* pack, const GUID& id, const QString& path) {
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIMMsgImage> image;
    GUID current;
    // Elements that are not images fail the typed GetElem and are passed over; the first image
    // with the id gets the path.
    if (SUCCEEDED(pack->GetElem(i, image.Put())) && image && SUCCEEDED(image->GetGuid(&current)) && current == id) {
      (void)image->SetPath(reinterpret_cast<LPCWSTR>(path.utf16()));
      return;
    }
  }
}

}  // namespace

// Ticks off one picture per status and delivers a message when its last one is settled. If A and B
// are awaited, A done sets its path and leaves B; B failed then empties the list, and the message
// is delivered without a new path for B.
void PendingPictures::Apply(IBaseArray* statuses, const std::function<void(const Entry&)>& deliver) {
  UINT count = 0;
  if (!statuses || FAILED(statuses->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> status;
    GUID id;
    BYTE state = 0;
    if (FAILED(statuses->GetData(i, status.Put())) || !status || FAILED(status->GetGuid(u"guid", &id)) ||
        FAILED(status->GetByte(u"cImageStatus", &state)))
      continue;
    QString saved;
    // A finished picture without a file name is skipped, so its message goes on waiting.
    if (state == C2CImageStatus::kDone && !BaseData::GetStr(status.get(), u"strSaveFileName", saved)) continue;
    // Other states are progress only and settle nothing.
    if (state != C2CImageStatus::kDone && state != C2CImageStatus::kFailed) continue;
    // One status serves the first message that awaits the picture. The search starts afresh for
    // each status, so no iterator outlives a delivery.
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
      return std::find(e.awaited.begin(), e.awaited.end(), id) != e.awaited.end();
    });
    if (entry == m_entries.end()) continue;
    if (state == C2CImageStatus::kDone) SetPicturePath(entry->pack.get(), id, saved);
    entry->awaited.erase(std::find(entry->awaited.begin(), entry->awaited.end(), id));
    if (!entry->awaited.empty()) continue;
    // Copied out and erased first, because the delivery may add entries or apply further statuses.
    const Entry done = *entry;
    m_entries.erase(entry);
    deliver(done);
  }
}

namespace {

// Time and random number together identify a message; if either is missing there is no stamp.
std::optional<std::pair<DWORD, DWORD>> StampOf(IIMMsgPack* pack) {
  ComPtr<IBaseData> header;
  DWORD time = 0, random = 0;
  if (!pack || FAILED(pack->GetFont(header.Put())) || !header || FAILED(header->GetDword(u"dwTime", &time)) ||
      FAILED(header->GetDword(u"dwRandom", &random)))
    return std::nullopt;
  return std::pair{time, random};
}

}  // namespace

// The history must be read before the new stamp is remembered, or a message stored in an earlier
// run would pass as new. A message without a stamp is never taken for a repeat.
bool SeenMessages::SeenBefore(DWORD peer, IIMMsgPack* pack) {
  if (!m_storedTaken) TakeStoredStamps(peer);
  const auto stamp = StampOf(pack);
  return stamp && !Remember(*stamp);
}

void SeenMessages::TakeStoredStamps(DWORD peer) {
  // Set before the reading, so a history that cannot be opened is not tried again for each
  // message.
  m_storedTaken = true;
  const auto storage = FindService<IMsgStorage>(m_services);
  ComPtr<IMsgAspect> aspect;
  ComPtr<IMsgRecordList> records;
  ComPtr<IBaseArray> ids;
  UINT count = 0;
  if (!storage || storage->OpenAspect(BStr(MsgAspect::kBuddy).get(), aspect.Put()) != S_OK ||
      aspect->OpenRecordList(LONG(peer), records.Put()) != S_OK || FAILED(records->GetRecordIds(ids.Put())) || !ids ||
      FAILED(ids->GetCount(&count)))
    return;
  // Takes the newest kRemembered records, oldest first, so Remember later drops them in the right
  // order. With a limit of 100 and 130 records it would start at index 30.
  for (UINT i = count > kRemembered ? UINT(count - kRemembered) : 0; i < count; ++i) {
    DWORD id = 0;
    ComPtr<IIMMsgPack> stored;
    if (FAILED(ids->GetDword(i, &id)) || records->GetRecord(LONG(id), stored.Put(), nullptr) != S_OK) continue;
    if (const auto stamp = StampOf(stored.get())) (void)Remember(*stamp);
  }
}

// The set answers the lookup and the queue keeps the order of arrival; both must hold the same
// stamps. Past the limit the oldest is forgotten. A repeat returns false and does not move its
// stamp to the back.
bool SeenMessages::Remember(const Stamp& stamp) {
  if (!m_stamps.insert(stamp).second) return false;
  m_order.push_back(stamp);
  if (m_order.size() > kRemembered) {
    m_stamps.erase(m_order.front());
    m_order.pop_front();
  }
  return true;
}

std::vector<GUID> GuidsOf(IBaseArray* guids) {
  std::vector<GUID> out;
  UINT count = 0;
  if (!guids || FAILED(guids->GetCount(&count))) return out;
  for (UINT i = 0; i < count; ++i)
    if (GUID id; SUCCEEDED(guids->GetGuid(i, &id))) out.push_back(id);
  return out;
}

// Maps the server's code to a result: 0 is success, and a reply without a code is a plain failure.
// Any other code is passed on in the data with its message. A code of 5 with a text gives
// ServerError, and the same code without one gives Failed.
std::pair<LONG, ComPtr<IBaseData>> BuddyReplyResult(IBaseData* reply) {
  DWORD code = 0;
  if (!reply || FAILED(reply->GetDword(u"dwRet_code", &code))) return {CallbackResult::Failed, {}};
  if (code == 0) return {CallbackResult::Success, {}};
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {CallbackResult::Failed, {}};
  QString message;
  const bool hasMessage = BaseData::GetStr(reply, u"strRet_message", message) && !message.isEmpty();
  (void)data->SetDword(u"@CallbackResult_dwRetCode", code);
  (void)data->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(message));
  return {hasMessage ? CallbackResult::ServerError : CallbackResult::Failed, data};
}

}  // namespace sessions
