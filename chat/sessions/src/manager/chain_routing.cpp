// Routing of incoming items: straight into an open window (the message behaviour answers),
// or out of the message chains into the window of their session.
#include <optional>

#include "interfaces/msg_chain.h"
#include "manager/chat_session_mgr.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr LONG kNoDelivery = -1;

// The id of a key text: its leading decimal digits as an unsigned 32-bit number (Uins reach
// past 2^31); 0 when there are none or they do not fit.
DWORD idOf(const QString& key) {
  const QString text = key.trimmed();
  qsizetype digits = 0;
  while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
  bool ok = false;
  const qulonglong value = text.left(digits).toULongLong(&ok);
  return ok && value <= 0xFFFFFFFFull ? DWORD(value) : 0;
}

// The session type of an item's main type and subtype; none for items no chat window shows.
std::optional<LONG> sessionTypeOf(const QString& mainType, const QString& subType) {
  if (mainType == u"buddy"_s) {
    if (subType == u"ccmsg"_s) return kChatSessionBuddy;
    if (subType == u"tempmsg"_s) return kChatSessionTemp;
    return std::nullopt;
  }
  if (mainType == u"group"_s) return kChatSessionGroup;
  if (mainType == u"discuss"_s) return kChatSessionDiscussion;
  return std::nullopt;
}

QString textOf(IMsgChain* chain, HRESULT (IMsgChain::*get)(BSTR*)) {
  BStr text;
  if (FAILED((chain->*get)(text.put()))) return {};
  return text.toQString();
}

}  // namespace

HRESULT CChatSessionMgr::QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                                          IBaseData* item) {
  if (!value) return S_OK;
  *value = FALSE;
  const QString main = toQString(mainType);
  const std::optional<LONG> type = sessionTypeOf(main, toQString(subType));
  ComPtr<IChatSession> session;
  if (!type || FAILED(FindSession(idOf(toQString(key)), *type, session.put())) || !session) return S_OK;
  const QString asked = toQString(behavior);
  *value = asked == u"bMsgBehavior_PlaySound"_s && main == u"buddy"_s ? FALSE : TRUE;
  if (asked == u"bMsgBehavior_Dispose"_s) (void)session->DoAction(kChatActionQueueReceived, item);
  return S_OK;
}

void CChatSessionMgr::RouteChainItems(const QString& mainType, const QString& subType, const QString& key,
                                      IBaseArray* items) {
  const std::optional<LONG> type = sessionTypeOf(mainType, subType);
  if (!type) return;
  const DWORD id = idOf(key);
  ComPtr<IBaseData> context;
  if (!BaseData::CreateData(context.put())) return;
  (void)context->SetBool(u"bDisposeAllMsg", FALSE);
  LONG delivery = *type;
  if (*type == kChatSessionBuddy) {
    (void)context->SetBool(u"bNeedQueryContext", TRUE);
    delivery = kNoDelivery;
  } else if (*type == kChatSessionTemp) {
    UINT count = 0;
    ComPtr<IBaseData> last;
    ComPtr<IBaseData> data;
    if (!items || FAILED(items->GetCount(&count)) || count == 0 || FAILED(items->GetData(count - 1, last.put())) ||
        !last || FAILED(last->GetData(u"iMsgData", data.put())) || !data)
      return;
    for (const LPCWSTR name : {u"dwToUin", u"dwRootUin", u"cSessionType"})
      (void)BaseData::CopyValue(data.get(), context.get(), name, name);
  }

  UINT count = 0;
  if (items) (void)items->GetCount(&count);
  // A session without a window fails the opening but is still handed out, and takes the items.
  ComPtr<IChatSession> session;
  (void)OpenSession(id, *type, context.get(), session.put());
  if (!session) {
    // The items have left their chain: keep them for the session's next opening.
    auto& held = m_heldItems[{id, *type}];
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      if (SUCCEEDED(items->GetData(i, item.put())) && item) held.push_back(item);
    }
    return;
  }
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(items->GetData(i, item.put())) && item) (void)session->DoAction(kChatActionQueueReceived, item.get());
  }
  DeliverPendingChainItems(delivery, key);
}

void CChatSessionMgr::DeliverPendingChainItems(LONG kind, const QString& key) {
  const auto chains = FindService<IIMMsgChainMgr>(m_services);
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!chains || FAILED(chains->GetChains(list.put())) || !list || FAILED(list->GetCount(&count))) return;
  const DWORD id = idOf(key);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMsgChain> chain;
    if (FAILED(list->GetUnknown(i, uuidof<IMsgChain>(), chain.putVoid())) || !chain) continue;
    const QString main = textOf(chain.get(), &IMsgChain::GetMainType);
    if (textOf(chain.get(), &IMsgChain::GetKey) != key) continue;
    bool delivers = false;
    switch (kind) {
      case kChatSessionBuddy:
      case kChatSessionTemp:
        delivers = main == u"buddy"_s;
        break;
      case kChatSessionGroup:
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
  if (oldType != kBuddy || newType == kBuddy) return;
  ComPtr<IChatSession> session;
  if (SUCCEEDED(FindSession(uin, kChatSessionBuddy, session.put())) && session)
    (void)RemoveSession(uin, kChatSessionBuddy);
  DeliverPendingChainItems(kChatSessionBuddy, QString::number(uin));
}

}  // namespace talkpane
