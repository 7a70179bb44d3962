/*
 * Runs the window side of a group conversation. Initialize stores the key, opens the window, fills
 * in title and notice, then builds the toolbar; later changes come in as group events, tool button
 * presses, notifications and numbered actions. The group object, its roles and its settings are
 * looked up again whenever they are needed, so the session itself keeps little more than the
 * notice text and the toolbar. The window may be missing at any time, which is why its pointer is
 * tested before use. Some commands are carried out here, others are posted to the group window as
 * messages.
 */
#include "kinds/group_chat_session.h"

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/sessions.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/group_util.h"
#include "lookkit/menu_xp.h"
#include "port/messages.h"
#include "shared/base_data.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

// A RECT lists left, top, right and bottom, so the bar is 363 wide and 39 high.
constexpr RECT kGroupToolBarRect{7, 42, 370, 81};

// Commands of the group and question menus.
constexpr UINT kCmdReceiveAll = 2002;
constexpr UINT kCmdReceiveNoTip = 2003;
constexpr UINT kCmdReceiveNone = 2004;
constexpr UINT kCmdGroupSettings = 2005;
constexpr UINT kCmdReceiveSubMenu = 2006;
constexpr UINT kCmdExitGroup = 2008;
constexpr UINT kCmdUpdateGroup = 2009;
constexpr UINT kCmdAsk = 2012;
constexpr UINT kCmdQuestionBox = 2013;

// These values are both compared with the group's "cReceiveMsgType" and handed to SetRecvMsgType,
// so they must stay in step with the group's own encoding. They are not in menu order.
constexpr BYTE kReceiveAll = 0;
constexpr BYTE kReceiveNoTip = 4;
constexpr BYTE kReceiveNone = 3;

// TPM_RETURNCMD makes the chosen command come back as a value, which RunMenuCommand then
// dispatches; TPM_NONOTIFY keeps the menu from sending notification messages.
constexpr UINT kMenuFlags = TPM_RETURNCMD | TPM_NONOTIFY;

// The notice's first line and "..." when it has more lines.
QString ShownNotice(const QString& notice) {
  // "Exam\nRoom 5" is shown as "Exam...", while a notice without a line break is shown whole. A
  // line break at the very end also adds the dots.
  const qsizetype lineEnd = notice.indexOf(u'\n');
  return lineEnd < 0 ? notice : notice.left(lineEnd) + u"..."_s;
}

}  // namespace

CGroupChatSession::CGroupChatSession() : m_groupEvents(this) {
  // Bound before the subscription is made, so that an event arriving right after it already finds
  // its handler.
  m_groupEvents.Bind(&CGroupChatSession::OnGroupEvent);
  m_groupEvents.RegisterAt(uuidof<IGroupEventSink>());
}

CGroupChatSession::~CGroupChatSession() = default;

HRESULT CGroupChatSession::Initialize(DWORD key, int type, IBaseData*) {
  if (type != kChatSessionGroup) return E_INVALIDARG;
  // The key has to be set first: the title, the group lookup and the filter on group events all
  // read it through Key(). The tools come after the window because the toolbar is created as its
  // child.
  SetKey(key, type);
  (void)OnOpen();
  (void)OnCreateTools();
  if (CWnd* window = HostWindow()) {
    window->CenterWindow();
    window->ShowWindow(SW_RESTORE);
    (void)window->SetFocus();
  }
  return S_OK;
}

ComPtr<IGroup> CGroupChatSession::Group() const {
  ComPtr<IGroup> group;
  const auto groups = FindService<IGroupMgr>(Services());
  // Resetting on failure lets callers test the returned pointer alone.
  if (!groups || FAILED(groups->GetGroup(Key(), group.Put()))) group.reset();
  return group;
}

HRESULT CGroupChatSession::OnOpen() {
  // The title step runs whatever the outcome, since it checks for the window itself; the caller
  // still gets the result of creating the window.
  const HRESULT created = CreateWindow();
  ShowTitleAndNotice();
  return created;
}

void CGroupChatSession::ShowTitleAndNotice() {
  // A group named Chess with number 12345 gets the title "Chess(12345)".
  const QString title = GroupUtil::GetGroupName(Services(), Key()) + u'(' + QString::number(Key()) + u')';
  ComPtr<IBaseData> info;
  GroupUtil::GetGroupInfo(Services(), Key(), info.Put());
  // The full text is kept in m_notice and only the shortened form goes to the window. Without
  // group info the notice read earlier is shown again.
  if (info) (void)BaseData::GetStr(info.get(), u"strGroupGonggao", m_notice);
  if (GroupWindow()) GroupWindow()->SetTitleAndNotice(title, ShownNotice(m_notice));
}

HRESULT CGroupChatSession::OnCreateTools() {
  IGroupWindow* window = GroupWindow();
  if (!window) return E_FAIL;
  if (const ComPtr<IGroup> group = Group()) {
    // Both roles start as FALSE, so a failed query gives the toolbar of an ordinary member.
    BOOL admin = FALSE, owner = FALSE;
    (void)group->GetMemberRole(ContactUtil::GetSelfUin(Services()), &admin, &owner);
    m_toolBar = std::make_unique<CGroupToolBar>();
    (void)m_toolBar->Create(CWnd::FromHandle(window->Hwnd()), int(kChatSessionGroup), admin || owner,
                            kGroupToolBarRect);
    // The window receives a plain pointer; the session's unique_ptr remains the owner of the
    // toolbar.
    window->SetToolBar(m_toolBar.get());
  }
  // Reached without a group object too, so the side pages do not depend on the toolbar having been
  // built.
  window->ShowSidePage(kGroupMemberPage);
  window->ShowSidePage(kLectureMemberPage);
  return S_OK;
}

void CGroupChatSession::RequestWindowClose() {
  if (GroupWindow()) GroupWindow()->RequestClose();
}

// Sorts the events of one group. Events for any other number are turned away with E_FAIL. The two
// picture events end in the message view and return early; all others, unknown ones included, go
// on to the member list after their own handling.
HRESULT CGroupChatSession::OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) {
  if (group != Key()) return E_FAIL;
  IGroupWindow* window = GroupWindow();
  // The event's extra value is read as a data object here, and it may be null, hence the checks in
  // the picture cases.
  auto* data = reinterpret_cast<IBaseData*>(extra);
  switch (event) {
    case GroupEvent::kInfoChanged:
      ShowTitleAndNotice();
      break;
    case GroupEvent::kPicturesArrived: {
      GUID picture{};
      if (CChatRichEdit* view = MessageView(); view && data && SUCCEEDED(data->GetGuid(u"guidPic", &picture)))
        (void)RichEditReplacePlaceholder(*view, picture);
      return S_OK;
    }
    case GroupEvent::kPictureFailed: {
      QString error;
      if (CChatRichEdit* view = MessageView(); view && data && BaseData::GetStr(data, u"strPicError", error))
        RichEditAppendNoticeText(error, *view);
      return S_OK;
    }
    case GroupEvent::kReceiveSettingsChanged:
      if (window) window->HandleGroupEvent(event, data);
      break;
    default:
      break;
  }
  if (window) window->PassToMemberList(group, event);
  return S_OK;
}

SendOutcome CGroupChatSession::SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) {
  return SendThroughSessionOf<IGroupSessionMgr>(pack, sendData);
}

HRESULT CGroupChatSession::OnHeaderMouse(BYTE mouse) {
  if (mouse == 1 || mouse == 5) {
    ShowHandCursor();
  } else if (mouse == 3) {
    if (const auto homedeck = FindService<IHomedeckMgr>(Services()))
      (void)homedeck->ShowGroupOption(0, Key(), 0, {}, {}, 0);
  }
  return S_OK;
}

HRESULT CGroupChatSession::OnToolButton(UINT button, bool dropDown) {
  HRESULT result = S_OK;
  if (dropDown) {
    if (button == kCmdReceiveMenu)
      result = ShowGroupMenu();
    else if (button == kCmdQuestionMenu)
      result = ShowQuestionMenu();
    else
      result = E_NOINTERFACE;
  } else if (button == kCmdNewDiscussion) {
    const auto homedeck = FindService<IHomedeckMgr>(Services());
    ComPtr<IBaseArray> people;
    ComPtr<IBaseData> self;
    // The picker is handed a list that already holds one person, the user. If any step of building
    // it fails, no picker opens and the result remains S_OK.
    if (homedeck && BaseData::CreateArray(people.Put()) && SUCCEEDED(people->CreateData(self.Put())) && self) {
      (void)self->SetDword(u"dwUin", ContactUtil::GetSelfUin(Services()));
      result = homedeck->PickForDiscussion(people.get(), 0, HostWindow());
    }
  } else if (button == kCmdGroupPanel) {
    Post(kGroupRightPanelMessage, 1);
  } else if (button == kCmdReceiveMenu) {
    if (FindService<IHomedeckMgr>(Services())) Post(kGroupRightPanelMessage, 0);
  } else if (button == kCmdReport) {
    (void)Report(kReportGroup);
  }
  // Runs after every button, including those whose menu has just closed, so the bar is painted
  // afresh. The toolbar is null if no group was found when the tools were created.
  if (m_toolBar && GroupWindow()) m_toolBar->Invalidate();
  return result;
}

HRESULT CGroupChatSession::ShowGroupMenu() {
  const ComPtr<IGroup> group = Group();
  if (!group) return E_FAIL;
  BOOL admin = FALSE, owner = FALSE;
  (void)group->GetMemberRole(ContactUtil::GetSelfUin(Services()), &admin, &owner);
  // Left empty when the setting cannot be read. An empty optional equals no value, so none of the
  // three entries is then checked; a stored 4 checks only the "no tip" entry.
  std::optional<BYTE> receive;
  ComPtr<IBaseData> info;
  BYTE value = 0;
  if (SUCCEEDED(group->GetInfo(info.Put())) && info && SUCCEEDED(info->GetByte(u"cReceiveMsgType", &value)))
    receive = value;
  const auto mark = [&receive](BYTE type) { return receive == type ? MF_CHECKED : MF_UNCHECKED; };

  auto* receiveMenu = new CMenuXP;
  (void)receiveMenu->CreatePopupMenu();
  (void)receiveMenu->AppendODMenu(mark(kReceiveAll), new CMenuXPText(kCmdReceiveAll, Text(u"Group_Menu_MsgAccept")));
  (void)receiveMenu->AppendODMenu(mark(kReceiveNoTip),
                                  new CMenuXPText(kCmdReceiveNoTip, Text(u"Group_Menu_MsgNotTip")));
  (void)receiveMenu->AppendODMenu(mark(kReceiveNone), new CMenuXPText(kCmdReceiveNone, Text(u"Group_Menu_MsgNot")));

  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  // The command is the same for everyone; just the wording differs, settings for owner and admins,
  // view info for other members.
  const QString settings = admin || owner ? Text(u"Group_Menu_Setting") : Text(u"Group_Menu_VIEWINFO");
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdGroupSettings, settings));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdUpdateGroup, Text(u"Group_Menu_Update")));
  (void)menu.AppendODPopup(MF_POPUP, receiveMenu,
                           new CMenuXPText(kCmdReceiveSubMenu, Text(u"Group_Menu_MessageSetting")));
  // The owner is not offered the exit entry.
  if (!owner) (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdExitGroup, Text(u"Group_Menu_Exit")));
  return RunMenuCommand(TrackToolMenu(menu, kCmdReceiveMenu, kMenuFlags));
}

HRESULT CGroupChatSession::ShowQuestionMenu() {
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdAsk, u"我要提问"_s));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdQuestionBox, u"打开问题盒子"_s));
  return RunMenuCommand(TrackToolMenu(menu, kCmdQuestionMenu, kMenuFlags));
}

HRESULT CGroupChatSession::RunMenuCommand(UINT command) {
  switch (command) {
    case kCmdReceiveAll:
      return SetReceiveType(kReceiveAll);
    case kCmdReceiveNoTip:
      return SetReceiveType(kReceiveNoTip);
    case kCmdReceiveNone:
      return SetReceiveType(kReceiveNone);
    case kCmdGroupSettings:
      // The service is only tested for presence; the work is done by the window when it handles
      // the message.
      if (FindService<IHomedeckMgr>(Services())) Post(kGroupRightPanelMessage, 0);
      return S_OK;
    case kCmdExitGroup:
      return QuitGroup();
    case kCmdAsk:
      Post(kGroupQuestionMessage, 0);
      return S_OK;
    case kCmdQuestionBox:
      Post(kGroupQuestionMessage, 1);
      return S_OK;
    // Also takes the 0 that stands for a menu closed without a choice.
    default:
      return S_OK;
  }
}

HRESULT CGroupChatSession::SetReceiveType(BYTE type) {
  const ComPtr<IGroup> group = Group();
  return group ? group->SetRecvMsgType(type) : E_FAIL;
}

HRESULT CGroupChatSession::QuitGroup() {
  const auto homedeck = FindService<IHomedeckMgr>(Services());
  // Leaving goes ahead only if the box returns a success code; a missing service counts as a
  // refusal, so nobody leaves a group unasked.
  if (!homedeck || FAILED(homedeck->ShowMessageBox(u"提示"_s, u"您真的要退出该群吗?"_s, 2, HostWindow())))
    return E_FAIL;
  const ComPtr<IGroup> group = Group();
  return group ? group->QuitGroup(nullptr) : E_FAIL;
}

void CGroupChatSession::Post(UINT message, WPARAM wParam) {
  // Posted rather than sent, so the window acts on it after the current handler has returned.
  // Without a window the request is dropped.
  if (GroupWindow()) (void)PostMessage(GroupWindow()->Hwnd(), message, wParam, 0);
}

HRESULT CGroupChatSession::OnNotify(IBaseData* data) {
  if (!data) return E_FAIL;
  // Zero defaults make a notification without a type fall under the ignored ones.
  INT type = 0;
  DWORD member = 0;
  (void)data->GetInt(u"nMsgType", &type);
  (void)data->GetDword(u"dwID", &member);
  if (type != kNotifyShieldMember) return S_OK;
  ToggleShield(member);
  if (GroupWindow()) GroupWindow()->RedrawRightPanel();
  return S_OK;
}

// Flips the state of one member by writing back the group's whole shield list. With 5 and 7 on the
// list, toggling 7 writes 5 alone, and toggling 9 writes 5, 7 and 9.
void CGroupChatSession::ToggleShield(DWORD member) {
  const auto settings = FindService<IHomedeckSetting>(Services());
  if (!settings) return;
  BOOL shielded = FALSE;
  (void)settings->IsShielded(member, Key(), &shielded);
  ComPtr<IBaseArray> list;
  if (FAILED(settings->GetShieldList(Key(), list.Put()))) list.reset();
  ComPtr<IBaseArray> updated;
  if (!BaseData::CreateArray(updated.Put())) return;
  for (const DWORD entry : BaseData::DwordsOf(list.get()))
    if (!shielded || entry != member) (void)updated->AddDword(entry);
  if (!shielded) (void)updated->AddDword(member);
  (void)settings->SetShieldList(Key(), updated.get());
}

HRESULT CGroupChatSession::DoAction(int action, IBaseData* param) {
  IGroupWindow* window = GroupWindow();
  switch (action) {
    case kChatActionQueueReceived:
      return QueueReceivedItem(param);
    case kChatActionNothing:
      // Nothing is done with the parameter beyond checking that there is one.
      return param ? S_OK : E_FAIL;
    case kChatActionShowSent:
      if (window) window->ShowMessage(PackOf(param).get(), OwnNameWithUin());
      return S_OK;
    case kChatActionJoinLesson:
      if (window) window->JoinLesson();
      return S_OK;
    default:
      return S_OK;
  }
}

}  // namespace talkpane
