// The chat session service: one session per key, the opening order of their windows, and the
// routing of incoming items into those windows.
#include "manager/chat_session_mgr.h"

#include <algorithm>
#include <optional>

#include <QWidget>

#include "interfaces/data_route.h"
#include "interfaces/msg_chain.h"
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

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

// The stock index of the first stock the searcher finds for the code.
std::optional<DWORD> SearchStock(const ServiceSource& services, const QString& code) {
  // Each step uses the result of the one before, so the short-circuit order matters: the array is
  // touched only after a successful search, and the first entry only when the count is above zero.
  // No searcher, a failed search and an empty result all give nullopt, and FindStockCodes then
  // drops the code.
  const auto searcher = FindService<IStockSearcher>(services);
  ComPtr<IBaseArray> results;
  UINT count = 0;
  ComPtr<IBaseData> first;
  DWORD index = 0;
  if (!searcher || FAILED(searcher->SearchStock(BStr(code).get(), results.Put())) || !results ||
      FAILED(results->GetCount(&count)) || count == 0 || FAILED(results->GetData(0, first.Put())) || !first)
    return std::nullopt;
  (void)first->GetDword(u"dwStockIndex", &index);
  return index;
}

// Null covers a missing session, a failed handle query and a null handle alike, so callers need
// only one test for "no window".
CWnd* WindowOf(IChatSession* session) {
  HWND handle = nullptr;
  if (!session || FAILED(session->GetWindowHandle(&handle)) || !handle) return nullptr;
  return CWnd::FromHandle(handle);
}

// Pending chain items are delivered unless the context says "bDisposeAllMsg" = 0.
bool DeliversPending(IBaseData* context) {
  // TRUE is the starting value, so opening without a context delivers. RouteChainItems passes
  // FALSE because it does its own delivering once its items are queued.
  BOOL dispose = TRUE;
  if (context) (void)context->GetBool(u"bDisposeAllMsg", &dispose);
  return dispose != FALSE;
}

}  // namespace

// The lambdas capture `services` by value, so they stay valid after the referenced argument is
// gone.
SessionMgrEnvironment DefaultSessionMgrEnvironment(const ServiceSource& services) {
  SessionMgrEnvironment environment;
  environment.makeSession = CreateChatSession;
  environment.selfOnline = [services] {
    return ContactUtil::IsContactOnline(services, ContactUtil::GetSelfUin(services));
  };
  environment.groupRecvType = [services](DWORD group) { return GroupUtil::GetGroupPriorRecvMsgType(services, group); };
  environment.discussRecvType = [services](DWORD discussion) {
    return ContactUtil::GetDiscussMsgRecvType(services, discussion);
  };
  environment.findStock = [services](const QString& code) { return SearchStock(services, code); };
  return environment;
}

CChatSessionMgr::CChatSessionMgr() : CChatSessionMgr(DefaultSessionMgrEnvironment(PlatformService)) {}

CChatSessionMgr::CChatSessionMgr(SessionMgrEnvironment environment, ServiceSource services)
    : m_env(std::move(environment)), m_services(std::move(services)) {}

CChatSessionMgr::~CChatSessionMgr() {
  // The bound handlers capture `this`, while the sinks are reference-counted and may outlive the
  // manager. Clearing the handlers keeps a late event from calling into a destroyed object.
  BindSinks(false);
  m_behavior.Clear();
}

HRESULT CChatSessionMgr::QueryInterface(REFIID riid, void** object) {
  // Both ids are answered with the pointer reached through IIMComponent, so a caller asking for
  // IDispatch gets the component's dispatch interface and not that of another base.
  if (riid == uuidof<IIMObject>() || riid == uuidof<IDispatch>())
    return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

void CChatSessionMgr::BindSinks(bool bind) {
  // Unbinding empties the handlers but keeps the sink objects, so a later OnStart can bind the
  // same sinks again.
  if (!bind) {
    m_relationSink->handler = nullptr;
    m_chainSink->handler = nullptr;
    return;
  }
  m_relationSink->handler = [this](DWORD uin, DWORD oldType, DWORD newType) {
    OnContactRelationChanged(uin, oldType, newType);
  };
  m_chainSink->handler = [this](BSTR mainType, BSTR subType, BSTR key, IBaseArray* items) {
    RouteChainItems(ToQString(mainType), ToQString(subType), ToQString(key), items);
  };
}

HRESULT CChatSessionMgr::OnStart() {
  m_behavior.SetConfig(this);
  (void)CsCmd::RegisterExtension(uuidof<IContactRelationEvt>(), nullptr, m_relationSink.get());
  (void)CsCmd::RegisterExtension(uuidof<IIMMsgChainReader>(), nullptr, m_chainSink.get());
  // Events that arrive between registration and this call find an empty handler and do nothing.
  BindSinks(true);
  m_sessions.clear();
  return S_OK;
}

HRESULT CChatSessionMgr::OnStop() {
  // Undoes OnStart: the behaviour helper loses its link to the manager, then both sinks are
  // unregistered and unbound. The session table is left as it is; OnStart is what empties it.
  m_behavior.SetConfig(nullptr);
  (void)CsCmd::UnregisterExtension(uuidof<IContactRelationEvt>(), m_relationSink.get());
  (void)CsCmd::UnregisterExtension(uuidof<IIMMsgChainReader>(), m_chainSink.get());
  BindSinks(false);
  return S_OK;
}

HRESULT CChatSessionMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  // Stays null for an unknown extension point, which then gives E_FAIL with `*provider` already
  // cleared.
  IUnknown* answer = nullptr;
  if (pointId == uuidof<IIMDataRouteReceiver>())
    answer = m_behavior.GetQueryObject();
  else if (pointId == uuidof<ITempMsgExtension>())
    answer = static_cast<ITempMsgExtension*>(m_tempSink.get());
  if (!answer) return E_FAIL;
  // The caller receives a reference of its own, and the manager's members keep theirs.
  answer->AddRef();
  *provider = answer;
  return S_OK;
}

HRESULT CChatSessionMgr::OpenSession(DWORD id, LONG type, IBaseData* context, IChatSession** session) {
  if (!session) return E_INVALIDARG;
  *session = nullptr;
  // Id and type together form the key, so a buddy session and a group session with the same number
  // are separate entries.
  const Key key{id, type};
  // An open session is reused: its window is brought to the front, and neither the context nor
  // pending chain items are looked at again. `*session` is filled before the window check, so the
  // caller can hold a session even when the result is E_FAIL.
  if (const auto found = m_sessions.find(key); found != m_sessions.end()) {
    *session = ComPtr<IChatSession>(found->second).Detach();
    CWnd* window = WindowOf(*session);
    if (!window) return E_FAIL;
    // SW_RESTORE brings back a minimized window but would also shrink a maximized one, so zoomed
    // windows are left out.
    if (!window->IsZoomed()) (void)window->ShowWindow(SW_RESTORE);
    if (QWidget* widget = window->Widget()) {
      widget->raise();
      widget->activateWindow();
    }
    return S_OK;
  }

  // The key joins the order before the session exists. While the new session initializes, the
  // order is one longer than the table, and GetLastWindowRect relies on that to find the previous
  // window.
  m_openingOrder.push_back(key);
  ComPtr<IChatSession> created;
  if (FAILED(CreateSession(key, context, created.Put())) || !created) {
    // A key that got no window must not count as the newest window.
    ForgetOpening(key);
    return E_FAIL;
  }
  // The table entry must exist before any items are delivered: TakeAll leads back through
  // RouteChainItems to OpenSession, which has to find this session instead of creating a second
  // one.
  m_sessions[key] = created;
  *session = ComPtr<IChatSession>(created).Detach();
  // Held items left their chain earlier, so they are queued before those still waiting in the
  // chains.
  HandOverHeldItems(key, created.get());
  if (DeliversPending(context)) DeliverPendingChainItems(type, QString::number(id));
  return S_OK;
}

HRESULT CChatSessionMgr::CreateSession(const Key& key, IBaseData* context, IChatSession** session) {
  const auto [id, type] = key;
  // Temporary sessions also need the own account to be online; a missing `selfOnline` callback
  // counts as offline. Types outside these four get no session.
  const bool known = type == kChatSessionBuddy || type == kChatSessionGroup || type == kChatSessionDiscussion ||
                     (type == kChatSessionTemp && m_env.selfOnline && m_env.selfOnline());
  if (!known || !m_env.makeSession || FAILED(m_env.makeSession(type, session)) || !*session) return E_FAIL;
  (void)(*session)->Initialize(id, int(type), context);
  return S_OK;
}

void CChatSessionMgr::HandOverHeldItems(const Key& key, IChatSession* session) {
  const auto held = m_heldItems.find(key);
  if (held == m_heldItems.end()) return;
  // The items are moved out and the entry erased before the first DoAction, so a call that comes
  // back into the manager can change `m_heldItems` without disturbing this loop.
  const std::vector<ComPtr<IBaseData>> items = std::move(held->second);
  m_heldItems.erase(held);
  for (const auto& item : items) (void)session->DoAction(kChatActionQueueReceived, item.get());
}

void CChatSessionMgr::ForgetOpening(const Key& key) {
  // Erases one entry, matching the single push that OpenSession makes for each new session. A key
  // that is not in the order is ignored.
  if (const auto it = std::ranges::find(m_openingOrder, key); it != m_openingOrder.end()) m_openingOrder.erase(it);
}

HRESULT CChatSessionMgr::FindSession(DWORD id, LONG type, IChatSession** session) {
  if (!session) return E_INVALIDARG;
  *session = nullptr;
  // A pure look-up: it neither creates a session nor raises a window. The caller gets a counted
  // reference of its own.
  const auto found = m_sessions.find({id, type});
  if (found == m_sessions.end()) return E_FAIL;
  *session = ComPtr<IChatSession>(found->second).Detach();
  return S_OK;
}

// The session leaves the table before it closes, so a session that removes itself while
// closing finds nothing more to do.
HRESULT CChatSessionMgr::RemoveSession(DWORD id, LONG type) {
  const auto found = m_sessions.find({id, type});
  if (found == m_sessions.end()) return E_NOTFOUND;
  // This local reference keeps the session alive through Close, after the table has given up its
  // own.
  const ComPtr<IChatSession> session = std::move(found->second);
  m_sessions.erase(found);
  // Keeps the opening order in step with the table, which GetLastWindowRect needs for its index.
  ForgetOpening({id, type});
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
  // The index comes from the table's size, not from the end of the order. With A and B open and C
  // still being created, the order is A, B, C but the count is 2, so entry 1 gives B, the newest
  // finished window.
  const auto found = m_sessions.find(m_openingOrder[count - 1]);
  if (found == m_sessions.end()) return E_FAIL;
  CWnd* window = WindowOf(found->second.get());
  if (!window) return E_FAIL;
  // `rect` is filled before the bounds check, so it can hold a position even when E_FAIL is
  // returned.
  window->GetWindowRect(rect);
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  // Both ends count as inside, since a right or bottom edge may equal the screen size. On a 1920
  // pixel wide screen a right edge of 1920 passes, while 1921 or a left edge of -1 fails.
  const auto within = [](LONG value, int limit) { return value >= 0 && value <= limit; };
  return within(rect->left, cx) && within(rect->right, cx) && within(rect->top, cy) && within(rect->bottom, cy)
             ? S_OK
             : E_FAIL;
}

HRESULT CChatSessionMgr::ParseStockCodes(BSTR text, IBaseArray** codes) {
  if (!codes) return E_POINTER;
  *codes = nullptr;
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put())) return E_FAIL;
  // A text without known codes gives an empty array and S_OK, not a failure. A hit whose entry
  // cannot be created is skipped and the rest are still listed.
  for (const StockCodeHit& hit : FindStockCodes(ToQString(text), m_env.findStock)) {
    ComPtr<IBaseData> entry;
    if (FAILED(list->CreateData(entry.Put())) || !entry) continue;
    (void)entry->SetDword(u"dwStockPos", hit.position);
    (void)entry->SetStr(u"bsStockCode", BaseData::Wide(hit.code));
    (void)entry->SetDword(u"dwStockIndex", hit.stockIndex);
  }
  *codes = list.Detach();
  return S_OK;
}

// Routing of incoming items: straight into an open window (the message behaviour answers),
// or out of the message chains into the window of their session.
namespace {

// Matches no case in DeliverPendingChainItems, so no chain is taken.
constexpr LONG kNoDelivery = -1;

// The id of a key text: its leading decimal digits as an unsigned 32-bit number (Uins reach
// past 2^31); 0 when there are none or they do not fit.
DWORD IdOf(const QString& key) {
  // Reading stops at the first other character: " 42x" gives 42 and "x42" gives 0. "4294967295"
  // still fits, while "4294967296" gives 0.
  const QString text = key.trimmed();
  qsizetype digits = 0;
  while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
  bool ok = false;
  const qulonglong value = text.left(digits).toULongLong(&ok);
  return ok && value <= 0xFFFFFFFFull ? DWORD(value) : 0;
}

// The session type of an item's main type and subtype; none for items no chat window shows.
std::optional<LONG> SessionTypeOf(const QString& mainType, const QString& subType) {
  // Only the buddy main type is split by subtype; for groups and discussions the subtype is
  // ignored.
  if (mainType == u"buddy"_s) {
    if (subType == u"ccmsg"_s) return kChatSessionBuddy;
    if (subType == u"tempmsg"_s) return kChatSessionTemp;
    return std::nullopt;
  }
  if (mainType == u"group"_s) return kChatSessionGroup;
  if (mainType == u"discuss"_s) return kChatSessionDiscussion;
  return std::nullopt;
}

// The getter is passed as a member pointer, so one helper reads both the main type and the key of
// a chain. A failed call gives an empty text.
QString TextOf(IMsgChain* chain, HRESULT (IMsgChain::*get)(BSTR*)) {
  BStr text;
  if (FAILED((chain->*get)(text.Put()))) return {};
  return text.ToQString();
}

}  // namespace

HRESULT CChatSessionMgr::QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                                          IBaseData* item) {
  if (!value) return S_OK;
  *value = FALSE;
  const QString main = ToQString(mainType);
  const std::optional<LONG> type = SessionTypeOf(main, ToQString(subType));
  ComPtr<IChatSession> session;
  // Without an open session the answer stays FALSE and the call still succeeds. Asking never opens
  // a window.
  if (!type || FAILED(FindSession(IdOf(ToQString(key)), *type, session.Put())) || !session) return S_OK;
  // With an open session every question is answered TRUE, except the sound question for buddy
  // messages.
  const QString asked = ToQString(behavior);
  *value = asked == u"bMsgBehavior_PlaySound"_s && main == u"buddy"_s ? FALSE : TRUE;
  // This question has an effect: answering it also queues the item in the open session, so asking
  // it twice queues the item twice.
  if (asked == u"bMsgBehavior_Dispose"_s) (void)session->DoAction(kChatActionQueueReceived, item);
  return S_OK;
}

void CChatSessionMgr::RouteChainItems(const QString& mainType, const QString& subType, const QString& key,
                                      IBaseArray* items) {
  const std::optional<LONG> type = SessionTypeOf(mainType, subType);
  if (!type) return;
  const DWORD id = IdOf(key);
  ComPtr<IBaseData> context;
  if (!BaseData::CreateData(context.Put())) return;
  (void)context->SetBool(u"bDisposeAllMsg", FALSE);
  // Group, discussion and temporary items are followed by the other waiting chains of the same
  // key; buddy items are not.
  LONG delivery = *type;
  if (*type == kChatSessionBuddy) {
    (void)context->SetBool(u"bNeedQueryContext", TRUE);
    delivery = kNoDelivery;
  } else if (*type == kChatSessionTemp) {
    // A temporary session needs details that the key does not hold, so they are copied from the
    // `iMsgData` of the newest array entry, the one at `count - 1`.
    UINT count = 0;
    ComPtr<IBaseData> last;
    ComPtr<IBaseData> data;
    if (!items || FAILED(items->GetCount(&count)) || count == 0 || FAILED(items->GetData(count - 1, last.Put())) ||
        !last || FAILED(last->GetData(u"iMsgData", data.Put())) || !data)
      return;
    for (const LPCWSTR name : {u"dwToUin", u"dwRootUin", u"cSessionType"})
      (void)BaseData::CopyValue(data.get(), context.get(), name, name);
  }

  // Stays 0 for a null array, which keeps both loops below from touching `items`.
  UINT count = 0;
  if (items) (void)items->GetCount(&count);
  // A session without a window fails the opening but is still handed out, and takes the items.
  ComPtr<IChatSession> session;
  (void)OpenSession(id, *type, context.get(), session.Put());
  if (!session) {
    // The items have left their chain: keep them for the session's next opening.
    auto& held = m_heldItems[{id, *type}];
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      if (SUCCEEDED(items->GetData(i, item.Put())) && item) held.push_back(item);
    }
    return;
  }
  // Items are queued in array order; entries that cannot be read are skipped.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(items->GetData(i, item.Put())) && item) (void)session->DoAction(kChatActionQueueReceived, item.get());
  }
  DeliverPendingChainItems(delivery, key);
}

void CChatSessionMgr::DeliverPendingChainItems(LONG kind, const QString& key) {
  const auto chains = FindService<IIMMsgChainMgr>(m_services);
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!chains || FAILED(chains->GetChains(list.Put())) || !list || FAILED(list->GetCount(&count))) return;
  // The number serves only the receive-type look-ups. Chains are matched by their key text, so
  // "042" and "42" are different keys here although both give the id 42.
  const DWORD id = IdOf(key);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMsgChain> chain;
    if (FAILED(list->GetUnknown(i, uuidof<IMsgChain>(), chain.PutVoid())) || !chain) continue;
    const QString main = TextOf(chain.get(), &IMsgChain::GetMainType);
    if (TextOf(chain.get(), &IMsgChain::GetKey) != key) continue;
    bool delivers = false;
    switch (kind) {
      case kChatSessionBuddy:
      case kChatSessionTemp:
        // Only the main type is compared, so a buddy or temporary kind takes chains of both buddy
        // subtypes.
        delivers = main == u"buddy"_s;
        break;
      case kChatSessionGroup:
        // A receive type of 2 leaves the group's items in their chain. Without a callback the
        // items are delivered. The discussion case follows the same rule.
        delivers = main == u"group"_s && (!m_env.groupRecvType || m_env.groupRecvType(id) != 2);
        break;
      case kChatSessionDiscussion:
        delivers = main == u"discuss"_s && (!m_env.discussRecvType || m_env.discussRecvType(id) != 2);
        break;
      default:
        break;
    }
    // The taken items come back through RouteChainItems before TakeAll returns.
    if (delivers) (void)chain->TakeAll();
  }
}

void CChatSessionMgr::OnContactRelationChanged(DWORD uin, DWORD oldType, DWORD newType) {
  constexpr DWORD kBuddy = 1;
  // Goes on only when a contact stops being a buddy: 1 to 2 passes, while 1 to 1 and 2 to 1 return
  // here.
  if (oldType != kBuddy || newType == kBuddy) return;
  ComPtr<IChatSession> session;
  if (SUCCEEDED(FindSession(uin, kChatSessionBuddy, session.Put())) && session)
    (void)RemoveSession(uin, kChatSessionBuddy);
  // Runs whether or not a session was open. The items taken go back through RouteChainItems, which
  // may open a session for them.
  DeliverPendingChainItems(kChatSessionBuddy, QString::number(uin));
}

}  // namespace talkpane
