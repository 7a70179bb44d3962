/*
 * Holds the temporary sessions in a list and a record of each in a store, from which OnStart
 * builds them again. Pushes, GetSession and stored records all go through TakeInfo, which accepts
 * only a session with a shared root. Group and discussion events make the sessions rooted there
 * validate again, and a sign-in resends what got no reply. Sessions point back to the manager
 * without owning it, so DetachManager must be called before the manager lets them go.
 */
#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "kernel/answer_value.h"
#include "msg_log.h"
#include "port/answer_as.h"
#include "presence/presence_util.h"
#include "session_codecs.h"
#include "shared/cs_cmd.h"
#include "temp_session.h"

using namespace Qt::StringLiterals;

namespace sessions {

namespace {

constexpr char16_t kStoreDomain[] = u"SessionDomain";
constexpr char16_t kStoreAspect[] = u"SessionAspect";
constexpr char16_t kRegistryKey[] = u"TempSession";
constexpr char16_t kRefuseValue[] = u"RefuseMsg";

}  // namespace

HRESULT CTempGroupEvents::OnGroupEvent(LONG event, DWORD group, std::uintptr_t) {
  if (m_owner && event == peer_lookups::kGroupEventGone) m_owner->Revalidate(TempSessionType::kGroup, group);
  return S_OK;
}

HRESULT CTempGroupEvents::OnDiscussEvent(LONG event, DWORD discussion, IUnknown*) {
  if (m_owner && event == peer_lookups::kDiscussEventRemoved)
    m_owner->Revalidate(TempSessionType::kDiscussion, discussion);
  return S_OK;
}

// The sign-in watch is the last member, so it is built after m_sessions and destroyed before it;
// its function never meets a list that does not exist.
CTempSessionMgr::CTempSessionMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_pushSink(CCSReceiverSinkAdapter<CTempSessionMgr>::Make(this, &CTempSessionMgr::OnServerPush)),
      m_events(CTempGroupEvents::Make(this)),
      m_signIns([this] {
        const std::vector<ComPtr<CTempSession>> sessions = m_sessions;  // a sink may open another
        for (const ComPtr<CTempSession>& session : sessions) session->ResendUnanswered();
      }) {}

CTempSessionMgr::~CTempSessionMgr() {
  // Both sinks are reference-counted and may outlive the manager, so they are cut off from it
  // before anything is torn down.
  m_pushSink->Unbind();
  m_events->Detach();
  (void)OnStop();
}

HRESULT CTempSessionMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

bool CTempSessionMgr::OpenStore() {
  m_store = presence::InfoAspect(m_services, kStoreDomain, kStoreAspect);
  return bool(m_store);
}

HRESULT CTempSessionMgr::OnStart() {
  if (!OpenStore()) {
    msglog::Assert(QString());
    return E_FAIL;
  }
  ComPtr<IBaseArray> ids;
  UINT count = 0;
  if (SUCCEEDED(m_store->GetIdList(ids.Put())) && ids && SUCCEEDED(ids->GetCount(&count)))
    for (UINT i = 0; i < count; ++i) {
      DWORD id = 0;
      ComPtr<IBaseData> record;
      if (FAILED(ids->GetDword(i, &id)) || FAILED(m_store->GetData(id, record.Put())) || !record) continue;
      const ComPtr<CTempSession> session = CTempSession::Make(m_services, this);
      // When the peer shares nothing any more, TakeInfo fails after removing the record through
      // RemoveInfo, so the store must be open before this loop.
      if (session->TakeInfo(record.get())) m_sessions.push_back(session);
    }
  // A value that cannot be read counts as 0, which lets messages in; without the key m_refuse
  // stays as it was.
  if (const ComPtr<IIMRegistryKey> key = presence::RegistryDomain(m_services, kRegistryKey))
    if (FAILED(key->GetDWord(BStr(kRefuseValue).get(), &m_refuse))) m_refuse = 0;
  return S_OK;
}

HRESULT CTempSessionMgr::OnStop() {
  // A caller may hold a session beyond this point. Detached, it skips storing and GetSessionInfo
  // fails, instead of following a pointer to a manager that is gone.
  for (const ComPtr<CTempSession>& session : m_sessions) session->DetachManager();
  m_sessions.clear();
  return S_OK;
}

HRESULT CTempSessionMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  // The cast names the interface asked for, because m_events carries two sinks, each with its own
  // IUnknown base. Detach hands the reference to the caller.
  if (pointId == uuidof<ICSReceiverSink>())
    *provider = ComPtr<IUnknown>(static_cast<ICSReceiverSink*>(m_pushSink.get())).Detach();
  else if (pointId == uuidof<IGroupEventSink>())
    *provider = ComPtr<IUnknown>(static_cast<IGroupEventSink*>(m_events.get())).Detach();
  else if (pointId == uuidof<IDiscussEventSink>())
    *provider = ComPtr<IUnknown>(static_cast<IDiscussEventSink*>(m_events.get())).Detach();
  return *provider ? S_OK : E_NOINTERFACE;
}

ComPtr<CTempSession> CTempSessionMgr::SessionFor(IBaseData* info) {
  DWORD peer = 0;
  if (FAILED(info->GetDword(u"dwToUin", &peer))) peer = 0;
  // A known session takes over the new information: if peer 7 is rooted at group 20 and a push
  // names group 70, the root becomes 70 when that group is shared too.
  for (const ComPtr<CTempSession>& session : m_sessions)
    if (session->Info().peer == peer && session->TakeInfo(info)) return session;
  const ComPtr<CTempSession> made = CTempSession::Make(m_services, this);
  if (!made->TakeInfo(info)) {
    // TakeInfo may have shown this session to handlers, and one may have kept it. It is not in
    // m_sessions, so OnStop would not detach it.
    made->DetachManager();
    return {};
  }
  m_sessions.push_back(made);
  return made;
}

HRESULT CTempSessionMgr::GetSession(IBaseData* info, ITempSession** session) {
  if (!info || !session) return E_INVALIDARG;
  *session = ComPtr<ITempSession>(SessionFor(info)).Detach();
  return *session ? S_OK : E_FAIL;
}

HRESULT CTempSessionMgr::SetRefuseMsg(DWORD refuse) {
  const ComPtr<IIMRegistryKey> key = presence::RegistryDomain(m_services, kRegistryKey);
  if (!key || FAILED(key->SetDWord(BStr(kRefuseValue).get(), refuse))) return E_FAIL;
  (void)presence::SaveRegistryDomain(m_services, kRegistryKey);
  // Changed only after the registry took the value, so a failed write leaves the old setting in
  // force.
  m_refuse = refuse;
  return S_OK;
}

HRESULT CTempSessionMgr::GetRefuseMsg(DWORD* refuse) { return AnswerValue(refuse, m_refuse); }

HRESULT CTempSessionMgr::OnServerPush(DWORD, IBaseData* header, IBuffer* body) {
  // Refused messages count as handled and are dropped before decoding, so they reach neither the
  // history nor the recent list.
  if (m_refuse) return S_OK;
  if (!header || !body) return E_FAIL;
  const ComPtr<IBaseData> push = DecodePush<CTempMsgPushCodec>(body);
  if (!push) return E_FAIL;
  (void)header->CopyTo(push.get());
  // SessionFor looks for the peer under dwToUin, so the sender is written there: a message from 7
  // belongs to the session with peer 7. The relation type likewise becomes cSessionType.
  DWORD from = 0, root = 0;
  BYTE type = 0;
  (void)header->GetDword(u"dwFromUin", &from);
  (void)push->GetDword(u"dwRootUin", &root);
  (void)push->GetByte(u"cRelationType", &type);
  (void)push->SetDword(u"dwToUin", from);
  (void)push->SetByte(u"cSessionType", type);
  const ComPtr<CTempSession> session = SessionFor(push.get());
  if (!session) return E_FAIL;
  return session->HandlePush(push.get());
}

void CTempSessionMgr::Revalidate(BYTE type, DWORD root) {
  // Works on a copy because Validate calls handlers, and one that calls GetSession may append to
  // m_sessions during the loop.
  const std::vector<ComPtr<CTempSession>> sessions = m_sessions;
  for (const ComPtr<CTempSession>& session : sessions)
    if (session->Info().type == type && session->Info().root == root) (void)session->Validate();
}

ComPtr<IBaseData> CTempSessionMgr::StoredInfo(DWORD peer) {
  ComPtr<IBaseData> record;
  if (!m_store || FAILED(m_store->GetData(peer, record.Put()))) return {};
  return record;
}

void CTempSessionMgr::StoreInfo(const TempSessionInfo& info) {
  ComPtr<IBaseData> record;
  // Tries the store again when it is not open, so a change can still be recorded after a failed
  // start; StoredInfo does not try.
  if (!m_store && !OpenStore()) {
    msglog::Assert(u"_GetSessionInfo"_s);
    return;
  }
  if (FAILED(m_store->GetOrCreateData(info.peer, record.Put())) || !record) {
    msglog::Assert(u"_GetSessionInfo"_s);
    return;
  }
  (void)record->SetDword(u"dwToUin", info.peer);
  (void)record->SetDword(u"dwRootUin", info.root);
  (void)record->SetByte(u"cSessionType", info.type);
  (void)m_store->SetModified();
}

void CTempSessionMgr::RemoveInfo(DWORD peer) {
  if (!m_store && !OpenStore()) return;
  (void)m_store->RemoveData(peer);
  (void)m_store->SetModified();
}

}  // namespace sessions
