/*
 * Takes a pushed long-connection request from arrival to decision within one call. OnReceive has a
 * handshaker accept the body, reads application, session and requester from it and asks MayAsk
 * whether the sender is admitted. Offer then parks the request in the registry, calls the handlers
 * of the matching extension agents in turn, and learns from the registry whether one of them took
 * it. The map m_offered holds the session meanwhile and loses its entry on each way out of Offer.
 * A refused sender or a request without a handler ends in S_OK, a missing handshake manager or
 * registry in E_FAIL.
 */
#include "reception/long_cnn_reception.h"

#include "codec/long_cnn_bodies.h"
#include "connection/long_connection_registry.h"
#include "interfaces/contact_relation.h"
#include "interfaces/extension.h"
#include "interfaces/long_connection.h"
#include "interfaces/peer_handshake.h"
#include "interfaces/sessions.h"
#include "port/answer_as.h"
#include "reception/app_match.h"
#include "reception/request_admission.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/module_log.h"

using namespace peerway;

namespace {

constexpr char16_t kReceptionTag[] = u"LongCnnReception";
constexpr DWORD kOffered = 7;

// The reception hears its handshakers' events and has nothing to do with them.
class IgnoredHandShakeEvents final : public ComObject<IgnoredHandShakeEvents, AtomicCount, ISmartHandShakerSink> {
 public:
  HRESULT OnHandShakerEvent(DWORD, DWORD, IBaseData*) override { return S_OK; }

 private:
  friend class ComObject<IgnoredHandShakeEvents, AtomicCount, ISmartHandShakerSink>;
  ~IgnoredHandShakeEvents() override = default;
};

QString AppText(const GUID& application) { return application.ToString(); }

}  // namespace

CLongCnnReception::CLongCnnReception() : CLongCnnReception(PlatformService) {}

CLongCnnReception::CLongCnnReception(ServiceSource services)
    : m_services(std::move(services)), m_handShakeSink(IgnoredHandShakeEvents::Make()) {}

CLongCnnReception::~CLongCnnReception() = default;

HRESULT CLongCnnReception::QueryInterface(REFIID riid, void** object) {
  // IIMObject is not in the interface list given to ComObject, so it is answered here with the
  // IIMComponent pointer; other ids go to the base.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CLongCnnReception::OnStart() { return S_OK; }

HRESULT CLongCnnReception::OnStop() {
  // Releases the handshakers that remaining entries still hold.
  m_offered.clear();
  return S_OK;
}

HRESULT CLongCnnReception::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  // Cleared before the point is checked, so a caller asking for another point reads null and not a
  // stale pointer.
  if (!provider) return E_FAIL;
  *provider = nullptr;
  if (pointId != uuidof<ICSReceiverSink>()) return E_FAIL;
  return AnswerAs(static_cast<ICSReceiverSink*>(this), reinterpret_cast<void**>(provider));
}

HRESULT CLongCnnReception::OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) {
  if (subCommand != LongCnnCmd::kHandshakeRequestPush) return E_INVALIDARG;
  const auto manager = FindService<IHandShakeMgr>(m_services);
  if (!manager) return E_FAIL;
  BYTE mainVersion = 0;
  BYTE subVersion = 0;
  (void)VersionWord(header, &mainVersion, &subVersion);
  ComPtr<ISmartHandShaker> handShaker;
  const HRESULT made = manager->CreateSmartHandShaker(mainVersion, subVersion, subCommand, header, handShaker.Put());
  // S_FALSE would pass the FAILED test below, so it is handled first: the push counts as dealt
  // with and nothing is offered.
  if (made == S_FALSE) return S_OK;
  if (FAILED(made) || !handShaker) return E_FAIL;

  ComPtr<IBaseData> request;
  ComPtr<IBaseData> context;
  // Both outputs travel on to Offer: the registry gets the request and the context, the handlers
  // only the context.
  if (FAILED(handShaker->AcceptIncoming(body, header, request.Put(), context.Put()))) return E_FAIL;
  (void)handShaker->AddSink(m_handShakeSink.get());
  GUID application{};
  DWORD sessionId = 0;
  DWORD requesterUin = 0;
  // The shared sink is already attached at this point, so this failure path has to take it off
  // again.
  if (FAILED(handShaker->GetInfo(&application, &sessionId, &requesterUin, 0))) {
    (void)handShaker->RemoveSink(m_handShakeSink.get());
    return E_FAIL;
  }
  const QString app = AppText(application);
  // Without a sender there is nobody to check the relation of: the request goes no further.
  if (requesterUin == 0) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceptionTag,
                     u"收到LongCnn请求0x%.8X，应用标识%s，会话标识%u，发起方标识未辨明", subCommand, app.utf16(),
                     sessionId);
    return S_OK;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kReceptionTag, u"收到LongCnn请求0x%.8X，应用标识%s，会话标识%u，发起方Uin%u",
                   subCommand, app.utf16(), sessionId, requesterUin);
  if (!MayAsk(requesterUin, application, sessionId)) return S_OK;
  return Offer(handShaker.get(), request.get(), context.get(), application, sessionId, requesterUin);
}

// The relation is checked first, and a temporary session is looked up only when that does not
// settle it. A missing service or a failing call admits nobody by itself: the relation falls back
// to none and the flags stay 0, which matches no entry of the admission table.
bool CLongCnnReception::MayAsk(DWORD requesterUin, const GUID& application, DWORD sessionId) const {
  DWORD relation = RelationType::kNone;
  if (const auto relations = FindService<IIMContactRelationMgr>(m_services);
      !relations || FAILED(relations->GetRelationType(requesterUin, &relation)))
    relation = RelationType::kNone;
  // 2: the requester has this user as a buddy.
  if (relation == RelationType::kBuddy || relation == 2) return true;

  BYTE flags = 0;
  ComPtr<IBaseData> target;
  if (const auto sessions = FindService<ITempSessionMgr>(m_services); sessions && BaseData::CreateData(target.Put())) {
    target->SetDword(u"dwToUin", requesterUin);
    ComPtr<ITempSession> session;
    LONG state = 0;
    if (SUCCEEDED(sessions->GetSession(target.get(), session.Put())) && session &&
        SUCCEEDED(session->GetSessionState(&state)))
      flags = BYTE(state);
  }
  if (TempSessionAdmits(flags, application)) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceptionTag, u"收到非好友及非单向好友%u的LongCnn请求%u，属于临时回话之中",
                     requesterUin, sessionId);
    return true;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kReceptionTag, u"收到非好友及非单向好友%u的LongCnn请求%u，请求被直接无视",
                   requesterUin, sessionId);
  return false;
}

HRESULT CLongCnnReception::Offer(ISmartHandShaker* handShaker, IBaseData* request, IBaseData* context,
                                 const GUID& application, DWORD sessionId, DWORD requesterUin) {
  const QString app = AppText(application);
  // Written before the agents are looked up, so each return below has to erase it again. The entry
  // holds its own reference to the handshaker; a repeated session id replaces the earlier entry.
  m_offered[sessionId] = OfferedRequest{requesterUin, application, handShaker, 0};
  ComPtr<IIMExtensionAgentMatch> match;
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  if (FAILED(MakeAppMatch(&application, match.Put())) ||
      !CsCmd::GetExtensionPoint(uuidof<ILongCnnRequestHandler>(), point.Put()) || !point ||
      FAILED(point->GetAgents(match.get(), agents.Put())) || !agents || FAILED(agents->GetCount(&count))) {
    m_offered.erase(sessionId);
    return E_FAIL;
  }
  if (count == 0) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceptionTag,
                     u"LongCnn请求，应用标识%s，会话标识%u，无法找到响应者，请求被无视", app.utf16(), sessionId);
    m_offered.erase(sessionId);
    return S_OK;
  }

  m_offered[sessionId].flags = kOffered;
  ComPtr<ILongConnectionRegistry> registry;
  if (const auto connections = FindService<ILongConnectionMgr>(m_services); connections)
    registry = connections.As<ILongConnectionRegistry>();
  // Parking has to come before the first handler is called, because a handler adopts the request
  // from the registry while OnLongCnnRequest runs.
  if (!registry || FAILED(registry->AddPendingRequest(sessionId, handShaker, request, context))) {
    m_offered.erase(sessionId);
    return E_FAIL;
  }
  // The loop does not stop when a handler takes the request. Agents without a usable provider are
  // skipped, and a handler's result is not looked at.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<ILongCnnRequestHandler> handler;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) || !agent ||
        FAILED(agent->GetProvider(handler.Put())) || !handler)
      continue;
    (void)handler->OnLongCnnRequest(&application, sessionId, requesterUin, context);
  }
  // S_OK means the request was still there to remove, so no handler adopted it and the handshaker
  // is told to ignore it. With another result the handshaker is left alone.
  const bool stillParked = registry->RemovePendingRequest(sessionId) == S_OK;
  m_offered.erase(sessionId);
  if (stillParked) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceptionTag, u"LongCnn请求，应用标识%s，会话标识%u，响应者无视请求",
                     app.utf16(), sessionId);
    (void)handShaker->Ignore(nullptr);
  }
  return S_OK;
}
