#include "manager/chat_session_mgr.h"

#include <algorithm>

#include <QWidget>

#include "interfaces/data_route.h"
#include "interfaces/stock.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "kinds/session_classes.h"
#include "port/answer_as.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace talkpane {

namespace {

// The stock index of the first stock the searcher finds for the code.
std::optional<DWORD> searchStock(const ServiceSource& services, const QString& code) {
  const auto searcher = FindService<IStockSearcher>(services);
  ComPtr<IBaseArray> results;
  UINT count = 0;
  ComPtr<IBaseData> first;
  DWORD index = 0;
  if (!searcher || FAILED(searcher->SearchStock(BStr(code).get(), results.put())) || !results ||
      FAILED(results->GetCount(&count)) || count == 0 || FAILED(results->GetData(0, first.put())) || !first)
    return std::nullopt;
  (void)first->GetDword(u"dwStockIndex", &index);
  return index;
}

CWnd* windowOf(IChatSession* session) {
  HWND handle = nullptr;
  if (!session || FAILED(session->GetWindowHandle(&handle)) || !handle) return nullptr;
  return CWnd::FromHandle(handle);
}

// Pending chain items are delivered unless the context says "bDisposeAllMsg" = 0.
bool deliversPending(IBaseData* context) {
  BOOL dispose = TRUE;
  if (context) (void)context->GetBool(u"bDisposeAllMsg", &dispose);
  return dispose != FALSE;
}

}  // namespace

SessionMgrEnvironment DefaultSessionMgrEnvironment(const ServiceSource& services) {
  SessionMgrEnvironment environment;
  environment.makeSession = CreateChatSession;
  environment.selfOnline = [] { return ContactUtil::IsContactOnline(ContactUtil::GetSelfUin()); };
  environment.groupRecvType = GroupUtil::GetGroupPriorRecvMsgType;
  environment.discussRecvType = ContactUtil::GetDiscussMsgRecvType;
  environment.findStock = [services](const QString& code) { return searchStock(services, code); };
  return environment;
}

CChatSessionMgr::CChatSessionMgr() : CChatSessionMgr(DefaultSessionMgrEnvironment(PlatformService)) {}

CChatSessionMgr::CChatSessionMgr(SessionMgrEnvironment environment, ServiceSource services)
    : m_env(std::move(environment)), m_services(std::move(services)) {}

CChatSessionMgr::~CChatSessionMgr() {
  bindSinks(false);
  m_behavior.Clear();
}

HRESULT CChatSessionMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>() || riid == uuidof<IDispatch>())
    return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

void CChatSessionMgr::bindSinks(bool bind) {
  if (!bind) {
    m_relationSink->handler = nullptr;
    m_chainSink->handler = nullptr;
    return;
  }
  m_relationSink->handler = [this](DWORD uin, DWORD oldType, DWORD newType) {
    OnContactRelationChanged(uin, oldType, newType);
  };
  m_chainSink->handler = [this](BSTR mainType, BSTR subType, BSTR key, IBaseArray* items) {
    RouteChainItems(toQString(mainType), toQString(subType), toQString(key), items);
  };
}

HRESULT CChatSessionMgr::OnStart() {
  m_behavior.SetConfig(this);
  (void)CsCmd::RegisterExtension(uuidof<IContactRelationEvt>(), nullptr, m_relationSink.get());
  (void)CsCmd::RegisterExtension(uuidof<IIMMsgChainReader>(), nullptr, m_chainSink.get());
  bindSinks(true);
  m_sessions.clear();
  return S_OK;
}

HRESULT CChatSessionMgr::OnStop() {
  m_behavior.SetConfig(nullptr);
  (void)CsCmd::UnregisterExtension(uuidof<IContactRelationEvt>(), m_relationSink.get());
  (void)CsCmd::UnregisterExtension(uuidof<IIMMsgChainReader>(), m_chainSink.get());
  bindSinks(false);
  return S_OK;
}

HRESULT CChatSessionMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  IUnknown* answer = nullptr;
  if (pointId == uuidof<IIMDataRouteReceiver>())
    answer = m_behavior.GetQueryObject();
  else if (pointId == uuidof<ITempMsgExtension>())
    answer = static_cast<ITempMsgExtension*>(m_tempSink.get());
  if (!answer) return E_FAIL;
  answer->AddRef();
  *provider = answer;
  return S_OK;
}

HRESULT CChatSessionMgr::OpenSession(DWORD id, LONG type, IBaseData* context, IChatSession** session) {
  if (!session) return E_INVALIDARG;
  *session = nullptr;
  const Key key{id, type};
  if (const auto found = m_sessions.find(key); found != m_sessions.end()) {
    *session = ComPtr<IChatSession>(found->second).detach();
    CWnd* window = windowOf(*session);
    if (!window) return E_FAIL;
    if (!window->IsZoomed()) (void)window->ShowWindow(SW_RESTORE);
    if (QWidget* widget = window->widget()) {
      widget->raise();
      widget->activateWindow();
    }
    return S_OK;
  }

  m_openingOrder.push_back(key);
  ComPtr<IChatSession> created;
  if (FAILED(createSession(key, context, created.put())) || !created) {
    // A key that got no window must not count as the newest window.
    forgetOpening(key);
    return E_FAIL;
  }
  m_sessions[key] = created;
  *session = ComPtr<IChatSession>(created).detach();
  handOverHeldItems(key, created.get());
  if (deliversPending(context)) DeliverPendingChainItems(type, QString::number(id));
  return S_OK;
}

HRESULT CChatSessionMgr::createSession(const Key& key, IBaseData* context, IChatSession** session) {
  const auto [id, type] = key;
  const bool known = type == kChatSessionBuddy || type == kChatSessionGroup || type == kChatSessionDiscussion ||
                     (type == kChatSessionTemp && m_env.selfOnline && m_env.selfOnline());
  if (!known || !m_env.makeSession || FAILED(m_env.makeSession(type, session)) || !*session) return E_FAIL;
  (void)(*session)->Initialize(id, int(type), context);
  return S_OK;
}

void CChatSessionMgr::handOverHeldItems(const Key& key, IChatSession* session) {
  const auto held = m_heldItems.find(key);
  if (held == m_heldItems.end()) return;
  const std::vector<ComPtr<IBaseData>> items = std::move(held->second);
  m_heldItems.erase(held);
  for (const auto& item : items) (void)session->DoAction(kChatActionQueueReceived, item.get());
}

void CChatSessionMgr::forgetOpening(const Key& key) {
  if (const auto it = std::ranges::find(m_openingOrder, key); it != m_openingOrder.end()) m_openingOrder.erase(it);
}

HRESULT CChatSessionMgr::FindSession(DWORD id, LONG type, IChatSession** session) {
  if (!session) return E_INVALIDARG;
  *session = nullptr;
  const auto found = m_sessions.find({id, type});
  if (found == m_sessions.end()) return E_FAIL;
  *session = ComPtr<IChatSession>(found->second).detach();
  return S_OK;
}

// The session leaves the table before it closes, so a session that removes itself while
// closing finds nothing more to do.
HRESULT CChatSessionMgr::RemoveSession(DWORD id, LONG type) {
  const auto found = m_sessions.find({id, type});
  if (found == m_sessions.end()) return E_NOTFOUND;
  const ComPtr<IChatSession> session = std::move(found->second);
  m_sessions.erase(found);
  forgetOpening({id, type});
  (void)session->Close();
  return S_OK;
}

HRESULT CChatSessionMgr::GetSessionCount(int* count) {
  if (!count) return E_INVALIDARG;
  *count = int(m_sessions.size());
  return S_OK;
}

HRESULT CChatSessionMgr::GetLastWindowRect(RECT* rect) {
  if (!rect) return E_POINTER;
  const std::size_t count = m_sessions.size();
  if (count == 0 || count > m_openingOrder.size()) return E_FAIL;
  const auto found = m_sessions.find(m_openingOrder[count - 1]);
  if (found == m_sessions.end()) return E_FAIL;
  CWnd* window = windowOf(found->second.get());
  if (!window) return E_FAIL;
  window->GetWindowRect(rect);
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  const auto within = [](LONG value, int limit) { return value >= 0 && value <= limit; };
  return within(rect->left, cx) && within(rect->right, cx) && within(rect->top, cy) && within(rect->bottom, cy)
             ? S_OK
             : E_FAIL;
}

HRESULT CChatSessionMgr::ParseStockCodes(BSTR text, IBaseArray** codes) {
  if (!codes) return E_POINTER;
  *codes = nullptr;
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.put())) return E_FAIL;
  for (const StockCodeHit& hit : FindStockCodes(toQString(text), m_env.findStock)) {
    ComPtr<IBaseData> entry;
    if (FAILED(list->CreateData(entry.put())) || !entry) continue;
    (void)entry->SetDword(u"dwStockPos", hit.position);
    (void)entry->SetStr(u"bsStockCode", BaseData::Wide(hit.code));
    (void)entry->SetDword(u"dwStockIndex", hit.stockIndex);
  }
  *codes = list.detach();
  return S_OK;
}

}  // namespace talkpane
