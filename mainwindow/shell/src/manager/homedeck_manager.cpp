// CHomedeckMgr: start-up, the hand-over between the login dialog and the main window, and
// the main window's own operations and the dialogs it opens for the other modules.
#include "manager/homedeck_manager.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "interfaces/sundrix.h"
#include "manager/dialog_templates.h"
#include "manager/window_front.h"
#include "manager/window_rules.h"
#include "port/answer_as.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace homedeck {

// The application object has to exist by now: without it Qt gives an empty argument list, and
// HandleArgument would find no native parent.
CHomedeckMgr::CHomedeckMgr() : CHomedeckMgr(NewShellParts(), QCoreApplication::arguments()) {}

CHomedeckMgr::CHomedeckMgr(ShellParts parts, QStringList arguments)
    : m_services(std::move(parts.services)),
      m_arguments(std::move(arguments)),
      m_mainWindow(std::move(parts.mainWindow)),
      m_login(std::move(parts.login)),
      m_dialogs(std::move(parts.dialogs)) {}

// The order matters. The dialogs go before m_dialogs, which made them, and the owner window goes
// last because the login dialog and the main window may have been created with it as parent.
// m_groupOptions and m_contactInfo hold plain pointers, so clearing them deletes no dialog.
CHomedeckMgr::~CHomedeckMgr() {
  m_lectureNotices.clear();
  m_groupHall.reset();
  m_questionCentre.reset();
  m_questionDialog.reset();
  m_groupOptions.clear();
  m_contactInfo.clear();
  m_dialogs.reset();
  m_login.reset();
  // The main window's destruction runs the exit flow (sign-out, settings saved, quit); a
  // session that ended before the main window was ever needed runs it here instead.
  if (m_started && !m_mainWindowMade)
    if (const auto exit = Service<IExitFlow>()) (void)exit->Exit();
  // An embedded main window leaves the native parent before that parent's stand-in goes.
  if (m_nativeParent)
    if (CWnd* window = MainWindow(); window && window->Widget() && window->Widget()->windowHandle())
      window->Widget()->windowHandle()->setParent(nullptr);
  m_mainWindow.reset();
  m_nativeParent.reset();
  m_owner.reset();
}

HRESULT CHomedeckMgr::QueryInterface(REFIID riid, void** object) {
  // IDispatch is answered through the IIMObject base, so each query for it gives the same pointer.
  if (riid == uuidof<IDispatch>()) return AnswerAs(static_cast<IDispatch*>(static_cast<IIMObject*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CHomedeckMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// Makes the hidden owner on first use and again when its window is gone. After a failed Create the
// object has no handle, so the next call tries once more; until then callers get null.
CWnd* CHomedeckMgr::OwnerWindow() {
  if (m_owner && m_owner->GetSafeHwnd()) return m_owner.get();
  m_owner = std::make_unique<CDialog>();
  if (!m_owner->Create(templates::kOwner, nullptr)) return nullptr;
  if (HICON icon = LoadIconFromFile(PathUtil::GetSkinDir() + u"MAIN/g_icon.ico"_s)) {
    // The window keeps its own copy of the picture, big and small alike.
    m_owner->Widget()->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(icon))));
    (void)DestroyIcon(icon);
  }
  return m_owner.get();
}

void CHomedeckMgr::EmbedMainWindow(quintptr nativeParent) {
  CWnd* window = MainWindow();
  if (!window || !window->Widget()) return;
  // Wraps a window handle that Qt did not create. The wrapper has to outlive the embedding, so it
  // is kept in m_nativeParent until the destructor has taken the main window out of it.
  m_nativeParent.reset(QWindow::fromWinId(WId(nativeParent)));
  if (!m_nativeParent) return;
  window->Widget()->winId();  // makes the window's platform window
  if (QWindow* own = window->Widget()->windowHandle()) own->setParent(m_nativeParent.get());
  (void)window->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Writes *autoLogin only when it answers S_OK. A missing service and missing options have their
// own codes, which Startup hands on, while an unreadable setting just counts as off.
HRESULT CHomedeckMgr::ReadAutoLogin(bool* autoLogin) {
  const auto accounts = Service<ILoginAccountMgr>();
  if (!accounts) return kStartupNoAccountService;
  ComPtr<IBaseData> options;
  if (FAILED(accounts->GetConfig(options.Put())) || !options) return kStartupNoOptions;
  BOOL on = FALSE;
  if (FAILED(options->GetBool(u"boolAutoLogin", &on))) on = FALSE;
  *autoLogin = on != FALSE;
  return S_OK;
}

// Makes the main window at most once, hidden, and not before Startup. Earlier or later calls
// answer with whatever window there is, which may be null.
CWnd* CHomedeckMgr::EnsureMainWindow() {
  if (m_mainWindowMade || !m_started) return MainWindow();
  // Set before Create, so a call that comes in during creation, or after a failed one, does not
  // start a second. It also tells the destructor to leave the exit flow to the main window.
  m_mainWindowMade = true;
  // Zero means that no native parent was given; the window then gets the hidden owner as its
  // parent. With a handle it is created without an owner and moved into that parent afterwards.
  const quintptr nativeParent = HandleArgument(m_arguments);
  if (!m_mainWindow->Create(nativeParent ? nullptr : OwnerWindow()) || !MainWindow()) return nullptr;
  if (nativeParent) EmbedMainWindow(nativeParent);
  (void)MainWindow()->ShowWindow(SW_HIDE);
  return MainWindow();
}

// The main window is made when first needed (the sign-in, or a caller asking for it), so the
// login dialog shows without waiting for it.
HRESULT CHomedeckMgr::Startup(HWND* login, LONG) {
  // Comes first because EnsureMainWindow makes nothing until it is set, and the destructor runs
  // the exit flow only for a started session.
  m_started = true;
  const bool loginMade = m_login->Create(HandleArgument(m_arguments) ? nullptr : OwnerWindow());
  // The handle is filled in before the options are read, so the caller has it even when Startup
  // then returns an error. In that case the login dialog has been made but not shown here.
  if (login) *login = loginMade && LoginWindow() ? LoginWindow()->GetSafeHwnd() : nullptr;

  bool autoLogin = false;
  if (const HRESULT hr = ReadAutoLogin(&autoLogin); hr != S_OK) return hr;
  if (CWnd* window = LoginWindow()) (void)window->ShowWindow(SW_SHOW);
  // An account that signs in by itself starts from a hidden login dialog.
  if (CWnd* window = LoginWindow(); window && autoLogin) (void)window->ShowWindow(SW_HIDE);
  return S_OK;
}

HRESULT CHomedeckMgr::EnterMainWindow() {
  if (CWnd* window = LoginWindow()) (void)window->ShowWindow(SW_HIDE);
  m_login->LeaveSigningIn();
  m_mainWindowShown = true;
  // The window comes back hidden, gets its signed-in layout and is shown only then, so the layout
  // change is not seen.
  CWnd* window = EnsureMainWindow();
  m_mainWindow->EnterSignedInLayout();
  if (window) {
    (void)window->ShowWindow(SW_SHOW);
    BringToForeground(window);
  }
  return S_OK;
}

HRESULT CHomedeckMgr::LogoutToLogin() {
  const auto center = Service<IIMCenter>();
  // Without the centre, or when it refuses, nothing has been changed yet: the windows and
  // m_mainWindowShown stay as they were.
  if (!center || FAILED(center->Logout(ImLogoutReason::kProgramQuit))) return E_FAIL;
  if (CWnd* window = LoginWindow()) (void)window->ShowWindow(SW_SHOW);
  if (MainWindow()) m_mainWindow->ReturnToSignedOutLayout();
  // Until the next sign-in, "open" in the tray shows the login dialog again.
  m_mainWindowShown = false;
  return S_OK;
}

// Only whether `uin` is zero counts here, not its value. Zero means the login dialog or, for
// showing, the window of the current state; any other value means the main window, which is made
// if needed. Unknown actions do nothing and still answer S_OK.
HRESULT CHomedeckMgr::ShowOrCloseWindow(DWORD uin, WORD, WORD action) {
  if (action == kWindowActionShow) {
    if (uin == 0) {
      if (!LoginWindow()) return S_OK;
      // After EnterMainWindow this picks the main window, after LogoutToLogin the login dialog
      // again. It uses MainWindow(), so this path never creates one.
      CWnd* shown = m_mainWindowShown ? MainWindow() : LoginWindow();
      if (shown) {
        // A window minimised for want of a tray comes back as it was.
        (void)shown->ShowWindow(shown->IsIconic() ? SW_RESTORE : SW_SHOW);
        BringToForeground(shown);
      }
    } else if (CWnd* window = EnsureMainWindow()) {
      (void)window->ShowWindow(SW_SHOW);
      BringToForeground(window);
      (void)window->SetFocus();
      m_mainWindow->FitDockedToScreen();
    }
  } else if (action == kWindowActionClose) {
    // Unlike showing, closing with zero goes to the login dialog even while the main window is the
    // one in use.
    if (uin == 0) {
      if (CWnd* window = LoginWindow()) (void)window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (CWnd* window = EnsureMainWindow()) {
      // Closing the main window runs the exit flow, made for that if it is not there yet.
      (void)window->ShowWindow(SW_HIDE);
      (void)window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }
  return S_OK;
}

HRESULT CHomedeckMgr::Reserved0(LONG) { return S_OK; }
HRESULT CHomedeckMgr::Reserved1(LONG) { return S_OK; }
HRESULT CHomedeckMgr::Reserved2(LONG) { return S_OK; }
HRESULT CHomedeckMgr::Reserved3() { return S_OK; }

// Reaches only the skinned dialogs that m_dialogs knows; the login dialog and the main window are
// not addressed here.
HRESULT CHomedeckMgr::HideAllWindows() {
  m_dialogs->HideAllSkinnedDialogs();
  return S_OK;
}

HRESULT CHomedeckMgr::MaximizeMainWindow() {
  // Creates the main window if needed, whereas WidenMainWindow leaves a missing one alone.
  if (CWnd* window = EnsureMainWindow()) (void)window->ShowWindow(SW_SHOWMAXIMIZED);
  return S_OK;
}

HRESULT CHomedeckMgr::WidenMainWindow(LONG pixels) {
  CWnd* window = MainWindow();
  if (!window) return S_OK;
  RECT rect{};
  window->GetWindowRect(&rect);
  // Left, top and right come from the widened rectangle, the height from the old one. If the
  // result runs from 100 to 900, the window becomes 800 wide and keeps its height.
  const RECT widened = WidenedWindowRect(rect, pixels, GetSystemMetrics(SM_CXSCREEN));
  window->MoveWindow(widened.left, widened.top, widened.right - widened.left, rect.bottom - rect.top);
  return S_OK;
}

HRESULT CHomedeckMgr::SetStatusLine(const QString& text) {
  // Before the main window exists the request is dropped, not stored, and the answer is still
  // S_OK. The other operations guarded by MainWindow() work the same way.
  if (MainWindow()) m_mainWindow->SetStatusLine(text);
  return S_OK;
}

HRESULT CHomedeckMgr::HideProgressPanel() {
  if (MainWindow()) m_mainWindow->HideProgressPanel();
  return S_OK;
}

HRESULT CHomedeckMgr::ApplyTopMost(LONG flag) {
  if (MainWindow()) m_mainWindow->SetTopMost(flag != 0);
  return S_OK;
}

// While the timer runs, the main window gets a tick every kDockPeriodMs. Turning the option off
// fits a docked window to the screen first and then stops the ticks.
HRESULT CHomedeckMgr::ApplyAutoHide(LONG flag) {
  CWnd* window = MainWindow();
  if (!window) return S_OK;
  if (flag != 0) {
    (void)window->SetTimer(kDockTimer, kDockPeriodMs);
  } else {
    m_mainWindow->FitDockedToScreen();
    (void)window->KillTimer(kDockTimer);
  }
  return S_OK;
}

HRESULT CHomedeckMgr::HideLoginWindow() {
  if (CWnd* window = LoginWindow()) (void)window->ShowWindow(SW_HIDE);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowOwnProfile() {
  if (MainWindow()) m_mainWindow->ShowOwnProfile();
  return S_OK;
}

HRESULT CHomedeckMgr::ForgetOwnProfile() {
  // No window check here: m_mainWindow is the object behind the window and is there before the
  // window is made.
  m_mainWindow->ForgetOwnProfile();
  return S_OK;
}

HRESULT CHomedeckMgr::ShowMessageManager(const QString& key, LONG kind) {
  m_mainWindow->ShowMessageManager(key, kind);
  return S_OK;
}

HRESULT CHomedeckMgr::ForgetMessageManager() {
  m_mainWindow->ForgetMessageManager();
  return S_OK;
}

HRESULT CHomedeckMgr::FocusStockSearch() {
  if (MainWindow()) m_mainWindow->FocusStockSearch();
  return S_OK;
}

HRESULT CHomedeckMgr::RepaintContactList(LONG code) {
  // Only code 3 leads to a repaint; any other value is accepted and ignored.
  if (code == 3 && MainWindow()) m_mainWindow->RepaintContactList();
  return S_OK;
}

HRESULT CHomedeckMgr::ShowOwnStockDialog(LONG mode) {
  if (MainWindow()) m_mainWindow->ShowOwnStockDialog(mode);
  return S_OK;
}

HRESULT CHomedeckMgr::ExpandDefaultFolders() {
  if (MainWindow()) m_mainWindow->ExpandDefaultFolders();
  return S_OK;
}

HRESULT CHomedeckMgr::RefreshOwnInfo() {
  if (MainWindow()) m_mainWindow->RefreshOwnInfo();
  return S_OK;
}

// Showing and hiding the card use one timer each, and starting either stops the other. A pointer
// that enters and leaves again within kCardDelayMs therefore cancels the showing before it
// happens, and one that returns in time cancels the hiding. A non-zero `hideNow` skips the delay.
HRESULT CHomedeckMgr::HoverOwnCard(LONG entering, LONG hideNow) {
  CWnd* window = MainWindow();
  if (!window) return S_OK;
  if (entering != 0) {
    (void)window->SetTimer(kShowCardTimer, kCardDelayMs);
    (void)window->KillTimer(kHideCardTimer);
    return S_OK;
  }
  (void)window->KillTimer(kShowCardTimer);
  if (hideNow != 0)
    m_mainWindow->HideOwnCard();
  else
    (void)window->SetTimer(kHideCardTimer, kCardDelayMs);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowRegister() {
  (void)SetCursor(LoadCursor(nullptr, IDC_HAND));
  m_login->ShowRegister();
  return S_OK;
}

HRESULT CHomedeckMgr::SelectLoginAccount(LPCWSTR account) {
  // Null means that there is no account to select. The text is read up to its closing zero and
  // copied into a QString.
  if (account) m_login->SelectAccount(QString::fromUtf16(account));
  return S_OK;
}

// CHomedeckMgr: the dialogs and message boxes it opens for the other modules, one per key
// where a key is given.
namespace {

// Any other result, such as "no", "cancel" or a closed box, counts as not confirmed.
bool Confirmed(INT_PTR result) { return result == IDOK || result == IDYES; }

void ShowInFront(CWnd* window) {
  if (!window) return;
  (void)window->ShowWindow(SW_SHOW);
  BringToForeground(window);
  BringToTop(window);
}

}  // namespace

// Each lookup needs the object found by the one before, so the chain stops at the first failure.
// Every failure gives 0, which a caller cannot tell from a stored 0.
BYTE CHomedeckMgr::GroupMemberFlag(DWORD group) const {
  const auto groups = Service<IGroupMgr>();
  ComPtr<IGroup> object;
  ComPtr<IBaseData> info;
  BYTE flag = 0;
  if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object || FAILED(object->GetInfo(info.Put())) ||
      !info || FAILED(info->GetByte(u"btGroupMemberFlg", &flag)))
    return 0;
  return flag;
}

HRESULT CHomedeckMgr::ShowContactInfo(DWORD uin, LONG mode) {
  // One dialog per contact: a second request brings the open one back and ignores the new `mode`.
  if (const auto open = m_contactInfo.find(uin); open != m_contactInfo.end()) {
    Restore(open->second);
    BringToForeground(open->second);
    return S_OK;
  }
  CWnd* dialog = m_dialogs->NewContactInfo(uin, mode);
  if (!dialog) return S_OK;
  ShowInFront(dialog);
  // The map does not own the dialog. ForgetContactInfo has to be called before the dialog is
  // deleted, or the next request for this contact would use a dead pointer.
  m_contactInfo[uin] = dialog;
  return S_OK;
}

HRESULT CHomedeckMgr::ForgetContactInfo(DWORD uin) {
  // Drops the entry only, without closing the dialog; an unknown contact is no error.
  m_contactInfo.erase(uin);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowGroupOption(LONG page, DWORD group, DWORD owner, const QString& name,
                                      const QString& introduction, DWORD option) {
  // For a group whose dialog is already open only the page is used; owner, name, introduction and
  // option are ignored.
  if (const auto open = m_groupOptions.find(group); open != m_groupOptions.end()) {
    open->second->SelectPage(page);
    Restore(open->second->Window());
    BringToTop(open->second->Window());
    return S_OK;
  }
  GroupOptionDialog* dialog = m_dialogs->NewGroupOption(group);
  if (!dialog) return S_OK;
  const BYTE memberFlag = GroupMemberFlag(group);
  // Entered before the dialog is filled, so a request for the same group that arrives meanwhile
  // finds this dialog and does not make a second.
  m_groupOptions[group] = dialog;
  // Flag 1 lets the dialog open with the page alone. Any other value, including the 0 of a failed
  // lookup, makes it work from the data in the request.
  if (memberFlag == 1)
    dialog->OpenOnPage(page);
  else
    dialog->InitFromRequest(page, group, owner, name, introduction, option);
  if (CWnd* window = dialog->Window()) {
    (void)window->ShowWindow(SW_SHOW);
    (void)window->SetFocus();
  }
  return S_OK;
}

HRESULT CHomedeckMgr::ForgetGroupOption(DWORD group) {
  m_groupOptions.erase(group);
  return S_OK;
}

HRESULT CHomedeckMgr::OpenMessageRecord(HWND parent, DWORD peer, const QString& key, HWND* out, DWORD kind, DWORD link,
                                        DWORD, DWORD) {
  const HWND record = m_dialogs->OpenMessageRecord(parent, peer, key, LONG(kind), link ? TRUE : FALSE);
  // Written on failure too, so the caller then finds null there along with E_FAIL.
  if (out) *out = record;
  return record ? S_OK : E_FAIL;
}

HRESULT CHomedeckMgr::ShowRemark(DWORD uin) {
  m_dialogs->ShowRemark(uin);
  return S_OK;
}

// The first argument of RunPicker tells the three pickers apart: 1 here, 2 for a discussion, 0 for
// plain contacts. How the run ended is dropped, so S_OK does not mean that anything was picked.
HRESULT CHomedeckMgr::PickForGroup(LONG number, CWnd* parent) {
  const ComPtr<CHomedeckMgr> alive(this);  // the modal run may outlast the caller's reference
  (void)m_dialogs->RunPicker(1, number, nullptr, parent);
  return S_OK;
}

HRESULT CHomedeckMgr::PickForDiscussion(IBaseArray* preset, LONG number, CWnd* parent) {
  const ComPtr<CHomedeckMgr> alive(this);
  (void)m_dialogs->RunPicker(2, number, preset, parent);
  return S_OK;
}

HRESULT CHomedeckMgr::PickContactsModal(IBaseArray* preset) {
  const ComPtr<CHomedeckMgr> alive(this);
  (void)m_dialogs->RunPicker(0, 0, preset, nullptr);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) {
  const ComPtr<CHomedeckMgr> alive(this);
  // E_FAIL is also the normal answer for "no" or "cancel", so callers should not take it for a
  // breakdown.
  return Confirmed(m_dialogs->RunMessageBox(caption, text, kind, parent)) ? S_OK : E_FAIL;
}

HRESULT CHomedeckMgr::InputBox(const QString& caption, const QString& text, QString* result, LONG kind) {
  const ComPtr<CHomedeckMgr> alive(this);
  QString typed;
  // When the box is not confirmed, `*result` keeps its old value; the typed text is held in a
  // local until then.
  if (!Confirmed(m_dialogs->RunInputBox(caption, text, kind, &typed))) return E_FAIL;
  if (result) *result = typed;
  return S_OK;
}

HRESULT CHomedeckMgr::PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) {
  m_dialogs->PopupNotice(caption, text, third, kind);
  return S_OK;
}

HRESULT CHomedeckMgr::SetActiveClassroom(void* classroom) {
  // Kept as a bare pointer without ownership. The one who sets it must pass null before the object
  // goes, which clears it and answers S_FALSE.
  m_activeClassroom = classroom;
  return classroom ? S_OK : S_FALSE;
}

void* CHomedeckMgr::GetActiveClassroom() { return m_activeClassroom; }

HRESULT CHomedeckMgr::ShowQuestionDialog(LONG kind, BYTE value, DWORD_PTR owner) {
  CWnd* window = nullptr;
  if (kind == 0) {
    // The old dialog is destroyed before the new one is made; assignment alone would have both
    // alive for a moment.
    m_questionDialog.reset();
    m_questionDialog = m_dialogs->NewQuestionDialog(owner);
    window = m_questionDialog.get();
    if (window) (void)window->ShowWindow(SW_SHOW);
  } else if (kind == 1) {
    // The centre is kept between calls, so `value` and `owner` matter only for the call that makes
    // it.
    if (!m_questionCentre) {
      m_questionCentre = m_dialogs->NewQuestionCentre(value, owner);
      if (m_questionCentre && (window = m_questionCentre->Window())) (void)window->ShowWindow(SW_SHOW);
    } else if ((window = m_questionCentre->Window())) {
      (void)window->ShowWindow(SW_SHOWNOACTIVATE);
    }
  } else {
    return S_OK;
  }
  BringToForeground(window);
  BringToTop(window);
  return S_OK;
}

HRESULT CHomedeckMgr::CloseQuestionDialog(LONG kind) {
  if (kind == 0)
    m_questionDialog.reset();
  else if (kind == 1)
    m_questionCentre.reset();
  return S_OK;
}

// Tells whether the centre object exists, not whether its window is visible;
// CloseQuestionDialog(1) ends it.
LONG CHomedeckMgr::IsQuestionCentreOpen() { return m_questionCentre ? 1 : 0; }

HRESULT CHomedeckMgr::AddQuestionRecord(IBaseData* question) {
  // Without an open centre the question is dropped, not saved for later.
  if (m_questionCentre && m_questionCentre->Window()) m_questionCentre->AddQuestion(question);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowLectureNotice(DWORD key, IBaseData* data, CWnd* parent) {
  if (key == 0 || !data) return S_FALSE;
  // A notice already running under this key gets the new data in place. This call returns S_FALSE
  // at once, and the user's answer goes to the call that started the modal run.
  if (const auto open = m_lectureNotices.find(key); open != m_lectureNotices.end()) {
    open->second->SetData(data, true);
    Restore(open->second->Window());
    BringToForeground(open->second->Window());
    return S_FALSE;
  }
  const ComPtr<CHomedeckMgr> alive(this);
  std::unique_ptr<LectureNotice> made = m_dialogs->NewLectureNotice(parent);
  if (!made) return S_FALSE;
  LectureNotice* notice = made.get();
  notice->SetData(data, false);
  // Entered before the modal run, so that calls arriving during it can update or close the notice
  // by its key. `made` is empty afterwards, hence the plain pointer.
  m_lectureNotices[key] = std::move(made);
  // The answer is taken before the close below, which may delete the notice; `notice` must not be
  // used after that.
  const HRESULT answer = Confirmed(notice->RunModal()) ? S_OK : S_FALSE;
  (void)static_cast<IHomedeckMgr*>(this)->CloseLectureNotice(key);
  return answer;
}

// Works in two steps. Closing key 7 while its window is open only cancels the modal run and keeps
// the entry, because ShowLectureNotice is still using the object. When the run has ended it calls
// here again, and with the window gone the notice is cleaned up and erased.
HRESULT CHomedeckMgr::CloseLectureNotice(DWORD key) {
  const auto open = m_lectureNotices.find(key);
  // An unknown key is no error, so closing twice does no harm.
  if (open == m_lectureNotices.end()) return S_OK;
  LectureNotice* notice = open->second.get();
  if (notice->Window()) {
    // Ends the modal run of ShowLectureNotice, which then calls this operation again.
    notice->Cancel();
    return S_OK;
  }
  notice->CleanUp();
  m_lectureNotices.erase(open);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowGroupHall() {
  // Each call starts afresh: the previous hall is destroyed before its successor is made. If none
  // can be made, the user is told in a message box, and its answer becomes the result.
  m_groupHall.reset();
  CWnd* main = MainWindow();
  m_groupHall = m_dialogs->NewGroupHall(main ? main->GetSafeHwnd() : nullptr);
  if (!m_groupHall)
    return ShowMessageBox(QStringLiteral("提示"), QStringLiteral("群分类页面暂时无法打开"), kBoxOk, main);
  ShowInFront(m_groupHall.get());
  return S_OK;
}

}  // namespace homedeck
