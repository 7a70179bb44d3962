/*
 * Runs the chat window of a discussion: its name, its member list, and the inviting, leaving and
 * receive-mode commands. The discussion object is looked up afresh for each operation, while the
 * name is kept in m_name, which the title, the name editor and the leave message share. Discussion
 * events reload that name, remove the session or go on to the member list in the side bar. Leaving
 * is asynchronous: Leave starts it and OnLeaveResult reports how it ended.
 */
#include "kinds/discuss_chat_session.h"

#include "interfaces/discuss.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_pack.h"
#include "interfaces/sessions.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/flat_edit.h"
#include "lookkit/menu_xp.h"
#include "port/bstr.h"
#include "port/ui/edit.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "sidebar/side_member_list.h"
#include "talkpane/lecture/member_list.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr RECT kDiscussionToolBarRect{7, 42, 280, 81};
constexpr int kShortNameLength = 5;
constexpr int kShortNameEditorWidth = 80;
// The two menu commands stand for the modes below: 2000 sets mode 0 and 2001 sets mode 3.
constexpr UINT kCmdAcceptAll = 2000;
constexpr UINT kCmdAcceptNoTip = 2001;
constexpr DWORD kModeAcceptAll = 0;
constexpr DWORD kModeAcceptNoTip = 3;

// The first text, or "[表情]" for a first face, that makes a non-empty name.
QString FirstMessageName(IIMMsgPack* pack) {
  // The loop goes on while the candidate is empty, so an empty text does not count and pictures
  // are passed over. A pack of a picture, an empty text and a face is named "[表情]"; a pack of
  // pictures alone gives an empty name.
  QString candidate;
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG index = 0; index < count && candidate.isEmpty(); ++index) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(index, &type))) continue;
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> text;
      BStr value;
      if (SUCCEEDED(pack->GetElem(index, uuidof<IIMMsgText>(), text.PutVoid())) && text &&
          SUCCEEDED(text->GetText(value.Put())))
        candidate = value.ToQString();
    } else if (type == MSG_ELEM_SYSFACE) {
      candidate = u"[表情]"_s;
    }
  }
  // Long texts are cut to the allowed length; shorter ones pass unchanged.
  return candidate.left(kFirstMessageNameLength);
}

}  // namespace

// Only the event sink is registered. The two reply slots are handed to single calls instead, the
// leave slot to Quit and the rename slot to Rename.
CDiscussChatSession::CDiscussChatSession() : m_discussEvents(this), m_leaveReply(this), m_renameReply(this) {
  m_discussEvents.Bind(&CDiscussChatSession::OnDiscussEvent);
  m_discussEvents.RegisterAt(uuidof<IDiscussEventSink>());
  m_leaveReply.Bind(&CDiscussChatSession::OnLeaveResult);
  m_renameReply.Bind(&CDiscussChatSession::IgnoreReply);
}

CDiscussChatSession::~CDiscussChatSession() = default;

HRESULT CDiscussChatSession::Initialize(DWORD key, int type, IBaseData*) {
  if (type != kChatSessionDiscussion) return E_INVALIDARG;
  SetKey(key, type);
  (void)OnOpen();
  (void)OnCreateTools();
  return S_OK;
}

// Null when the service is missing or the lookup fails; callers must check it.
ComPtr<IDiscuss> CDiscussChatSession::Discussion() const {
  ComPtr<IDiscuss> discussion;
  const auto discussions = FindService<IDiscussMgr>(Services());
  if (!discussions || FAILED(discussions->GetDiscuss(Key(), discussion.Put()))) discussion.reset();
  return discussion;
}

// A failed read keeps the previous name.
void CDiscussChatSession::ReadName() {
  const ComPtr<IDiscuss> discussion = Discussion();
  BStr name;
  if (discussion && SUCCEEDED(discussion->GetName(name.Put()))) m_name = name.ToQString();
}

// The caption is the fixed word for a discussion, and the name takes the second place, where a
// contact's session puts the long nickname.
void CDiscussChatSession::SetTitle() {
  if (ChatWindow()) ChatWindow()->SetTitle(u"讨论组"_s, m_name);
}

HRESULT CDiscussChatSession::OnOpen() {
  const HRESULT created = CreateWindow();
  // The name must be read before SetTitle, which shows m_name as it stands.
  ReadName();
  AppendOpeningText();
  SetTitle();
  return created;
}

HRESULT CDiscussChatSession::OnCreateTools() {
  CChatDlg* window = ChatWindow();
  if (!window) return E_FAIL;
  m_toolBar = std::make_unique<CGroupToolBar>();
  (void)m_toolBar->Create(window, int(kChatSessionDiscussion), FALSE, kDiscussionToolBarRect);
  OpenSideBarPage(kSidePageMembers);
  return S_OK;
}

void CDiscussChatSession::RequestWindowClose() {
  if (ChatWindow()) ChatWindow()->RequestClose();
}

// Events of other discussions are ignored. A changed name or a removal is handled here, and
// whatever else arrives is passed to the member list if it is there.
HRESULT CDiscussChatSession::OnDiscussEvent(LONG event, DWORD number, IUnknown*) {
  if (number != Key()) return S_OK;
  if (event == DiscussEvent::kInfoChanged) {
    ReadName();
    SetTitle();
  } else if (event == DiscussEvent::kRemoved) {
    if (const auto sessions = FindService<IChatSessionMgr>(Services())) {
      // Holds the object while the manager removes the session, since the manager's reference may
      // have been the last one.
      const ComPtr<IChatSession> keepAlive(this);
      (void)sessions->RemoveSession(Key(), kChatSessionDiscussion);
    }
  } else if (CMemberList* members = MemberList()) {
    (void)members->OnDiscussChanged(number, event);
  }
  return S_OK;
}

// Null when the window, the side bar or the members page is not there, or the page is of another
// type.
CMemberList* CDiscussChatSession::MemberList() {
  CChatSideBar* bar = ChatWindow() ? ChatWindow()->SideBar() : nullptr;
  auto* page = bar ? dynamic_cast<CSideMemberList*>(bar->Page(kSidePageMembers)) : nullptr;
  return page ? page->MemberList() : nullptr;
}

SendOutcome CDiscussChatSession::SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) {
  const SendOutcome outcome = SendThroughSessionOf<IDiscussSessionMgr>(pack, sendData);
  // Only a message that was really sent may name the discussion, and only while it has no name;
  // once it has one, later messages leave it alone.
  if (outcome == SendOutcome::kSent && ContactUtil::IsDiscussNameEmpty(Services(), Key()))
    RenameAfterFirstMessage(pack);
  return outcome;
}

void CDiscussChatSession::RenameAfterFirstMessage(IIMMsgPack* pack) {
  const QString name = FirstMessageName(pack);
  // m_name is not changed here; it follows when an information event makes ReadName run.
  const ComPtr<IDiscuss> discussion = Discussion();
  if (name.isEmpty() || !discussion) return;
  const BStr text(name);
  (void)discussion->Rename(text.get(), m_renameReply.get());
}

// Mouse value 4 opens the name editor over the title and 0 takes over what was typed; other values
// do nothing. The editor is kept between uses and hidden, not destroyed.
HRESULT CDiscussChatSession::OnHeaderMouse(BYTE mouse) {
  CChatDlg* window = ChatWindow();
  CEdit* edit = window ? window->TopicEdit() : nullptr;
  if (mouse == 4) {
    if (!edit) return S_OK;
    RECT rect = window->TopicRect();
    // A name of up to 5 characters gets a box 80 pixels wide; from 6 characters on the box keeps
    // the full width of the title area.
    if (m_name.size() <= kShortNameLength) rect.right = rect.left + kShortNameEditorWidth;
    SetTitle();
    RedrawNow();
    // Created on the first use; later openings find the control and reuse it.
    if (!edit->GetSafeHwnd()) (void)edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rect, window, kTopicEditId);
    edit->SetLimitText(kTopicMaxLength);
    // Kept hidden while its text and place are set, so it does not appear with the old ones.
    edit->ShowWindow(SW_HIDE);
    // A CAutoEdit receives text and position together through InitEdit; a plain edit control needs
    // two calls.
    if (auto* autoEdit = dynamic_cast<CAutoEdit*>(edit)) {
      autoEdit->InitEdit(m_name, POINT{rect.left, rect.top});
    } else {
      edit->SetWindowText(m_name);
      edit->MoveWindow(rect);
    }
    edit->ShowWindow(SW_SHOW);
    (void)edit->EnableWindow(TRUE);
    // Selects the whole name, so typing replaces it.
    edit->SetSel(0, -1);
    (void)edit->SetFocus();
    return S_OK;
  }
  if (mouse == 0) {
    // Value 0 has meaning only while the editor is open; otherwise there is no typed name to take
    // over.
    if (!edit || !edit->GetSafeHwnd() || !edit->IsWindowVisible()) return E_FAIL;
    // The typed name is shown at once, before the rename is answered. No reply sink is passed, so
    // this class gets no direct answer to it.
    m_name = edit->GetWindowText();
    SetTitle();
    edit->ShowWindow(SW_HIDE);
    (void)edit->EnableWindow(FALSE);
    RedrawNow();
    if (const ComPtr<IDiscuss> discussion = Discussion()) {
      const BStr name(m_name);
      (void)discussion->Rename(name.get(), nullptr);
    }
    return S_OK;
  }
  return S_OK;
}

HRESULT CDiscussChatSession::OnToolButton(UINT button, bool dropDown) {
  HRESULT result = S_OK;
  if (dropDown) {
    // The receive menu is the one drop-down here; the same menu also opens from a plain press of
    // its button.
    result = button == kCmdReceiveMenu ? ShowReceiveMenu() : E_NOINTERFACE;
  } else if (button == kCmdNewDiscussion) {
    result = Invite();
  } else if (button == kCmdLeaveDiscussion) {
    // A result of 1 means the user agreed to leave, so the toolbar is not repainted; 0 falls
    // through to the repaint below.
    if (Leave() == 1) return S_OK;
  } else if (button == kCmdReceiveMenu) {
    result = ShowReceiveMenu();
  } else if (button == kCmdReport) {
    (void)Report(kReportDiscussion);
  }
  if (m_toolBar && ChatWindow()) m_toolBar->Invalidate();
  return result;
}

// Hands the present members to the picker, copied into new records because the number is called
// "dwMemUin" in the member list and "dwUin" in the picker's. Members that cannot be read are left
// out.
HRESULT CDiscussChatSession::Invite() {
  const ComPtr<IDiscuss> discussion = Discussion();
  ComPtr<IBaseArray> members, people;
  if (!discussion || FAILED(discussion->GetMemberList(members.Put())) || !BaseData::CreateArray(people.Put()))
    return E_FAIL;
  UINT count = 0;
  if (members) (void)members->GetCount(&count);
  for (UINT index = 0; index < count; ++index) {
    ComPtr<IBaseData> member, person;
    DWORD uin = 0;
    if (FAILED(members->GetSubData(index, member.Put())) || !member) continue;
    (void)member->GetDword(u"dwMemUin", &uin);
    if (SUCCEEDED(people->CreateData(person.Put())) && person) (void)person->SetDword(u"dwUin", uin);
  }
  const auto homedeck = FindService<IHomedeckMgr>(Services());
  if (!homedeck) return E_FAIL;
  // The key tells the picker which discussion to extend; a buddy session passes 0 there to start a
  // new one.
  return homedeck->PickForDiscussion(people.get(), LONG(Key()), ChatWindow());
}

void CDiscussChatSession::ShowBox(const QString& text) {
  if (const auto homedeck = FindService<IHomedeckMgr>(Services()))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, 1, ChatWindow());
}

// Returns 0 if the question could not be asked or was not agreed to, otherwise 1, even when the
// discussion no longer exists and a box says so.
int CDiscussChatSession::Leave() {
  const auto homedeck = FindService<IHomedeckMgr>(Services());
  if (!homedeck || FAILED(homedeck->ShowMessageBox(u"提示"_s, u"您真的要退出讨论组吗?"_s, 2, ChatWindow()))) return 0;
  if (const ComPtr<IDiscuss> discussion = Discussion())
    (void)discussion->Quit(m_leaveReply.get());
  else
    ShowBox(u"讨论组不存在"_s);
  return 1;
}

HRESULT CDiscussChatSession::OnLeaveResult(LONG code, DWORD, IBaseData*) {
  if (code != CallbackResult::Success) {
    ShowBox(u"退出讨论组失败"_s);
    return S_OK;
  }
  // A discussion without a name is reported by its number, so the message does not end at the
  // colon.
  if (m_name.isEmpty()) m_name = QString::number(Key());
  ShowBox(u"你已成功退出讨论组:"_s + m_name);
  return S_OK;
}

HRESULT CDiscussChatSession::ShowReceiveMenu() {
  const ComPtr<IDiscuss> discussion = Discussion();
  // This start value matches neither mode 0 nor mode 3, so neither entry is ticked when the mode
  // cannot be read.
  DWORD mode = ~DWORD(0);
  if (discussion) (void)discussion->GetMsgRecvType(&mode);
  const auto mark = [mode](DWORD value) { return mode == value ? MF_CHECKED : MF_UNCHECKED; };
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(mark(kModeAcceptAll), new CMenuXPText(kCmdAcceptAll, Text(u"Group_Menu_MsgAccept")));
  (void)menu.AppendODMenu(mark(kModeAcceptNoTip), new CMenuXPText(kCmdAcceptNoTip, Text(u"Group_Menu_MsgNotTip")));
  // With TPM_RETURNCMD the chosen command comes back as the result instead of being sent to the
  // window. Closing the menu without a choice gives 0, which the next line treats as success.
  const UINT chosen = TrackToolMenu(menu, kCmdReceiveMenu, TPM_RETURNCMD | TPM_NONOTIFY);
  if (chosen != kCmdAcceptAll && chosen != kCmdAcceptNoTip) return S_OK;
  // The menu opens even without a discussion; only a choice made in it then fails.
  if (!discussion) return E_FAIL;
  return discussion->SetMsgRecvType(chosen == kCmdAcceptAll ? kModeAcceptAll : kModeAcceptNoTip);
}

HRESULT CDiscussChatSession::DoAction(int action, IBaseData* param) {
  switch (action) {
    case kChatActionQueueReceived:
      return QueueReceivedItem(param);
    case kChatActionNothing:
      // Does no work; the result just tells whether a parameter was given.
      return param ? S_OK : E_FAIL;
    case kChatActionShowSent:
      // The own name is shown with the number here, whereas a contact's session shows the name
      // alone.
      if (ChatWindow()) ChatWindow()->AppendSentMessage(PackOf(param).get(), OwnNameWithUin());
      return S_OK;
    default:
      return S_OK;
  }
}

}  // namespace talkpane
