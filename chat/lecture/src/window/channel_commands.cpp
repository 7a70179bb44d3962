// The group window's commands.
#include "window/channel_commands.h"

#include <algorithm>

#include "gift/gift_services.h"
#include "interfaces/chat_session.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock_question.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "port/ui/nested_loop.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "teachbar/teach_bar_wnd.h"
#include "teachbar/teach_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "window/channel_dlg_parts.h"
#include "window/header_text.h"
#include "window/input_tools.h"
#include "window/lesson_room.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr UINT kQuickRecvType = 1004;
constexpr UINT kQuickRecord = 1005;
constexpr UINT kMenuAccept = 2002;
constexpr UINT kMenuAcceptQuietly = 2003;
constexpr UINT kMenuRefuse = 2004;
constexpr UINT kMenuShowHistory = 2010;
constexpr UINT kMenuMsgRecord = 2011;
constexpr UINT kGroupToolBarId = 59412;
constexpr UINT kAskForMicrophone = 1126;
// Too large for 16 bits: its low word is 120008 - 65536 = 54472, the value of kMenuJoinLecture. It
// therefore has to be compared before the command is cut to its low word.
constexpr UINT kJoinOrLeaveClass = 120008;
constexpr UINT kMenuJoinLecture = 54472;
constexpr UINT kMenuQuestions = 54473;
constexpr UINT kMenuStartStopLecture = 54474;
constexpr UINT kMenuRecharge = 54476;
constexpr BYTE kQuestionFlag = 1;
constexpr SIZE kGiftDialogSize{494, 349};

// Receive types of a group's messages.
constexpr BYTE kRecvAccept = 0;
constexpr BYTE kRecvRefuse = 3;
constexpr BYTE kRecvQuietly = 4;

// One row ties a stored type to its menu command and text. The table builds the menu and also
// turns a chosen command back into a type, so a new type needs just one row for both.
struct RecvTypeItem {
  BYTE type;
  UINT command;
  const char16_t* textKey;
};
constexpr RecvTypeItem kRecvTypeItems[] = {
    {kRecvAccept, kMenuAccept, u"Group_Menu_MsgAccept"},
    {kRecvQuietly, kMenuAcceptQuietly, u"Group_Menu_MsgNotTip"},
    {kRecvRefuse, kMenuRefuse, u"Group_Menu_MsgNot"},
};

// Session menu commands relayed to the session as control commands.
struct Relay {
  UINT command;
  DWORD controlId;
};
// Several commands may lead to one control id. Where the id is 120000 or more, one of its commands
// is the id's low word: 120003 - 65536 = 54467. That is how a tool bar button and a menu item meet
// in the same row.
constexpr Relay kRelays[] = {
    {54464, 120000}, {33299, 120000}, {33297, 33297},  {33298, 33297},  {54465, 120001}, {33287, 120001},
    {54467, 120003}, {54468, 120004}, {54470, 120006}, {54471, 120007}, {54477, 120013},
};
// These count as handled but do nothing, which keeps them from the shared commands and the switch.
constexpr UINT kSilentCommands[] = {33282, 33283, 33293, 54475};

// Gives an empty pointer both when the group manager is missing and when the lookup fails, so
// callers need a single test.
ComPtr<IGroup> FindGroup(const ServiceSource& services, DWORD key) {
  const auto groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> group;
  if (!groups || FAILED(groups->GetGroup(key, group.Put()))) return {};
  return group;
}

// Whether the own user owns or administers the group; false without the group.
bool OwnUserRanks(const ServiceSource& services, DWORD key) {
  const ComPtr<IGroup> group = FindGroup(services, key);
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (!group || FAILED(group->GetMemberRole(ContactUtil::GetSelfUin(services), &admin, &owner))) return false;
  return admin || owner;
}

// Falls back to accepting when the group or its data cannot be read, so callers cannot tell that
// case from a stored accept.
BYTE StoredRecvType(const ServiceSource& services, DWORD key) {
  const ComPtr<IGroup> group = FindGroup(services, key);
  ComPtr<IBaseData> info;
  BYTE type = kRecvAccept;
  if (group && SUCCEEDED(group->GetInfo(info.Put())) && info) (void)info->GetByte(u"cReceiveMsgType", &type);
  return type;
}

// Below a quick-bar button, in screen coordinates.
POINT BelowButton(CInputQuickBar* bar, UINT button) {
  // Stays all zero without a live bar, which puts the menu at the screen's top-left corner.
  RECT rect{};
  if (bar && bar->m_hWnd) {
    (void)bar->GetButtonRect(bar->CommandToIndex(int(button)), &rect);
    bar->ClientToScreen(&rect);
  }
  return {rect.left, rect.bottom};
}

}  // namespace

namespace talkpane {

ChannelCommands::ChannelCommands(CChannelDlg& window, CChannelDlg::Parts& parts) : m_window(window), m_parts(parts) {}

// True means the command is used up. Commands that need their full 32 bits are tested first; the
// rest go by low word through the relays, the silent commands, the shared commands and finally the
// switch, and the first match wins.
bool ChannelCommands::OnWindowCommand(DWORD command) {
  CChannelDlg::Parts& p = m_parts;
  // The teaching tool bar's join-or-leave command shares its low word with the join menu item.
  if (command == kJoinOrLeaveClass) {
    if (p.lessonRoom && p.lessonRoom->IsOwnUserInLesson()) {
      // After this the active classroom is cleared only if it is this window, so another window
      // that holds that place keeps it.
      p.lessonRoom->JoinOrQuitLesson(0);
      if (const auto homedeck = FindService<IHomedeckMgr>(m_window.Services());
          homedeck && homedeck->GetActiveClassroom() == &m_window)
        (void)homedeck->SetActiveClassroom(nullptr);
    } else {
      m_window.JoinLecture();
    }
    return true;
  }
  // The edit's notification code sits in the high word, so the whole value is compared; by low
  // word alone, its other notifications would match too.
  if (command == DWORD(MAKEWPARAM(kChannelTopicEditId, EN_KILLFOCUS)) || command == kChannelTopicLabelId) {
    SendHeaderMouse(m_window.Services(), m_parts.key, m_parts.kind,
                    command == kChannelTopicLabelId ? kHeaderMousePressTopic : kHeaderMouseElsewhere);
    return true;
  }
  // The group tool bar's buttons (120000 and up) arrive as the low words of their ids, which
  // are the session menu's commands of the same action.
  const UINT id = LOWORD(command);
  // The comma drops SendControl's result: a relayed command counts as handled even when the
  // session does not take it.
  for (const Relay& relay : kRelays)
    if (relay.command == id) return SendControl(relay.controlId, false), true;
  if (std::ranges::find(kSilentCommands, id) != std::end(kSilentCommands)) return true;
  // Tried before the switch, so an id that the shared commands take never reaches the cases below.
  if (RunSharedCommand(m_window.Services(), id, p.key)) return true;
  switch (id) {
    case kMenuJoinLecture:
      m_window.JoinLecture();
      return true;
    case kMenuStartStopLecture:
      m_window.StartStopLecture();
      return true;
    case kMenuQuestions:
      OnQuestions();
      return true;
    case kAskForMicrophone:
      // Without a lesson room the command is still used up, with nothing sent.
      if (p.lessonRoom) p.lessonRoom->SendQuestion(kQuestionFlag);
      return true;
    case kQuickRecvType:
      OnRecvTypeClicked();
      return true;
    case kMenuAccept:
    case kMenuAcceptQuietly:
    case kMenuRefuse:
      for (const RecvTypeItem& item : kRecvTypeItems)
        if (item.command == id) (void)SetRecvMsgType(item.type);
      return true;
    case kQuickRecord:
    case kChannelHistoryId:
    case kMenuShowHistory:
    case kMenuMsgRecord:
      ShowMessageRecord();
      ReleaseQuickBarButton(p.quickBar.get(), kQuickRecord);
      return true;
    case kChannelGiftId:
      OpenGiftDialog();
      return true;
    case kMenuRecharge: {
      // The recharge page of the gift dialog's link.
      const auto gifts = gift::CoreGiftServices(m_window.Services());
      gifts->Open(gifts->PageAddress(gift::GiftPageKind::kRecharge));
      return true;
    }
    default:
      return false;
  }
}

// Packs the control id into a data object and sends it to the session as a tool button event.
// False means that the object could not be made or that the session's answer was a failure.
bool ChannelCommands::SendControl(DWORD controlId, bool dropDown) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return false;
  (void)data->SetDword(kChatControlIdKey, controlId);
  // A plain click leaves the key out instead of storing FALSE.
  if (dropDown) (void)data->SetBool(kChatDropDownKey, TRUE);
  return SUCCEEDED(m_window.SendSessionCommand(kChatEventToolButton, data.get()));
}

// True says that the bar is one of the two known here, not that a menu was opened: for the group
// tool bar the result of sending is ignored.
bool ChannelCommands::OnToolBarDropDown(UINT barId, UINT button) {
  if (barId == kInputQuickBarId) {
    OnQuickBarDropDown(button);
    return true;
  }
  if (barId != kGroupToolBarId) return false;
  // Owners and administrators get no drop-down menus from the group tool bar.
  if (!OwnUserRanks(m_window.Services(), m_parts.key)) (void)SendControl(button, true);
  return true;
}

void ChannelCommands::OnQuickBarDropDown(UINT button) {
  CChannelDlg::Parts& p = m_parts;
  switch (button) {
    case kQuickFont:
    case kQuickPicture:
    case kQuickCapture:
      // Returns at once, past the button release that follows the switch.
      m_window.UseQuickBarTool(button);
      return;
    case kQuickRecvType:
      OnRecvTypeMenu();
      break;
    case kQuickRecord: {
      CMenuXP menu;
      (void)menu.CreatePopupMenu();
      (void)menu.AppendODMenu(MF_STRING,
                              new CMenuXPText(kMenuShowHistory, DOR::LoadStringW(u"Quickbar_ShowHistroy"_s)));
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMenuMsgRecord, DOR::LoadStringW(u"Quickbar_MsgRecord"_s)));
      const POINT at = BelowButton(p.quickBar.get(), kQuickRecord);
      // TPM_RETURNCMD makes the call return the chosen command instead of posting it to the
      // window, so the choice has to be acted on here. It is 0 when the menu is closed without a
      // choice.
      const auto chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, &m_window);
      // The window can go away while the menu is open. Its parts, reached through p, must not be
      // touched after that, so the button release is skipped as well.
      if (chosen.OwnerGone()) return;
      // Both items open the same message record, so any choice will do.
      if (*chosen) ShowMessageRecord();
      break;
    }
    default:
      return;
  }
  ReleaseQuickBarButton(p.quickBar.get(), button);
}

// --- Receive type -----------------------------------------------------------------------------

void ChannelCommands::OnRecvTypeClicked() {
  // A click switches between refusing and not refusing. The quiet setting does not survive two
  // clicks: 4 becomes 3, and 3 becomes 0. An unknown type is left as it is, though the button is
  // still released.
  switch (StoredRecvType(m_window.Services(), m_parts.key)) {
    case kRecvAccept:
    case kRecvQuietly:
      (void)SetRecvMsgType(kRecvRefuse);
      break;
    case kRecvRefuse:
      (void)SetRecvMsgType(kRecvAccept);
      break;
    default:
      break;
  }
  ReleaseQuickBarButton(m_parts.quickBar.get(), kQuickRecvType);
}

void ChannelCommands::OnRecvTypeMenu() {
  // When the type cannot be read, the accept item gets the check mark, since that is the fallback
  // of StoredRecvType.
  const BYTE current = StoredRecvType(m_window.Services(), m_parts.key);
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  for (const RecvTypeItem& item : kRecvTypeItems)
    (void)menu.AppendODMenu(MF_STRING | (item.type == current ? MF_CHECKED : 0U),
                            new CMenuXPText(item.command, DOR::LoadStringW(QString::fromUtf16(item.textKey))));
  const POINT at = BelowButton(m_parts.quickBar.get(), kQuickRecvType);
  const UINT chosen = *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, &m_window);
  // A menu closed without a choice gives 0, which matches no row, so the type stays as it was.
  for (const RecvTypeItem& item : kRecvTypeItems)
    if (item.command == chosen) (void)SetRecvMsgType(item.type);
}

// Stores the type and brings the quick bar's button in line with it. Failure is reported only when
// the group is not found; the result of storing is ignored, and the button changes either way.
HRESULT ChannelCommands::SetRecvMsgType(BYTE type) {
  CChannelDlg::Parts& p = m_parts;
  const ComPtr<IGroup> group = FindGroup(m_window.Services(), p.key);
  if (!group) return E_FAIL;
  (void)group->SetRecvMsgType(type);
  // The type has been passed on by now, so a missing bar is no failure.
  if (!p.quickBar || !p.quickBar->m_hWnd) return S_OK;
  const QString tip = type == kRecvAccept   ? DOR::LoadStringW(u"Group_Menu_MsgAccept"_s)
                      : type == kRecvRefuse ? DOR::LoadStringW(u"Group_Menu_MsgNot"_s)
                                            : DOR::LoadStringW(u"Group_Menu_MsgNotTip"_s);
  p.quickBar->SetButtonTipById(kQuickRecvType, tip);
  // The state is on for accepting alone; refusing and quiet receiving both turn it off, as in
  // UpdateRecvMsgTypeButton.
  p.quickBar->SetForbidState(type == kRecvAccept);
  p.quickBar->Invalidate();
  return S_OK;
}

// Brings the button in line with the stored type without changing that type. Unlike StoredRecvType
// it has no fallback: if the type cannot be read, the button keeps the state it had, and an
// unknown type leaves the state alone too.
void ChannelCommands::UpdateRecvMsgTypeButton() {
  CChannelDlg::Parts& p = m_parts;
  const ComPtr<IGroup> group = FindGroup(m_window.Services(), p.key);
  ComPtr<IBaseData> info;
  BYTE type = 0;
  if (!group || FAILED(group->GetInfo(info.Put())) || !info || FAILED(info->GetByte(u"cReceiveMsgType", &type))) return;
  if (!p.quickBar || !p.quickBar->m_hWnd) return;
  if (type == kRecvAccept)
    p.quickBar->SetForbidState(TRUE);
  else if (type == kRecvRefuse || type == kRecvQuietly)
    p.quickBar->SetForbidState(FALSE);
  p.quickBar->Invalidate();
}

// --- Message record, questions, gifts ---------------------------------------------------------

void ChannelCommands::ShowMessageRecord() {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_window.Services()))
    (void)homedeck->ShowMessageManager(u"群列表"_s, LONG(m_parts.key));
}

void ChannelCommands::OnQuestions() {
  const auto homedeck = FindService<IHomedeckMgr>(m_window.Services());
  if (!homedeck) return;
  // Owners and administrators answer questions in the question centre; members ask.
  const LONG kind = OwnUserRanks(m_window.Services(), m_parts.key) ? 1 : 0;
  (void)homedeck->ShowQuestionDialog(kind, 0, DWORD_PTR(m_parts.key));
}

// The centre is opened without a group, so 0 goes in place of the key, and all stock questions are
// then updated. For a single group its key is passed and no update follows.
void ChannelCommands::OpenQuestion(bool centre) {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_window.Services()))
    (void)homedeck->ShowQuestionDialog(centre ? 1 : 0, 0, centre ? 0 : m_parts.key);
  if (!centre) return;
  if (const auto questions = FindService<IStockQuestionMgr>(m_window.Services()))
    (void)questions->UpdateAllStockQuestion(nullptr);
}

// The session posts the page as a number, not a text: the dialog opens with no text of its
// own. The window stays disabled for a moment, so the same click cannot open it twice.
void ChannelCommands::OpenGroupManage(WPARAM page) {
  // Every page number other than this one opens page 0.
  constexpr LONG kMembersPage = 1;
  constexpr UINT kReenableDelayMs = 500;
  if (const auto homedeck = FindService<IHomedeckMgr>(m_window.Services()))
    (void)homedeck->ShowGroupOption(page == WPARAM(kMembersPage) ? kMembersPage : 0, m_parts.key, 0, {}, {}, 0);
  // Happens even when the service is missing and no dialog was asked for. The window takes no
  // input until the handler of kReenableTimer enables it again, so the timer must be set along
  // with this.
  m_window.EnableWindow(FALSE);
  (void)m_window.SetTimer(kReenableTimer, kReenableDelayMs);
}

void ChannelCommands::OpenGiftDialog() {
  CChannelDlg::Parts& p = m_parts;
  // The previous dialog goes first, so at most one exists, and if creating the new one fails none
  // is left.
  p.giftDialog.reset();
  POINT pointer{};
  (void)GetCursorPos(&pointer);
  // Centred above the pointer; below it when there is no room above; kept on the screen.
  CRect rect(CPoint(std::max<LONG>(0, pointer.x - kGiftDialogSize.cx / 2),
                    pointer.y - kGiftDialogSize.cy > 0 ? pointer.y - kGiftDialogSize.cy : pointer.y),
             CSize(kGiftDialogSize.cx, kGiftDialogSize.cy));
  // With the pointer at 1000, 600 the dialog's left is 1000 - 247 = 753 and its top 600 - 349 =
  // 251. With the pointer at height 300 there is no room above, so the top is 300 itself. On a
  // screen 1024 wide the right edge of 1247 is then moved back by 223, which puts the left at 530.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (rect.right > screenWidth) rect.OffsetRect(screenWidth - rect.right, 0);
  if (rect.bottom > screenHeight) rect.OffsetRect(0, screenHeight - rect.bottom);
  auto dialog = std::make_unique<CGiftDlg>();
  // Filled in before the window is created, so that the values are already there during creation.
  dialog->m_group = p.key;
  dialog->m_room = 0;
  dialog->m_notifyWindow = m_window.m_hWnd;
  // On failure the local pointer frees the dialog, and the parts never see a half-made one.
  if (!dialog->CreateGiftDialog()) return;
  dialog->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
  dialog->ShowWindow(SW_SHOW);
  // The two flags make the call ignore the zeros for place and size; it only lifts the dialog
  // above ordinary windows.
  dialog->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // From here the window's parts own the dialog, until the next opening resets it.
  p.giftDialog = std::move(dialog);
}

}  // namespace talkpane
