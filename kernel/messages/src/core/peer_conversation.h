// The message traffic of one one-to-one conversation, which the buddy and the temporary
// sessions share: a send (encoded, its pictures handed over, checked in pieces, stored as
// "sending", sent with the session's request and finished by the reply or time-out), the
// repeat filter of received messages, a received message's pictures and its delivery once
// they are all there, and the picture-status call-back registered while it lives.
#pragma once

#include <functional>
#include <vector>

#include "interfaces/callback_sinks.h"
#include "interfaces/cs_processor.h"
#include "interfaces/msg_pack.h"
#include "interfaces/sessions.h"
#include "session_support.h"
#include "shared/buffer.h"
#include "shared/service_source.h"

namespace sessions {

// What differs between the session kinds in their traffic.
struct ConversationKind {
  // The request field carrying a send's own number, read again at its reply or time-out.
  const char16_t* sequenceKey;
  // The push field carrying the received message's body.
  const char16_t* bodyKey;
  // Cuts a body into the pieces the server takes; a send needs 1 to kMaxPieces of them.
  BOOL (*split)(const CBuffer& body, std::vector<CBuffer>& pieces);
  // Sends a request with the kind's packet coder.
  HRESULT (*send)(IBaseData* request, ICSReplySink* replies);
  // Whether a failed step is logged as a failed expectation.
  bool reportsFailures;
};

class PeerConversation {
 public:
  static constexpr std::size_t kMaxPieces = 20;
  using PictureStatusHandler = std::function<HRESULT(DWORD peer, IBaseArray* statuses)>;
  // The request of a send, without its number; null when the session refuses it.
  using RequestMaker = std::function<ComPtr<IBaseData>(CBuffer& body)>;
  using Delivery = std::function<void(const PendingPictures::Entry& done)>;

  // How a received message goes on after its pictures were asked for.
  enum class Arrival { kFailed, kHidden, kComplete, kAwaitingPictures };

  PeerConversation(ServiceSource services, const ConversationKind& kind, PictureStatusHandler onPictureStatus);
  ~PeerConversation();
  PeerConversation(const PeerConversation&) = delete;
  PeerConversation& operator=(const PeerConversation&) = delete;

  // The picture-status call-back for its extension point; E_NOINTERFACE for another point.
  HRESULT GetExtension(REFGUID pointId, IUnknown** provider);

  // Sends the pack to the peer; the reply or time-out reaches `replies`, the outcome `sink`.
  // E_INVALIDARG when the pack does not encode, E_FAIL when its pieces are none or too many,
  // the request is refused or cannot be sent (the stored message then shows it failed).
  HRESULT Send(DWORD peer, IIMMsgPack* pack, ISendResultSink* sink, ICSReplySink* replies,
               const RequestMaker& makeRequest);
  // Ends the send of the request with that outcome. A request without reply (time-out) is not
  // ended: it waits for the next sign-in (PendingSends).
  void Finish(IBaseData* request, LONG result, IBaseData* data);
  // After a sign-in: sends again each message whose reply did not come, in the order sent.
  void ResendUnanswered(ICSReplySink* replies);
  void RemoveSendSink(ISendResultSink* sink, bool firstOnly) { m_sends.RemoveSink(sink, firstOnly); }

  // The message of a push as a pack of its own; null when the push holds no body that decodes.
  ComPtr<IIMMsgPack> Unpack(IBaseData* push) const;
  // True when the message was received from (or sent to) `peer` before; remembers it otherwise.
  bool SeenBefore(DWORD peer, IIMMsgPack* pack) { return m_seen.SeenBefore(peer, pack); }
  // Asks for a received message's pictures. kHidden when it is nothing but pictures the
  // privacy setting refuses; kAwaitingPictures when some are on their way: the message (with
  // `push`) is kept for ApplyPictureStatus.
  Arrival TakePictures(DWORD peer, IIMMsgPack* pack, DWORD time, IBaseData* push);
  // Applies picture statuses and delivers each kept message whose pictures are all there.
  // E_FAIL when no message waits, E_INVALIDARG without statuses, else E_NOTIMPL.
  HRESULT ApplyPictureStatus(IBaseArray* statuses, const Delivery& deliver);

 private:
  class StatusForwarder;

  void Complain(const QString& text) const;

  const ServiceSource m_services;  // where the picture transfer, the history and the contacts are found
  const ConversationKind m_kind;
  LONG m_sendCounter = 0;
  PendingSends m_sends;
  PendingPictures m_pictures;
  SeenMessages m_seen;
  ComPtr<StatusForwarder> m_statusSink;
};

}  // namespace sessions
