/*
 * Turns group and discussion messages and group system notices into route items, and closes a
 * conversation's message chain on certain list events. A notice whose group name is known is
 * handled at once; otherwise it waits in m_pending under its group id while the group's card is
 * asked for, and OnGroupFingerReply finishes the whole list. Both ways build a pack with
 * BuildGroupNoticePack and end in StoreAndRoute, which saves to the history and then routes. The
 * sinks point back to the agent, so its destructor has to release them.
 */
#include "agents/group_msg_agent.h"

#include "agents/agent_context.h"
#include "agents/route_item.h"
#include "interfaces/chat_session.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::agents {
namespace {

// Group notices are stored under this record list of the system-message history.
constexpr DWORD kGroupNoticeList = 100;
// These event values belong to two separate event sources: 2 is compared only in OnGroupEvent and
// 104 only in OnDiscussEvent. Other values are ignored there with S_OK.
constexpr LONG kGroupLeftList = 2;
constexpr LONG kDiscussRemoved = 104;
// The card reply reports success as -2, so a test with SUCCEEDED or against 0 would be wrong for
// it.
constexpr LONG kCardSuccess = -2;

ComPtr<IBaseData> ElementAt(IBaseArray* messages, UINT index) {
  ComPtr<IBaseData> element;
  // Null makes the message loops skip this one element and go on with the next.
  if (FAILED(messages->GetData(index, element.Put()))) return nullptr;
  return element;
}

// A new route item keyed by the conversation, holding the element's pack.
ComPtr<IBaseData> MessageItem(DWORD id, IBaseData* element) {
  ComPtr<IBaseData> item = NewData();
  if (!item) return nullptr;
  item->SetStr(u"key", BaseData::Wide(QString::number(id)));
  // The element calls it "msgPack", the route item "iMsgPack". An element without a pack still
  // yields an item, so a null result means only that no record could be made.
  ComPtr<IIMMsgPack> pack;
  if (SUCCEEDED(element->GetUnknown(u"msgPack", uuidof<IIMMsgPack>(), pack.PutVoid())) && pack)
    item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.get());
  return item;
}

void CopyKeys(IBaseData* from, IBaseData* to, std::initializer_list<const char16_t*> keys) {
  // A failed copy is ignored and the remaining keys are still tried.
  for (const char16_t* key : keys) (void)BaseData::CopyValue(from, to, key, key);
}

using BaseData::CountOf;

}  // namespace

CGroupMsgAgent::CGroupMsgAgent(std::shared_ptr<const AgentContext> context)
    : m_context(context ? std::move(context) : DefaultAgentContext()),
      m_replySink(CreateMemberSink<CKeyedRequestSink<CGroupMsgAgent, IKeyedCallbackSink2>>(this)),
      m_groupSink(CreateMemberSink<CGroupEventSink<CGroupMsgAgent>>(this)),
      m_discussSink(CreateMemberSink<CDiscussEventSink<CGroupMsgAgent>>(this)) {
  // GetExtension does not offer this sink; DeferNotice passes it to the card query, and the answer
  // comes back through it.
  m_replySink->m_callback1 = &CGroupMsgAgent::OnGroupFingerReply;
  m_groupSink->m_callback1 = &CGroupMsgAgent::OnGroupEvent;
  m_groupSink->m_callback2 = &CGroupMsgAgent::OnGroupSysMsg;
  m_groupSink->m_callback3 = &CGroupMsgAgent::OnGroupMsg;
  m_discussSink->m_callback1 = &CGroupMsgAgent::OnDiscussEvent;
  m_discussSink->m_callback2 = &CGroupMsgAgent::OnDiscussMsg;
}

CGroupMsgAgent::~CGroupMsgAgent() {
  // Kernel and a pending card request may hold the sinks longer.
  ReleaseCallbackSink(m_replySink);
  ReleaseCallbackSink(m_groupSink);
  ReleaseCallbackSink(m_discussSink);
}

HRESULT CGroupMsgAgent::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  IUnknown* sink = nullptr;
  if (pointId == uuidof<IGroupEventSink>())
    sink = static_cast<IGroupEventSink*>(m_groupSink.get());
  else if (pointId == uuidof<IDiscussEventSink>())
    sink = static_cast<IDiscussEventSink*>(m_discussSink.get());
  // An unknown point gives E_FAIL here, while the buddy agent gives E_NOINTERFACE.
  return ProvideExtension(sink, provider, E_FAIL);
}

// --- messages -------------------------------------------------------------------------------

HRESULT CGroupMsgAgent::OnGroupMsg(DWORD groupId, IBaseArray* messages) {
  if (!messages) return E_INVALIDARG;
  const BYTE mode = m_context->GroupRecvMode(groupId);
  // The mode is read once and holds for the whole batch; mode 2 drops it without an error.
  if (mode == 2) return S_OK;
  const QString key = QString::number(groupId);
  const UINT count = CountOf(messages);
  for (UINT i = 0; i < count; ++i) {
    const ComPtr<IBaseData> element = ElementAt(messages, i);
    if (!element) continue;
    const ComPtr<IBaseData> item = MessageItem(groupId, element.get());
    const ComPtr<IBaseData> facts = NewData();
    // Ends the batch, but the elements before this one have already been routed.
    if (!item || !facts) return E_OUTOFMEMORY;
    CopyKeys(element.get(), facts.get(), {u"cGroupType", u"dwSendUin"});
    DWORD sender = 0;
    (void)element->GetDword(u"dwSendUin", &sender);
    // Asked for each element, because one batch can hold several senders. Without the setting
    // service, or when the query fails, the message passes.
    BOOL shielded = FALSE;
    if (const ComPtr<IHomedeckSetting> setting = m_context->Service<IHomedeckSetting>();
        setting && SUCCEEDED(setting->IsShielded(sender, groupId, &shielded)) && shielded)
      continue;
    CopyKeys(element.get(), facts.get(), {u"dwMsgTime"});
    item->SetData(u"iMsgData", facts.get());
    // Mode 4 settles tip, sound and tray; otherwise the sound is settled while unread messages
    // of the group already wait in a chain.
    Behaviour flags;
    // The chain is looked for anew for each message, since routing an earlier one of the same
    // batch may have changed the answer.
    if (mode == 4)
      flags = {.showTip = true, .playSound = true, .addTray = true};
    else
      flags.playSound = m_context->ChainExists(u"group"_s, key);
    RouteItem(*m_context, u"group"_s, item.get(), u"group"_s, u"groupmsg"_s, flags);
  }
  return S_OK;
}

HRESULT CGroupMsgAgent::OnDiscussMsg(DWORD discussId, IBaseArray* messages) {
  if (!messages) return E_INVALIDARG;
  // The discussion modes differ from the group modes: 2 drops the batch in both, but the mode that
  // settles everything is 3 here and 4 for groups.
  const DWORD mode = m_context->DiscussRecvMode(discussId);
  if (mode == 2) return S_OK;
  // Mode 3 settles tip, sound and tray.
  const bool settled = mode == 3;
  const UINT count = CountOf(messages);
  for (UINT i = 0; i < count; ++i) {
    const ComPtr<IBaseData> element = ElementAt(messages, i);
    if (!element) continue;
    const ComPtr<IBaseData> item = MessageItem(discussId, element.get());
    const ComPtr<IBaseData> facts = NewData();
    if (!item || !facts) return E_OUTOFMEMORY;
    CopyKeys(element.get(), facts.get(), {u"dwDiscUin", u"cDiscType", u"dwSendUin", u"dwMsgTime"});
    item->SetData(u"iMsgData", facts.get());
    RouteItem(*m_context, u"discuss"_s, item.get(), u"discuss"_s, u"discussmsg"_s,
              {.showTip = settled, .playSound = settled, .addTray = settled});
  }
  return S_OK;
}

// --- list events ----------------------------------------------------------------------------

void CGroupMsgAgent::CloseChain(const QString& mainType, const QString& subType, DWORD id) const {
  // The chain is found by the same main type, sub type and id text under which the messages were
  // routed, so these strings must change together. A missing service or chain simply leaves
  // nothing to close.
  const ComPtr<IIMMsgChainMgr> chains = m_context->Service<IIMMsgChainMgr>();
  ComPtr<IMsgChain> chain;
  if (!chains ||
      FAILED(
          chains->FindChain(BStr(mainType).get(), BStr(subType).get(), BStr(QString::number(id)).get(), chain.Put())) ||
      !chain)
    return;
  (void)chain->Close();
}

HRESULT CGroupMsgAgent::OnGroupEvent(LONG event, DWORD groupId, std::uintptr_t) {
  if (event == kGroupLeftList) CloseChain(u"group"_s, u"groupmsg"_s, groupId);
  return S_OK;
}

HRESULT CGroupMsgAgent::OnDiscussEvent(LONG event, DWORD discussId, IUnknown*) {
  if (event == kDiscussRemoved) CloseChain(u"discuss"_s, u"discussmsg"_s, discussId);
  return S_OK;
}

// --- group system messages ------------------------------------------------------------------

HRESULT CGroupMsgAgent::OnGroupSysMsg(LONG type, DWORD groupId, IBaseData* notice) {
  if (!notice) return E_FAIL;
  const QString name = m_context->GroupName(groupId);
  // GroupName falls back on the id as text, so for group 12345 the name "12345" counts as unknown,
  // as an empty one does. If such a notice cannot be deferred, it is handled at once with the name
  // it carries itself.
  const bool nameKnown = !name.isEmpty() && name != QString::number(groupId);
  if (!nameKnown && DeferNotice(int(type), groupId, notice)) return S_OK;
  return HandleNotice(int(type), groupId, notice, name, nameKnown);
}

bool CGroupMsgAgent::DeferNotice(int type, DWORD groupId, IBaseData* notice) {
  // A copy is kept because the answer may come after the caller has changed or released its
  // notice.
  PendingNotice pending{type, groupId, CopyOf(notice)};
  if (!pending.data) return false;
  // An entry means that the card was already asked for, so the notice joins the list in order of
  // arrival and one answer serves them all.
  if (const auto waiting = m_pending.find(groupId); waiting != m_pending.end()) {
    waiting->second.push_back(std::move(pending));
    return true;
  }
  const ComPtr<IGroupFingerQuery> query = m_context->Service<IGroupFingerQuery>();
  if (!query || query->QueryGroupFinger(groupId, 1, m_replySink.get()) < 0) return false;
  // Entered only after the query was accepted; an entry left by a refused query would make later
  // notices wait for a request that was never made.
  m_pending[groupId].push_back(std::move(pending));
  return true;
}

HRESULT CGroupMsgAgent::HandleNotice(int type, DWORD groupId, IBaseData* notice, QString name, bool nameKnown) {
  // The name is a by-value parameter, so the notice's own name can replace it without touching the
  // caller's string.
  if (!nameKnown) (void)BaseData::GetStr(notice, u"strGroupName", name);
  const ComPtr<IBaseData> record = CopyOf(notice);
  if (!record) return E_OUTOFMEMORY;
  record->SetStr(u"strGroupName", BaseData::Wide(name));
  // The group's facts are stored under the "-GroupFinger" names that a card reply uses, so the
  // pack is built from the same field names on the direct and the deferred way.
  if (const ComPtr<IBaseData> info = m_context->GroupInfo(groupId)) {
    (void)BaseData::CopyValue(info.get(), record.get(), u"strGroupName", u"strGroupName-GroupFinger");
    (void)BaseData::CopyValue(info.get(), record.get(), u"strGroupJianjie", u"strFingerMemo-GroupFinger");
    (void)BaseData::CopyValue(info.get(), record.get(), u"dwGroupOwnerUin", u"dwGroupOwnerUin-GroupFinger");
    (void)BaseData::CopyValue(info.get(), record.get(), u"dwGroupClass", u"dwGroupClass-GroupFinger");
  }
  record->SetInt(u"nGroupSysType", type);
  if (type == 12) {
    // Members added to the group by others are not announced; only the own admission is.
    DWORD member = 0;
    (void)notice->GetDword(u"dwMemberUin", &member);
    if (member != m_context->SelfUin()) return S_OK;
  }
  ComPtr<IIMMsgPack> pack;
  BuildGroupNoticePack(*m_context, m_links, type, groupId, record.get(), pack);
  // No pack means there is nothing to show: the notice is neither stored nor routed, and this is
  // no error.
  if (!pack) return S_OK;
  StoreAndRoute(type, pack.get(), record.get());
  return S_OK;
}

HRESULT CGroupMsgAgent::OnGroupFingerReply(LONG result, DWORD groupId, IBaseData* reply) {
  const auto waiting = m_pending.find(groupId);
  // A reply for a group without waiting notices is ignored.
  if (waiting == m_pending.end()) return S_OK;
  // Taken out first: building and routing may reach this agent again.
  const std::vector<PendingNotice> notices = std::move(waiting->second);
  // With the entry gone, a notice that arrives during the loop below starts a request of its own
  // instead of growing the list being worked on.
  m_pending.erase(waiting);
  QString cardName;
  const bool answered =
      result == kCardSuccess && reply && BaseData::GetStr(reply, u"strGroupName-GroupFinger", cardName);
  for (const PendingNotice& notice : notices) {
    IBaseData* data = notice.data.get();
    // A failed card keeps the name the notice itself carried.
    if (answered) data->SetStr(u"strGroupName", BaseData::Wide(cardName));
    // These fields are taken from a reply whatever its result; only "strGroupName" depends on
    // answered.
    if (reply)
      CopyKeys(reply, data,
               {u"dwGroupOwnerUin-GroupFinger", u"strFingerMemo-GroupFinger", u"cGroupOption-GroupFinger",
                u"strGroupName-GroupFinger", u"dwGroupClass-GroupFinger"});
    ComPtr<IIMMsgPack> pack;
    BuildGroupNoticePack(*m_context, m_links, notice.type, groupId, data, pack);
    if (!pack) continue;
    // The data is the agent's own copy from DeferNotice, so it can be extended and used as the
    // record directly.
    data->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.get());
    data->SetInt(u"nGroupSysType", notice.type);
    StoreAndRoute(notice.type, pack.get(), data);
  }
  return S_OK;
}

void CGroupMsgAgent::StoreAndRoute(int type, IIMMsgPack* pack, IBaseData* record) {
  const ComPtr<IBaseData> item = NewData();
  // Without an item the notice is not saved to the history either.
  if (!item) return;
  item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
  item->SetData(u"iMsgData", record);
  // Group system items share this one key whatever group they concern; the group is not part of
  // it.
  item->SetStr(u"key", u"10000");
  item->SetInt(u"nGroupSysType", type);
  (void)m_context->SaveMsgRecord(u"系统消息"_s, kGroupNoticeList, pack, record);
  // Routing follows the save and does not depend on its result, so a failed save does not hold the
  // notice back.
  RouteGroupSystemItem(item.get());
}

void CGroupMsgAgent::RouteGroupSystemItem(IBaseData* item) {
  // Sub type "4" keeps these apart from the add-contact notices, which the buddy agent routes
  // under "system" with "3".
  RouteItem(*m_context, u"system"_s, item, u"system"_s, u"4"_s);
}

}  // namespace sundrix::agents
