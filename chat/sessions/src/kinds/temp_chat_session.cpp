/*
 * Runs a chat over a temporary session of Kernel. KeepContext stores the data that describes that
 * session, and TempSession looks it up anew with this data for each send, expiry check and
 * discussion pick, so no session pointer is kept that could go stale. Chat-session events arrive
 * through a sink subscribed in the constructor and refresh the put-out button's tip. Adding the
 * partner as a contact takes two steps: RequestProfile asks for the profile, and OnProfile passes
 * the reply on to the add-buddy service.
 */
#include "kinds/temp_chat_session.h"

#include "interfaces/contact_finder.h"
#include "interfaces/homedeck.h"
#include "interfaces/sessions.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "port/answer_as.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "toolbars/input_quick_bar.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {

CTempChatSession::CTempChatSession() : m_sessionEvents(this), m_profileReply(this), m_extension(this) {
  // The call-backs are set before RegisterAt, since events can arrive as soon as the sink is
  // subscribed. The close query gets no handler in this session.
  m_sessionEvents.Bind(&CTempChatSession::OnSessionEvent, nullptr);
  m_sessionEvents.RegisterAt(uuidof<IChatSessionEvt>());
  // This sink is not subscribed to an event point; RequestProfile hands it over with each request.
  m_profileReply.Bind(&CTempChatSession::OnProfile);
}

CTempChatSession::~CTempChatSession() = default;

HRESULT CTempChatSession::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CTempChatSession::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  *provider = nullptr;
  // The output is already null at this point, so a refused identifier leaves no stale pointer
  // behind. On success the caller owns the added reference, while m_extension keeps its own.
  if (pointId != uuidof<ITempMsgExtension>()) return E_NOINTERFACE;
  *provider = m_extension.get();
  (*provider)->AddRef();
  return S_OK;
}

ComPtr<ITempSession> CTempChatSession::TempSession(ITempSessionMgr* sessions) {
  ComPtr<ITempSession> session;
  // A failed lookup also clears whatever pointer came back, so callers need to test for null and
  // nothing else.
  if (FAILED(sessions->GetSession(m_context.get(), session.Put()))) session.reset();
  return session;
}

SendOutcome CTempChatSession::SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) {
  if (!pack) return SendOutcome::kNotSent;
  const auto sessions = FindService<ITempSessionMgr>(Services());
  if (!sessions) return SendOutcome::kNotSent;
  // Must come before the lookup, which reads the context: the target is set to this chat's key,
  // whatever the context held before.
  if (m_context) (void)m_context->SetDword(u"dwToUin", Key());
  const ComPtr<ITempSession> session = TempSession(sessions.get());
  if (!session) return SendOutcome::kNotSent;
  // A refusal at once still shows the message with its failure line, while the earlier exits show
  // nothing and report kNotSent.
  if (FAILED(session->SendMsg(pack, 0, SendReplySink()))) return ShowRefusedSend(pack, sendData);
  return SendOutcome::kSent;
}

HRESULT CTempChatSession::OnContactStatus(LONG event, DWORD, IBaseData* data) {
  return event == 1 && data ? S_OK : E_FAIL;
}

QString CTempChatSession::TitleName() const { return ContactUtil::GetContactName(Services(), Key()); }

bool CTempChatSession::SessionExpired() {
  const auto sessions = FindService<ITempSessionMgr>(Services());
  // A missing session service does not count as expiry; the session is expired when the service is
  // there but finds nothing for the context.
  if (!sessions || TempSession(sessions.get())) return false;
  if (const auto homedeck = FindService<IHomedeckMgr>(Services()))
    (void)homedeck->ShowMessageBox(u"提示"_s, u"临时会话已过期!"_s, 1, ChatWindow());
  // The removal follows the message box because the box uses the chat window as its parent. After
  // a true result the caller should stop working with the session.
  if (const auto chats = FindService<IChatSessionMgr>(Services())) (void)chats->RemoveSession(Key(), kChatSessionTemp);
  return true;
}

HRESULT CTempChatSession::OnOwnToolButton(UINT button) {
  switch (button) {
    case kCmdNewDiscussion:
      return SessionExpired() ? E_FAIL : PickForDiscussion();
    case kCmdAddContact:
      return RequestProfile();
    default:
      // Marks a button that is not one of this kind's own, as distinct from E_FAIL for one that
      // was handled without success.
      return E_NOINTERFACE;
  }
}

HRESULT CTempChatSession::PickForDiscussion() {
  // Stays 0 when the session or its information cannot be had; the pick goes ahead all the same.
  DWORD root = 0;
  if (const auto sessions = FindService<ITempSessionMgr>(Services())) {
    ComPtr<IBaseData> info;
    if (const ComPtr<ITempSession> session = TempSession(sessions.get());
        session && SUCCEEDED(session->GetSessionInfo(info.Put())) && info)
      (void)info->GetDword(u"dwRootUin", &root);
  }
  const auto homedeck = FindService<IHomedeckMgr>(Services());
  ComPtr<IBaseArray> people;
  ComPtr<IBaseData> partner, self;
  // Both records are made inside the array, partner first and own user second, and filled
  // afterwards. If any part is missing, no picker opens.
  if (!homedeck || !BaseData::CreateArray(people.Put()) || FAILED(people->CreateData(partner.Put())) ||
      FAILED(people->CreateData(self.Put())))
    return E_FAIL;
  (void)partner->SetDword(u"dwUin", Key());
  (void)partner->SetDword(u"dwGroupID", root);
  (void)self->SetDword(u"dwUin", ContactUtil::GetSelfUin(Services()));
  return homedeck->PickForDiscussion(people.get(), 0, ChatWindow());
}

HRESULT CTempChatSession::RequestProfile() {
  const auto finder = FindService<IContactFingerMgr>(Services());
  if (!finder) return E_FAIL;
  const BStr account(QString::number(Key()));
  // S_OK says that the request was started, not that a contact was added; that happens when
  // OnProfile gets the reply.
  return FAILED(finder->FindByAccount(account.get(), m_profileReply.get())) ? E_FAIL : S_OK;
}

HRESULT CTempChatSession::OnSessionEvent(DWORD, int event, IBaseData*) {
  if (event != kChatSessionEvtBlackList) return S_OK;
  BOOL listed = FALSE;
  LONG index = -1;
  if (const auto settings = FindService<ITalkpaneSetting>(Services()))
    (void)settings->IsInTempBlackList(Key(), &listed, &index);
  // The tip names what a click would do, so a listed partner gets the undo text. If the list
  // cannot be read, the partner counts as not listed.
  const QString tip = listed ? Text(u"ContactUndoPutOut") : Text(u"ContactPutOut");
  if (CChatDlg* window = ChatWindow(); window && window->QuickBar())
    window->QuickBar()->SetButtonTipById(kCmdPutOut, tip);
  return S_OK;
}

HRESULT CTempChatSession::OnProfile(LONG code, DWORD, IBaseData* profile) {
  // A failed request ends quietly: nothing is shown and no contact is passed on.
  if (code != CallbackResult::Success || !profile) return S_OK;
  // The fields start at zero or empty and the reads are not checked, so a value missing from the
  // profile goes on as 0 instead of stopping the request.
  WORD status = 0;
  QString name;
  DWORD uin = 0, area = 0, head = 0;
  BYTE sex = 0;
  INT64 birth = 0;
  (void)profile->GetWord(u"wStatus", &status);
  (void)BaseData::GetStr(profile, u"strUserName", name);
  (void)profile->GetDword(u"dwUin", &uin);
  (void)profile->GetByte(u"cSex", &sex);
  (void)profile->GetInt64(u"qwBirth", &birth);
  (void)profile->GetDword(u"dwAreaCode", &area);
  (void)profile->GetDword(u"dwHeadIndex", &head);
  const auto adder = FindService<IAddBuddyMgr>(Services());
  ComPtr<IBaseData> contact;
  if (!adder || !BaseData::CreateData(contact.Put())) return S_OK;
  (void)contact->SetDword(u"dwUin", uin);
  (void)contact->SetStr(u"strUserName", BaseData::Wide(name));
  (void)contact->SetWord(u"wStatus", status);
  (void)contact->SetByte(u"cSex", sex);
  (void)contact->SetDword(u"dwAreaCode", area);
  (void)contact->SetDword(u"dwHeadIndex", head);
  (void)contact->SetInt64(u"qwBirth", birth);
  (void)adder->AddContact(contact.get());
  return S_OK;
}

}  // namespace talkpane
