// What the one-to-one and temporary sessions share: the sends waiting for their outcome
// (each stored in the history as "sending" and updated by its outcome), the received
// messages waiting for their pictures, the repeat filter of received messages, and the
// decoding of a message push.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "interfaces/msg_pack.h"
#include "interfaces/sessions.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"
#include "shared/service_source.h"

namespace sessions {

// The history row of a message of a one-to-one conversation ("我的好友", key = peer).
struct StoredMessage {
  LONG id = -1;
  ComPtr<IBaseData> attributes;
};
// Writes the message with the sent or received attributes; a sent message starts as
// "sending". id -1 when it could not be stored.
StoredMessage StoreMessage(const ServiceSource& services, DWORD peer, IIMMsgPack* pack, bool sent);
// Records the outcome of a sent message in its history row.
void SetSendState(const ServiceSource& services, const StoredMessage& stored, BYTE state);

// The sends of one session waiting for their outcome. A send whose reply does not come may
// still have reached the server (the reply lost with the connection), so it is not told
// failed: it waits, shown as still sending, and goes again with the same content after the
// next sign-in, where the receiver knows it by its time and random number.
class PendingSends {
 public:
  struct Send {
    ComPtr<IIMMsgPack> pack;
    ComPtr<ISendResultSink> sink;
    LONG sequence = 0;
    StoredMessage stored;
    ComPtr<IBaseData> request;
    DWORD account = 0;  // the signed-in user who sent it
  };
  explicit PendingSends(ServiceSource services) : m_services(std::move(services)) {}
  void Add(Send send);
  // Ends the send of that number: updates its history row and tells its sink, once.
  void Finish(LONG sequence, LONG result, IBaseData* data);
  // After a sign-in of `account`, when no reply of an earlier connection can come any more:
  // each send of that account, oldest first, goes to `resend` and waits for its reply again.
  // Another account's ends timed out; its history, which is not the open one, keeps the row as
  // it is.
  void Resend(DWORD account, const std::function<void(IBaseData* request)>& resend);
  // The first (or every) send of the sink reports to nobody from now on.
  void RemoveSink(ISendResultSink* sink, bool firstOnly);
  void Clear() { m_sends.clear(); }

 private:
  ServiceSource m_services;  // where the history is found
  std::vector<Send> m_sends;
};

// Received messages whose pictures are still on their way.
class PendingPictures {
 public:
  struct Entry {
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> push;
    std::vector<GUID> awaited;
  };
  void Add(IIMMsgPack* pack, IBaseData* push, std::vector<GUID> awaited);
  bool Empty() const { return m_entries.empty(); }
  void Clear() { m_entries.clear(); }
  // Applies one picture's status; a picture completes on "done" and on "failed" (the
  // message then shows it missing). Calls `deliver` for every message that completed.
  void Apply(IBaseArray* statuses, const std::function<void(const Entry&)>& deliver);

 private:
  std::vector<Entry> m_entries;
};

// Remembers the (time, random number) stamps of the latest messages of a conversation, so
// that a message the server delivers again, or echoes back, is neither stored nor shown twice.
// A server sends again what a lost connection may have lost, also after the client was
// restarted, so the first look also takes the stamps of the conversation's latest records.
class SeenMessages {
 public:
  static constexpr std::size_t kRemembered = 256;

  explicit SeenMessages(ServiceSource services) : m_services(std::move(services)) {}

  // True when the pack's stamp was seen before in the conversation with `peer`; remembers it
  // otherwise.
  bool SeenBefore(DWORD peer, IIMMsgPack* pack);

 private:
  using Stamp = std::pair<DWORD, DWORD>;
  void TakeStoredStamps(DWORD peer);
  // False when the stamp was remembered already.
  bool Remember(const Stamp& stamp);

  ServiceSource m_services;  // where the history is found
  bool m_storedTaken = false;
  std::deque<Stamp> m_order;
  std::set<Stamp> m_stamps;
};

// The GUIDs of an array of GUID values.
std::vector<GUID> GuidsOf(IBaseArray* guids);

// The push body decoded by a new packet coder of class Codec; null when it does not decode.
template <typename Codec>
ComPtr<IBaseData> DecodePush(IBuffer* body) {
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> push;
  if (FAILED(CPacketFieldCoder::Create<Codec>(codec.Put())) || FAILED(codec->Decode(body, push.Put(), nullptr)))
    return {};
  return push;
}

// The result code and call-back data of a reply, as the one-to-one sessions report them.
std::pair<LONG, ComPtr<IBaseData>> BuddyReplyResult(IBaseData* reply);

}  // namespace sessions
