/*
 * Moves messages between a session and the server and keeps what is still open on either side.
 * Send numbers each request and leaves it in m_sends; Finish reads that number back from the
 * request to find the send, and ResendUnanswered repeats those still there. On the receiving side,
 * Unpack makes a pack from a push, and TakePictures parks it in m_pictures if pictures are due.
 * ApplyPictureStatus later releases it through the delivery call-back. The history, contacts and
 * picture transfer are reached through m_services.
 */
#include "peer_conversation.h"

#include <utility>

#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "msg_log.h"
#include "peer_lookups.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace sessions {

// Registered with the core object; forwards to its conversation's session until it goes.
class PeerConversation::StatusForwarder final
    : public ComObject<StatusForwarder, SingleThreadCount, IC2CImageStatusSink> {
 public:
  explicit StatusForwarder(PictureStatusHandler handler) : m_handler(std::move(handler)) {}
  // Others may still hold a reference to the sink after the conversation has gone; without a
  // handler it answers E_FAIL.
  void Detach() { m_handler = nullptr; }
  HRESULT OnImageStatus(DWORD peer, IBaseArray* entries) override {
    return m_handler ? m_handler(peer, entries) : E_FAIL;
  }

 private:
  PictureStatusHandler m_handler;
  ~StatusForwarder() = default;
};

// The members are built in the order of their declaration. m_services comes first, so m_sends and
// m_seen can be made from it once the parameter has been moved away.
PeerConversation::PeerConversation(ServiceSource services, const ConversationKind& kind,
                                   PictureStatusHandler onPictureStatus)
    : m_services(std::move(services)),
      m_kind(kind),
      m_sends(m_services),
      m_seen(m_services),
      m_statusSink(StatusForwarder::Make(std::move(onPictureStatus))) {
  if (!CsCmd::RegisterExtension(uuidof<IC2CImageStatusSink>(), nullptr, m_statusSink.get()))
    msglog::Assert(u"注册传图片扩展失败"_s);
}

PeerConversation::~PeerConversation() {
  // Detached before it is unregistered, so no status reaches the session any more even if
  // unregistering fails.
  m_statusSink->Detach();
  if (!CsCmd::UnregisterExtension(uuidof<IC2CImageStatusSink>(), m_statusSink.get()))
    msglog::Assert(u"注销传图片扩展失败"_s);
}

// The provider carries a reference that the caller must release; for another extension point it is
// set to null.
HRESULT PeerConversation::GetExtension(REFGUID pointId, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (pointId != uuidof<IC2CImageStatusSink>()) return E_NOINTERFACE;
  *provider = ComPtr<IUnknown>(static_cast<IC2CImageStatusSink*>(m_statusSink.get())).Detach();
  return S_OK;
}

void PeerConversation::Complain(const QString& text) const {
  if (m_kind.reportsFailures) msglog::Assert(text);
}

// Failures up to the split return before anything is stored. From StoreMessage on, the message is
// in the history, so a failure must also set its state to failed.
HRESULT PeerConversation::Send(DWORD peer, IIMMsgPack* pack, ISendResultSink* sink, ICSReplySink* replies,
                               const RequestMaker& makeRequest) {
  CBuffer body;
  if (!MsgUtil::EncodeMsgBody(pack, body)) {
    Complain(u"转换，败了"_s);
    return E_INVALIDARG;
  }
  const auto pictures = FindService<IC2CImageTransferMgr>(m_services);
  // Pictures that cannot be handed over are reported, but the message still goes out.
  if (pictures && FAILED(pictures->SendImages(peer, pack))) Complain(u"发的图片，败了"_s);
  std::vector<CBuffer> pieces;
  // The pieces serve only as a check of the size here; the request is made from the whole body.
  if (!m_kind.split(body, pieces) || pieces.empty() || pieces.size() > kMaxPieces) {
    Complain(u"没有Item?"_s);
    return E_FAIL;
  }

  (void)m_seen.SeenBefore(peer, pack);  // an echo of this message is not stored again
  StoredMessage stored = StoreMessage(m_services, peer, pack, true);
  peer_lookups::AddRecent(m_services, peer, DWORD(MsgUtil::GetMsgTime(pack)));
  // Numbers start at 1, and one is used up even when the request is then refused.
  const LONG sequence = ++m_sendCounter;
  const ComPtr<IBaseData> request = makeRequest(body);
  // Finish depends on this field: without it the reply could not be matched to its send.
  if (request) (void)request->SetDword(m_kind.sequenceKey, DWORD(sequence));
  if (!request || FAILED(m_kind.send(request.get(), replies))) {
    SetSendState(m_services, stored, MsgSendState::kFailed);
    return E_FAIL;
  }
  // Kept only once the request has gone out. The request is held for a resend, and the account so
  // that a resend can tell whose message it is.
  m_sends.Add({ComPtr<IIMMsgPack>(pack), ComPtr<ISendResultSink>(sink), sequence, std::move(stored), request,
               peer_lookups::SelfUin(m_services)});
  return S_OK;
}

void PeerConversation::Finish(IBaseData* request, LONG result, IBaseData* data) {
  DWORD sequence = 0;
  if (request && SUCCEEDED(request->GetDword(m_kind.sequenceKey, &sequence)))
    m_sends.Finish(LONG(sequence), result, data);
}

void PeerConversation::ResendUnanswered(ICSReplySink* replies) {
  // One that cannot be sent now waits for the next sign-in.
  m_sends.Resend(peer_lookups::SelfUin(m_services), [&](IBaseData* request) { (void)m_kind.send(request, replies); });
}

ComPtr<IIMMsgPack> PeerConversation::Unpack(IBaseData* push) const {
  CBuffer body;
  ComPtr<IIMMsgPack> pack;
  if (!push || !BaseData::GetMem(push, m_kind.bodyKey, body) || !MsgUtil::CreateMsgPack(pack.Put())) return {};
  if (!MsgUtil::DecodeMsgBody(body, pack.get())) {
    Complain(u"转失败了！"_s);
    return {};
  }
  // The same pointer is both source and target: CloneMsgPack releases the reference passed in and
  // puts the clone in its place. Adopt takes that over without counting again, and gives null if
  // no clone could be made.
  IIMMsgPack* raw = pack.Detach();
  MsgUtil::CloneMsgPack(raw, &raw, 0);
  return ComPtr<IIMMsgPack>::Adopt(raw);
}

PeerConversation::Arrival PeerConversation::TakePictures(DWORD peer, IIMMsgPack* pack, DWORD time, IBaseData* push) {
  ComPtr<IBaseArray> awaited;
  BOOL allPictures = 0, refused = 0;
  if (!BaseData::CreateArray(awaited.Put())) return Arrival::kFailed;
  const auto pictures = FindService<IC2CImageTransferMgr>(m_services);
  // Without a transfer service nothing is awaited, and the message counts as complete.
  if (pictures && FAILED(pictures->ReceiveImages(peer, pack, time, awaited.get(), &allPictures, &refused)))
    return Arrival::kFailed;
  if (allPictures && refused) {
    msglog::Write(2, u"BuddySession", u"所有元素都是图片，又是在隐私保护状态，那就不要显示了"_s);
    return Arrival::kHidden;
  }
  std::vector<GUID> guids = GuidsOf(awaited.get());
  if (guids.empty()) return Arrival::kComplete;
  m_pictures.Add(pack, push, std::move(guids));
  return Arrival::kAwaitingPictures;
}

HRESULT PeerConversation::ApplyPictureStatus(IBaseArray* statuses, const Delivery& deliver) {
  // Tested before the statuses, so E_FAIL is returned even for a null array when no message waits.
  if (m_pictures.Empty()) return E_FAIL;
  UINT count = 0;
  if (!statuses || FAILED(statuses->GetCount(&count)) || count == 0) return E_INVALIDARG;
  m_pictures.Apply(statuses, deliver);
  return E_NOTIMPL;
}

}  // namespace sessions
