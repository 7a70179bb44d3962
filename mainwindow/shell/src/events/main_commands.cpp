/*
 * Carries out the main window's commands and reacts to session, question and request events.
 * Commands enter through OnCommand and the message handlers, events through sinks that call back
 * into this object; both look services up through m_core when needed and touch the window only
 * through MainWindowOps. A missing service usually just skips its step. The ways out differ:
 * OnExitDlg saves the position and runs the exit flow before ending the dialog, while OnMenuExit
 * posts a quit.
 */
#include "events/main_commands.h"

#include "dialogs/about_dlg.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/sundrix.h"
#include "interfaces/user_dialogs.h"
#include "login/server_refusal.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace homedeck::events {

namespace {

constexpr LONG kResultSuccess = -2;
constexpr LONG kResultRefused = -4;
constexpr DWORD kServerRefused = 7;

}  // namespace

CMainCommands::CMainCommands(std::unique_ptr<EventCore> core, MainWindowOps& window)
    : m_core(std::move(core)), m_window(window) {
  m_reloginSink = CreateMemberSink<CRequestSink<CMainCommands>>(this);
  m_kickOffSink = CreateMemberSink<CKickOffSink<CMainCommands>>(this);
  m_statusSink = CreateMemberSink<CContactStatusSink<CMainCommands>>(this);
  m_questionSink = CreateMemberSink<CQuestionCountSink<CMainCommands>>(this);
  m_markReadSink = CreateMemberSink<CRequestSink<CMainCommands>>(this);
  m_signInSink = CreateMemberSink<CSignInSink<CMainCommands>>(this);
  // The callbacks are set before the sinks are registered below, so an event cannot arrive at a
  // sink without its target. m_reloginSink and m_markReadSink are not registered at an event
  // point; they are handed over with each request instead.
  m_reloginSink->m_callback1 = &CMainCommands::OnReloginResult;
  m_kickOffSink->m_callback1 = &CMainCommands::OnKickedOff;
  m_kickOffSink->m_callback2 = &CMainCommands::OnNetLost;
  m_statusSink->m_callback1 = &CMainCommands::OnOwnStatusEvent;
  m_questionSink->m_callback1 = &CMainCommands::OnQuestionCounts;
  m_markReadSink->m_callback1 = &CMainCommands::OnMarkReadResult;
  m_signInSink->m_callback1 = &CMainCommands::OnSignedIn;
  (void)m_core->RegisterExtension(uuidof<IIMNetEventSink>(), nullptr, m_kickOffSink.get());
  (void)m_core->RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr, m_statusSink.get());
  (void)m_core->RegisterExtension(uuidof<IStockQuestionEventSink>(), nullptr, m_questionSink.get());
  (void)m_core->RegisterExtension(uuidof<IIMLoginEventSink>(), nullptr, m_signInSink.get());
}

// Unregisters the four event sinks before any sink is released, because their callbacks point into
// this object.
CMainCommands::~CMainCommands() {
  (void)m_core->UnregisterExtension(uuidof<IIMNetEventSink>(), m_kickOffSink.get());
  (void)m_core->UnregisterExtension(uuidof<IContactIMStatusEvt>(), m_statusSink.get());
  (void)m_core->UnregisterExtension(uuidof<IStockQuestionEventSink>(), m_questionSink.get());
  (void)m_core->UnregisterExtension(uuidof<IIMLoginEventSink>(), m_signInSink.get());
  ReleaseCallbackSink(m_reloginSink);
  ReleaseCallbackSink(m_kickOffSink);
  ReleaseCallbackSink(m_statusSink);
  ReleaseCallbackSink(m_questionSink);
  ReleaseCallbackSink(m_markReadSink);
  ReleaseCallbackSink(m_signInSink);
}

BOOL CMainCommands::OnCommand(UINT id) {
  switch (id) {
    case kCmdOnline:
    case kCmdAway:
    case kCmdBusy:
    case kCmdInvisible:
    case kCmdOffline:
      SetStatus(id);
      return TRUE;
    case kCmdSettings:
    case kCmdSettingsMenu:
      if (const auto config = m_core->Service<IUserConfigMgr>()) (void)config->ShowConfigDlg(0);
      return TRUE;
    case kCmdFind:
    case kCmdFindGroups:
      // Page 0 (people) needs both kCmdFind and the contacts tab, index 1; kCmdFind on another tab
      // and kCmdFindGroups open page 1 (groups).
      if (const auto find = m_core->Service<IContactFingerFrameMgr>())
        (void)find->ShowFindDlg(id == kCmdFind && m_window.MainTabIndex() == 1 ? 0 : 1);
      return TRUE;
    // Claimed as handled although nothing is done, so the caller does not see it as an unknown
    // command.
    case kCmdNothing:
      return TRUE;
    case kCmdGroupHall:
      if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowGroupHall();
      return TRUE;
    case kCmdQuestionBox:
      OnQuestionBox();
      return TRUE;
    case kCmdQuestionCentre:
      if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowQuestionDialog(1, 1, 0);
      return TRUE;
    case kCmdCreateGroup:
      m_core->OpenCreateGroupPage();
      return TRUE;
    case kCmdOwnProfile:
      m_window.OpenOwnProfile();
      return TRUE;
    case kCmdMessageManager:
      // The empty key and kind -1 open the manager without selecting a conversation.
      m_window.OpenMessageManager({}, -1);
      return TRUE;
    case kCmdWebSite:
      m_core->OpenUrl(QString::fromUtf16(dialogs::kMakerHomePage));
      return TRUE;
    case kCmdExit:
      OnMenuExit();
      return TRUE;
    default:
      return FALSE;
  }
}

// Maps the command to a status number and asks the centre for it. OnCommand passes just the five
// status commands, so the default branch stands for kCmdOnline with status 1.
void CMainCommands::SetStatus(UINT command) {
  const ComPtr<IIMCenter> center = m_core->Service<IIMCenter>();
  if (!center) return;
  WORD status = 1;
  switch (command) {
    case kCmdAway:
      status = 3;
      break;
    case kCmdBusy:
      status = 2;
      break;
    case kCmdInvisible:
      status = 5;
      break;
    case kCmdOffline:
      status = 0;
      break;
    default:
      // Going online while offline signs in again first.
      if (m_core->ContactStatus(m_core->SelfUin()) == 0) (void)center->Relogin(m_reloginSink.get());
      break;
  }
  // The window shows the new status only once the centre has accepted it; after a failure the old
  // one stays.
  if (SUCCEEDED(center->ChangeStatus(status))) m_window.SetShownStatus(status);
}

// Receives the outcome of the Relogin started in SetStatus. Success puts the login window away, a
// refusal is explained in a box, and other codes pass silently. The text comes from the server's
// refusal code or from the prompt in the result, with a general text as the last resort.
HRESULT CMainCommands::OnReloginResult(LONG code, IBaseData* result) {
  if (code == kResultSuccess) {
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->HideLoginWindow();
    return S_OK;
  }
  if (code != kResultRefused) return S_OK;
  DWORD returnCode = 0;
  QString text;
  if (result) (void)result->GetDword(u"@CallbackResult_dwRetCode", &returnCode);
  // With a null result returnCode stays 0, so this branch is entered only when result is valid and
  // may use it unchecked.
  if (returnCode == kServerRefused) {
    DWORD serverCode = 0;
    (void)result->GetDword(u"ServerRetCode", &serverCode);
    if (const char16_t* key = login::ServerRefusalKey(serverCode)) text = m_core->Text(QString::fromUtf16(key));
  } else if (result) {
    (void)BaseData::GetStr(result, u"@CallbackResult_strFailPrompt", text);
  }
  // A refusal the table does not know still tells the user that signing in failed.
  if (text.isEmpty()) text = m_core->Text(u"LoginFailed"_s);
  ShowBox(text);
  return S_OK;
}

LRESULT CMainCommands::OnMobileSecurity() {
  m_core->OpenUrl(m_core->Text(u"MobileSecurityUrl"_s));
  return 0;
}

LRESULT CMainCommands::OnAddToGroup(WPARAM wParam, LPARAM lParam) {
  // Only wParam 1 carries a group number; other values are ignored.
  if (wParam != 1) return 0;
  const DWORD group = DWORD(lParam);
  // Checked first so that a member gets a message instead of the add-group dialog.
  if (m_core->IsGroupMember(group)) {
    ShowBox(u"你已经是群成员了，无需添加!"_s);
    return 0;
  }
  if (const ComPtr<IMiscApp> misc = m_core->Service<IMiscApp>()) (void)misc->ShowAddGroupDlg(group, BStr(u"").get());
  return 0;
}

void CMainCommands::OnRestore() {
  if (const ComPtr<IHomedeckMgr> main = m_core->Service<IHomedeckMgr>())
    (void)main->ShowOrCloseWindow(0, 0, homedeck::kWindowActionShow);
}

HRESULT CMainCommands::OnKickedOff(BSTR) {
  ShowBox(u"您的帐号已经从别处登录！"_s);
  return S_OK;
}

// Shows a notice instead of a modal box, so the user can still reach the status menu; OnSignedIn
// takes it away again.
HRESULT CMainCommands::OnNetLost(LONG*) {
  m_window.ShowOfflineNotice(u"与服务器的连接已断开，您已离线。"_s);
  return S_OK;
}

HRESULT CMainCommands::OnSignedIn(LONG, LONG) {
  m_window.HideOfflineNotice();
  return S_OK;
}

HRESULT CMainCommands::OnOwnStatusEvent(LONG, DWORD, IBaseData*) {
  (void)m_core->SelfUin();
  return S_OK;
}

// Turns the two counts into the question box: 2 answers and 3 questions give the big box with "
// 5" and a tip listing both counts. With nothing new, or while the question centre is open, the
// small box is shown.
HRESULT CMainCommands::OnQuestionCounts(DWORD answers, IBaseArray*, DWORD questions, IBaseArray*) {
  const QString tip = u"新的回答："_s + QString::number(answers) + u"\n新的问题："_s + QString::number(questions);
  const ComPtr<IHomedeckMgr> manager = m_core->Service<IHomedeckMgr>();
  const bool centreOpen = manager && manager->IsQuestionCentreOpen() != 0;
  // Widened to 64 bits before adding, since two DWORD counts can exceed 32 bits: 4294967295 + 1
  // would otherwise wrap to 0 and hide the box.
  const quint64 total = quint64(answers) + questions;
  if (total > 0 && !centreOpen)
    m_window.SetQuestionBox(true, u"   "_s + QString::number(total), tip);
  else
    m_window.SetQuestionBox(false, {}, u"问题盒子"_s);
  return S_OK;
}

// Resets the box at once without waiting for the read mark to succeed. The answer to that request
// comes to OnMarkReadResult, which speaks up only on failure.
void CMainCommands::OnQuestionBox() {
  m_window.SetQuestionBox(false, {}, u"问题盒子"_s);
  if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowQuestionDialog(1, 1, 0);
  if (const auto questions = m_core->Service<IStockQuestionMgr>())
    (void)questions->UserMarkQuestionReadFlag(m_markReadSink.get());
}

HRESULT CMainCommands::OnMarkReadResult(LONG code, IBaseData*) {
  if (code != kResultSuccess) ShowBox(u"成员发送已读标志失败!"_s);
  return S_OK;
}

void CMainCommands::ShowBox(const QString& text, CWnd* parent) {
  if (const auto manager = m_core->Service<IHomedeckMgr>())
    (void)manager->ShowMessageBox(u"提示"_s, text, kBoxOk, parent);
}

// Follows the stored choice when GetNoExit succeeds. Without the settings service, or when the
// read fails, the user is asked; cancelling that dialog changes nothing.
void CMainCommands::OnBnClickedButtonClose() {
  const ComPtr<IHomedeckSetting> settings = m_core->Service<IHomedeckSetting>();
  BOOL noExit = TRUE;
  if (settings && SUCCEEDED(settings->GetNoExit(&noExit))) {
    if (noExit)
      m_window.Hide();
    else if (ConfirmExit())
      OnExitDlg();
    return;
  }

  int choice = 0;
  bool remember = false;
  if (m_window.RunCloseChoice(&choice, &remember) != IDOK) return;
  if (choice == 1) {
    m_window.Hide();
    noExit = TRUE;
  } else if (choice == 2) {
    // A quit taken back at the chat-window question is not remembered either.
    if (!ConfirmExit()) return;
    noExit = FALSE;
  }
  // Stored before OnExitDlg, which runs the exit flow and ends the dialog.
  if (remember && settings) (void)settings->SetNoExit(noExit);
  if (choice == 2) OnExitDlg();
}

// Without a session service, a readable count or an open session there is nothing to ask about, so
// the exit goes on. With sessions open, it goes on only if the manager exists and its box returns
// a success code; a missing manager therefore stops the exit.
bool CMainCommands::ConfirmExit() {
  const ComPtr<IChatSessionMgr> sessions = m_core->Service<IChatSessionMgr>();
  int open = 0;
  if (!sessions || FAILED(sessions->GetSessionCount(&open)) || open == 0) return true;
  const ComPtr<IHomedeckMgr> manager = m_core->Service<IHomedeckMgr>();
  return manager && SUCCEEDED(manager->ShowMessageBox(u"提示"_s, u"您还有会话窗口未关闭，确认要退出Zorvik吗？"_s,
                                                      kBoxYesNo, m_window.Window()));
}

void CMainCommands::OnExitDlg() {
  m_window.RedrawNow();
  // While docked the window may be hidden or partly off the screen, so its rectangle is not saved
  // and the earlier position stays in the settings.
  if (m_window.DockState() == 0) {
    if (const auto settings = m_core->Service<IHomedeckSetting>()) {
      const CRect place = m_window.PlacementRect();
      (void)settings->SetWindowPos(BStr(u"").get(), place.left, place.top, place.right, place.bottom);
    }
  }
  if (const ComPtr<IExitFlow> exit = m_core->Service<IExitFlow>()) {
    m_window.LogPerf(u"exit by CHomedeckDlg::OnExitDlg()...\t"_s);
    (void)exit->Exit();
  }
  // The panel and the dialog go last, after the position has been read from the window and the
  // exit flow has been called.
  m_window.DestroyStockPanel();
  m_window.EndDialog();
}

void CMainCommands::OnMenuExit() {
  if (const ComPtr<IExitFlow> exit = m_core->Service<IExitFlow>()) {
    DWORD invalid = 0;
    if (SUCCEEDED(exit->IsHomedeckInvalid(&invalid)) && invalid) {
      m_window.PostQuit();
      m_window.LogPerf(u"IsHomedeckInvalid() ! PostQuitMessage by CHomedeckDlg::OnMenuExit()!"_s);
    }
  }
  // An embedded window does not quit on this command unless the exit flow reported the invalid
  // state above.
  if (!m_window.Embedded()) m_window.PostQuit();
}

// OnMenuExit posts a quit without calling Exit, so the exit flow is also called here, when the
// window is destroyed.
void CMainCommands::OnNcDestroy() {
  if (const ComPtr<IExitFlow> exit = m_core->Service<IExitFlow>()) {
    m_window.LogPerf(u"exit by CHomedeckDlg::OnNcDestroy()...\t"_s);
    (void)exit->Exit();
  }
}

}  // namespace homedeck::events
