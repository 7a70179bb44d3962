#include "temp_session.h"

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
constexpr std::size_t kMaxPieces = 20;
constexpr HRESULT kNotReady = HResult(0xE0630001);

void log(const QString& text) { msglog::Write(3, u"TempSession", text); }

}  // namespace

CTempSession::CTempSession(CTempSessionMgr* manager)
    : m_manager(manager), m_statusSink(CImageStatusForwarder<CTempSession>::create(this)) {
  if (!CsCmd::RegisterExtension(uuidof<IC2CImageStatusSink>(), nullptr, m_statusSink.get()))
    msglog::Assert(u"注册传图片扩展失败"_s);
}

CTempSession::~CTempSession() {
  m_statusSink->Detach();
  if (!CsCmd::UnregisterExtension(uuidof<IC2CImageStatusSink>(), m_statusSink.get()))
    msglog::Assert(u"注销传图片扩展失败"_s);
  if (m_info.peer) (void)MsgUtil::CloseMsgRecords(QString::fromUtf16(MsgAspect::kBuddy), m_info.peer);
}

HRESULT CTempSession::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CTempSession::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (pointId != uuidof<IC2CImageStatusSink>()) return E_NOINTERFACE;
  *provider = ComPtr<IUnknown>(static_cast<IC2CImageStatusSink*>(m_statusSink.get())).detach();
  return S_OK;
}

void CTempSession::store() {
  if (m_manager) m_manager->StoreInfo(m_info);
}

void CTempSession::tellChanged() {
  for (ITempMsgExtension* handler : CVecSink<ITempMsgExtension>()) (void)handler->OnSessionChanged(m_info.peer, this);
}

bool CTempSession::Validate() {
  if (m_info.peer == 0) return false;
  const std::set<DWORD> groups = peer_lookups::SharedGroups(m_info.peer);
  const std::set<DWORD> discussions = groups.empty() || m_info.type == TempSessionType::kDiscussion
                                          ? peer_lookups::SharedDiscussions(m_info.peer)
                                          : std::set<DWORD>();
  if (m_info.type == TempSessionType::kGroup && groups.count(m_info.root)) return true;
  if (m_info.type == TempSessionType::kDiscussion && discussions.count(m_info.root)) return true;
  if (!groups.empty()) {
    m_info.root = *groups.begin();
    m_info.type = TempSessionType::kGroup;
  } else if (!discussions.empty()) {
    m_info.root = *discussions.begin();
    m_info.type = TempSessionType::kDiscussion;
  } else {
    if (m_manager) m_manager->RemoveInfo(m_info.peer);
    tellChanged();
    m_info = {};
    return false;
  }
  store();
  tellChanged();
  return true;
}

bool CTempSession::TakeInfo(IBaseData* info) {
  bool changed = false;
  if (info) {
    DWORD value = 0;
    BYTE type = 0;
    if (SUCCEEDED(info->GetDword(u"dwToUin", &value))) changed |= std::exchange(m_info.peer, value) != value;
    if (SUCCEEDED(info->GetDword(u"dwRootUin", &value))) changed |= std::exchange(m_info.root, value) != value;
    if (SUCCEEDED(info->GetByte(u"cSessionType", &type))) changed |= std::exchange(m_info.type, type) != type;
  }
  const bool valid = Validate();
  if (valid && changed) store();
  return valid;
}

HRESULT CTempSession::GetSessionInfo(IBaseData** info) {
  if (info) *info = nullptr;
  if (!m_manager) return E_FAIL;
  if (info) *info = m_manager->StoredInfo(m_info.peer).detach();
  return 1;
}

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
  CBuffer body;
  if (!MsgUtil::EncodeMsgBody(pack, body)) {
    msglog::Assert(u"转换，败了"_s);
    return E_INVALIDARG;
  }
  ComPtr<IC2CImageTransferMgr> pictures;
  if (CsCmd::GetService(pictures.put()) && pictures && FAILED(pictures->SendImages(m_info.peer, pack)))
    msglog::Assert(u"发的图片，败了"_s);
  std::vector<CBuffer> pieces;
  if (!MsgUtil::SplitMsgBodyShort(body, pieces) || pieces.empty() || pieces.size() > kMaxPieces) {
    msglog::Assert(u"没有Item?"_s);
    return E_FAIL;
  }
  (void)m_seen.SeenBefore(pack);
  StoredMessage stored = StoreMessage(m_info.peer, pack, true);
  peer_lookups::AddRecent(m_info.peer, DWORD(MsgUtil::GetMsgTime(pack)));
  const LONG sequence = ++m_sendCounter;
  log(u"SendMsgWorker"_s);
  ComPtr<IBaseData> request;
  CBuffer reserve;
  if (body.GetSize() <= 3 || !CSRequest::Create(kCommand, 0, m_info.peer, request.put())) {
    SetSendState(stored, MsgSendState::kFailed);
    return E_FAIL;
  }
  (void)request->SetByte(u"cRelationType", m_info.type);
  (void)request->SetDword(u"dwRootUin", m_info.root);
  (void)request->SetMem(u"bufMsgWordLen", body.GetBuffer());
  (void)request->SetMem(u"bufReserveWordLen", nullptr);
  (void)request->SetByte(u"cMsgType", 0);
  (void)request->SetDword(u"__dwInternalSeq", DWORD(sequence));
  if (FAILED(SendData<CTempMsgCodec>(request.get(), static_cast<ICSReplySink*>(this)))) {
    SetSendState(stored, MsgSendState::kFailed);
    return E_FAIL;
  }
  m_sends.Add(pack, sink, sequence, std::move(stored));
  return S_OK;
}

HRESULT CTempSession::RemoveSendSink(ISendResultSink* sink) {
  m_sends.RemoveSink(sink, true);
  return S_OK;
}

HRESULT CTempSession::OnReply(IBaseData* reply, IBaseData* request) {
  log(u"SendMsg_Finish,0"_s);
  if (!reply || !request) return E_FAIL;
  DWORD code = 0;
  LONG result = CallbackResult::Success;
  ComPtr<IBaseData> data(reply);
  if (FAILED(reply->GetDword(u"dwRetCode", &code)) || code != 0) {
    result = CallbackResult::ServerError;
    data.reset();
    if (BaseData::CreateData(data.put()))
      (void)BaseData::CopyValue(reply, data.get(), u"dwRetCode", u"@CallbackResult_dwRetCode");
  }
  DWORD sequence = 0;
  if (SUCCEEDED(request->GetDword(u"__dwInternalSeq", &sequence))) m_sends.Finish(LONG(sequence), result, data.get());
  return S_OK;
}

HRESULT CTempSession::OnTimeOut(IBaseData* request) {
  DWORD sequence = 0;
  if (request && SUCCEEDED(request->GetDword(u"__dwInternalSeq", &sequence)))
    m_sends.Finish(LONG(sequence), CallbackResult::TimeOut, nullptr);
  return S_OK;
}

HRESULT CTempSession::HandlePush(IBaseData* push) {
  CBuffer body;
  ComPtr<IIMMsgPack> pack;
  if (!push || !BaseData::GetMem(push, u"bufMsgWordLen", body) || !MsgUtil::CreateMsgPack(pack.put())) return E_FAIL;
  if (!MsgUtil::DecodeMsgBody(body, pack.get())) {
    msglog::Assert(u"转失败了！"_s);
    return E_FAIL;
  }
  IIMMsgPack* raw = pack.detach();
  MsgUtil::CloneMsgPack(raw, &raw, 0);
  pack = ComPtr<IIMMsgPack>::adopt(raw);
  if (!pack) return E_FAIL;
  log(u"OnMsgCome"_s);
  const DWORD peer = m_info.peer;
  if (peer_lookups::IsBlocked(peer)) return S_OK;
  ComPtr<IBaseData> header;
  if (FAILED(pack->GetFont(header.put())) || !header) return E_FAIL;
  if (m_seen.SeenBefore(pack.get())) return S_OK;
  const DWORD time = DWORD(MsgUtil::GetMsgTime(pack.get()));
  peer_lookups::AddRecent(peer, time);
  (void)StoreMessage(peer, pack.get(), false);

  ComPtr<IBaseArray> awaited;
  BOOL allPictures = 0, refused = 0;
  ComPtr<IC2CImageTransferMgr> pictures;
  if (!BaseData::CreateArray(awaited.put())) return E_FAIL;
  if (CsCmd::GetService(pictures.put()) && pictures &&
      FAILED(pictures->ReceiveImages(peer, pack.get(), time, awaited.get(), &allPictures, &refused)))
    return E_FAIL;
  if (allPictures && refused) {
    msglog::Write(2, u"BuddySession", u"所有元素都是图片，又是在隐私保护状态，那就不要显示了"_s);
    return S_OK;
  }
  std::vector<GUID> guids = GuidsOf(awaited.get());
  const bool waiting = !guids.empty();
  if (waiting) m_pictures.Add(pack.get(), push, std::move(guids));
  store();
  if (waiting) return S_OK;
  peer_lookups::SetTempOnline(peer);
  log(u"OnMsgCome,CallExtension"_s);
  for (ITempMsgExtension* handler : CVecSink<ITempMsgExtension>())
    (void)handler->OnTempMsg(peer, time, pack.get(), push);
  return S_OK;
}

HRESULT CTempSession::OnImageStatus(DWORD peer, IBaseArray* entries) {
  log(u"OnTransferEnd"_s);
  if (peer != m_info.peer) return E_INVALIDARG;
  if (m_pictures.Empty()) return E_FAIL;
  UINT count = 0;
  if (!entries || FAILED(entries->GetCount(&count)) || count == 0) return E_INVALIDARG;
  const ComPtr<CTempSession> self(this);
  m_pictures.Apply(entries, [&](const PendingPictures::Entry& done) {
    for (ITempMsgExtension* handler : CVecSink<ITempMsgExtension>())
      (void)handler->OnTempMsg(m_info.peer, DWORD(MsgUtil::GetMsgTime(done.pack.get())), done.pack.get(),
                               done.push.get());
  });
  return E_NOTIMPL;
}

}  // namespace sessions
