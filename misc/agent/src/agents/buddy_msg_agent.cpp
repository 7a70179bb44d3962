/*
 * Receives buddy messages, temporary-session messages and add-contact notices through three sinks,
 * which GetExtension hands out and which call back into the private methods. Messages of a put-out
 * or blacklisted sender end here with S_OK; the others become a route item of "key", "iMsgPack"
 * and "iMsgData" for RouteItem. A notice is first turned into text and offered to the history,
 * then routed. The sinks point back to the agent, so its destructor has to cut them off.
 */
#include "agents/buddy_msg_agent.h"

#include "agents/agent_context.h"
#include "agents/route_item.h"
#include "interfaces/chat_session.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::agents {
namespace {

// Add-contact notices are stored under this record list of the system-message history.
constexpr DWORD kContactNoticeList = 101;

using BaseData::Wide;

// The loaded text used as a printf format.
QString FormatText(const QString& key, const QString& who) {
  // The name is passed as an argument and never becomes part of the format, so a percent sign in
  // it stays literal.
  return port::FormatWideV(Wide(DOR::LoadStringW(key)), Wide(who));
}

ComPtr<IBaseData> NewItem(const QString& key, IIMMsgPack* pack) {
  ComPtr<IBaseData> item = NewData();
  if (!item) return nullptr;
  item->SetStr(u"key", BaseData::Wide(key));
  // Without a pack the field stays absent. OnContactNotify relies on this: it makes its item first
  // and adds the pack later.
  if (pack) item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
  return item;
}

}  // namespace

CBuddyMsgAgent::CBuddyMsgAgent(std::shared_ptr<const AgentContext> context)
    : m_context(context ? std::move(context) : DefaultAgentContext()),
      m_buddySink(CEventSinkAdapter<CBuddyMsgAgent, IBuddyMsgExtension>::Make()),
      m_noticeSink(CEventSinkAdapter<CBuddyMsgAgent, IIMBuddyNoticeEvent>::Make()),
      m_tempSink(CreateMemberSink<CTempSessionSink<CBuddyMsgAgent>>(this)) {
  m_buddySink->Attach(this, &CBuddyMsgAgent::OnBuddyMsgCome);
  m_noticeSink->Attach(this, &CBuddyMsgAgent::OnContactNotify);
  m_tempSink->m_callback1 = &CBuddyMsgAgent::OnTempSessionMsgCome;
}

CBuddyMsgAgent::~CBuddyMsgAgent() {
  // Kernel may hold the sinks longer: they must not reach this agent any more.
  m_buddySink->Detach();
  m_noticeSink->Detach();
  ReleaseCallbackSink(m_tempSink);
}

HRESULT CBuddyMsgAgent::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  IUnknown* sink = nullptr;
  if (pointId == uuidof<IBuddyMsgExtension>())
    sink = static_cast<IBuddyMsgExtension*>(m_buddySink.get());
  else if (pointId == uuidof<IIMBuddyNoticeEvent>())
    sink = static_cast<IIMBuddyNoticeEvent*>(m_noticeSink.get());
  else if (pointId == uuidof<ITempMsgExtension>())
    sink = static_cast<ITempMsgExtension*>(m_tempSink.get());
  // An unmatched id leaves sink null, and E_NOINTERFACE is the answer for that case.
  return ProvideExtension(sink, provider, E_NOINTERFACE);
}

bool CBuddyMsgAgent::IsPutOut(DWORD uin) const {
  const ComPtr<IHomedeckSetting> setting = m_context->Service<IHomedeckSetting>();
  BOOL out = FALSE;
  // A missing service or a failed query counts as not put out, so the message is delivered rather
  // than dropped.
  return setting && SUCCEEDED(setting->IsPutOut(uin, &out)) && out;
}

bool CBuddyMsgAgent::IsTempBlack(DWORD uin) const {
  const ComPtr<ITalkpaneSetting> setting = m_context->Service<ITalkpaneSetting>();
  BOOL found = FALSE;
  LONG index = -1;
  // The call demands a place for the index, but only found decides; as above, no answer means not
  // blacklisted.
  return setting && SUCCEEDED(setting->IsInTempBlackList(uin, &found, &index)) && found;
}

HRESULT CBuddyMsgAgent::OnBuddyMsgCome(DWORD sender, DWORD, IIMMsgPack* pack) {
  // Screening comes before the pack check, so a put-out sender gets S_OK even with a null pack.
  if (IsPutOut(sender)) return S_OK;
  if (!pack) return E_POINTER;
  const ComPtr<IBaseData> item = NewItem(QString::number(sender), pack);
  // There are no facts to add for a buddy message; the item still carries an empty "iMsgData"
  // record.
  const ComPtr<IBaseData> facts = NewData();
  if (!item || !facts) return E_OUTOFMEMORY;
  item->SetData(u"iMsgData", facts.get());
  RouteItem(*m_context, u"buddy"_s, item.get(), u"buddy"_s, u"ccmsg"_s);
  return S_OK;
}

HRESULT CBuddyMsgAgent::OnTempSessionMsgCome(DWORD sender, DWORD, IIMMsgPack* pack, IBaseData* session) {
  if (IsTempBlack(sender)) return S_OK;
  ModuleLog::Write(u"-", __LINE__, u"--", 3, u"TempSession", u"CTempMsgAgent::OnTempSessionMsgCome");
  if (!pack) return E_POINTER;
  const ComPtr<IBaseData> item = NewItem(QString::number(sender), pack);
  const ComPtr<IBaseData> facts = NewData();
  if (!item || !facts) return E_OUTOFMEMORY;
  // Set with or without a session. The session's keys are added under their own names, and a
  // failed copy does not stop the delivery.
  facts->SetBool(u"bURLDeleted", FALSE);
  if (session)
    for (const char16_t* key : {u"dwToUin", u"dwRootUin", u"cSessionType"})
      (void)BaseData::CopyValue(session, facts.get(), key, key);
  item->SetData(u"iMsgData", facts.get());
  RouteItem(*m_context, u"buddy"_s, item.get(), u"buddy"_s, u"tempmsg"_s);
  return S_OK;
}

HRESULT CBuddyMsgAgent::OnContactNotify(BSTR key, IBaseData* notice) {
  const QString keyText = ToQString(key, true);
  const ComPtr<IBaseData> item = NewItem(keyText, nullptr);
  if (!item) return E_FAIL;
  const ComPtr<IBaseData> copy = CopyOf(notice);
  if (!copy) return E_OUTOFMEMORY;
  item->SetData(u"iMsgData", copy.get());
  ComPtr<IIMMsgPack> pack;
  (void)FormatContactNotifyText(notice, keyText, pack.Put());
  // The formatting result is ignored on purpose of delivery: an unknown kind leaves a pack with an
  // empty text element, and the notice is still stored and routed with it.
  if (pack) item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.get());
  (void)m_context->SaveMsgRecord(u"系统消息"_s, kContactNoticeList, pack.get(), copy.get());
  RouteItem(*m_context, u"system"_s, item.get(), u"system"_s, u"3"_s);
  return S_OK;
}

HRESULT CBuddyMsgAgent::FormatContactNotifyText(IBaseData* notice, const QString& key, IIMMsgPack** pack) const {
  // Both 0 and 1 pass SUCCEEDED, so a caller who needs to know whether a text was set must compare
  // with 1.
  if (!notice || !pack) return 0;
  DWORD uin = 0;
  BYTE kind = 0;
  (void)notice->GetDword(u"dwUin", &uin);
  (void)notice->GetByte(u"cNotifyMsgType", &kind);
  // Detach passes the new pack's reference to the caller, who must release it. A pack handed in is
  // kept and gets one more text element.
  if (!*pack) *pack = m_context->CreateMsgPack().Detach();
  if (!*pack) return E_OUTOFMEMORY;
  ComPtr<IIMMsgText> element;
  if (FAILED((*pack)->AddElem(MSG_ELEM_TEXT, element.Put())) || !element) return E_FAIL;

  // A stranger (one who asks to be added, say) is unknown here, and named by the number at most:
  // the name the server sent along with the notice stands in, and the key only without one.
  QString name = m_context->ContactName(uin);
  if (name.isEmpty() || name == QString::number(uin)) {
    QString sent;
    if (BaseData::GetStr(notice, u"strBuddyName", sent) && !sent.isEmpty()) name = sent;
  }
  if (name.isEmpty()) name = key;
  // With key "12345" and the sent name "Sky" this gives "Sky(12345)"; when both names are empty
  // the key stands twice, "12345(12345)".
  const QString who = name + u'(' + key + u')';
  QString text;
  switch (kind) {
    case 1:
      text = FormatText(u"Accept"_s, who);
      break;
    case 2:
      text = FormatText(u"AddYou"_s, who);
      break;
    case 3:
      // This text takes two arguments, the bare name and then the number, so the order here must
      // match the loaded format.
      text = port::FormatWideV(Wide(DOR::LoadStringW(u"AddSuccess"_s)), Wide(name), uin);
      break;
    case 4: {
      QString reply;
      (void)BaseData::GetStr(notice, u"strReplyMsg", reply);
      // The reply is appended after formatting, so percent signs typed by the other person are not
      // read as format codes.
      text = FormatText(u"Declined"_s, who) + u"\r\n"_s + DOR::LoadStringW(u"Addtional"_s) + reply;
      break;
    }
    case 5: {
      QString identity;
      (void)BaseData::GetStr(notice, u"strIdentity_Other", identity);
      // Appended after formatting for the same reason as the reply of kind 4.
      text = FormatText(u"AskToBeAdded"_s, who) + u" \r\n "_s + DOR::LoadStringW(u"Addtional"_s) + identity;
      break;
    }
    default:
      return E_NOTIMPL;
  }
  element->SetText(Wide(text));
  return 1;
}

}  // namespace sundrix::agents
