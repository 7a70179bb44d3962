// What the main-window manager needs of the windows it drives: the login dialog, the main
// window and the dialogs of the other areas it opens for callers. The manager holds one
// ShellParts; production parts come from NewShellParts(), tests hand in their own.
// Window objects the hosts hand out stay owned by the host unless a function says otherwise.
#pragma once

#include <memory>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

class CWnd;
struct IBaseArray;
struct IBaseData;

namespace homedeck {

// The login dialog.
class LoginDialogHost {
 public:
  virtual ~LoginDialogHost() = default;
  // Creates the dialog's window (template 4657) with `parent` (null: no parent). False
  // when the window cannot be made.
  [[nodiscard]] virtual bool Create(CWnd* parent) = 0;
  // The dialog's window object while its window exists, else null.
  virtual CWnd* Window() = 0;
  // Leaves the signing-in state after the hand-over to the main window.
  virtual void LeaveSigningIn() = 0;
  // Selects (or shows) the account and starts the focus sequence.
  virtual void SelectAccount(const QString& account) = 0;
  // Creates the register dialog (template 6010, no parent), keeps it, shows it in front.
  virtual void ShowRegister() = 0;
};

// The main window.
class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  // Creates the window (template 6012) with `parent` (null: top-level). False on failure.
  [[nodiscard]] virtual bool Create(CWnd* parent) = 0;
  // The window object while its window exists, else null.
  virtual CWnd* Window() = 0;
  virtual void EnterSignedInLayout() = 0;
  virtual void ReturnToSignedOutLayout() = 0;
  virtual void SetStatusLine(const QString& text) = 0;
  // Closes the progress panel's animation and hides the panel.
  virtual void HideProgressPanel() = 0;
  // Re-fits a window docked at a screen edge to the screen width.
  virtual void FitDockedToScreen() = 0;
  // Stores the top-most flag and applies it (the window keeps its rectangle).
  virtual void SetTopMost(bool on) = 0;
  // Hides the own card at once.
  virtual void HideOwnCard() = 0;
  // The own-profile dialog: created once, restored afterwards / deleted and forgotten.
  virtual void ShowOwnProfile() = 0;
  virtual void ForgetOwnProfile() = 0;
  // The message manager: created once (template 6183, desktop parent), restored afterwards;
  // a non-empty key with a kind other than -1 selects the entry; shown in front.
  virtual void ShowMessageManager(const QString& key, LONG kind) = 0;
  virtual void ForgetMessageManager() = 0;
  // Opens the stock panel when closed and gives its search box the focus.
  virtual void FocusStockSearch() = 0;
  // Invalidates the buddy panel's contact list.
  virtual void RepaintContactList() = 0;
  // The add-own-stock dialog in the mode.
  virtual void ShowOwnStockDialog(LONG mode) = 0;
  // The buddy panel's default folder expansion.
  virtual void ExpandDefaultFolders() = 0;
  // Reloads the signed-in user's head, name and long nickname.
  virtual void RefreshOwnInfo() = 0;
};

// A group-management dialog, one per group.
class GroupOptionDialog {
 public:
  virtual ~GroupOptionDialog() = default;
  virtual CWnd* Window() = 0;
  // Selects the page in the page list and shows it.
  virtual void SelectPage(LONG page) = 0;
  // Opens the dialog on the page (the user is a member of the group).
  virtual void OpenOnPage(LONG page) = 0;
  // Fills the dialog from a request record (the user is not a member).
  virtual void InitFromRequest(LONG page, DWORD group, DWORD owner, const QString& name, const QString& introduction,
                               DWORD option) = 0;
};

// A lecture-start notice, one per key.
class LectureNotice {
 public:
  virtual ~LectureNotice() = default;
  // The notice's window object while its window exists, else null.
  virtual CWnd* Window() = 0;
  // Hands the notice its data; `update` is set when the notice is already open.
  virtual void SetData(IBaseData* data, bool update) = 0;
  // Runs the notice modally; the dialog's result (IDOK, IDYES, IDCANCEL, ...).
  virtual INT_PTR RunModal() = 0;
  // Ends the modal run as a cancel does.
  virtual void Cancel() = 0;
  // The notice's own clean-up before it is destroyed.
  virtual void CleanUp() = 0;
};

// The question centre.
class QuestionCentre {
 public:
  virtual ~QuestionCentre() = default;
  virtual CWnd* Window() = 0;
  virtual void AddQuestion(IBaseData* question) = 0;
};

// The dialogs of other areas that the manager opens. "Desktop parent" means no parent.
class ShellDialogs {
 public:
  virtual ~ShellDialogs() = default;
  // A contact-information dialog (template 6026, desktop parent), not shown yet; it deletes
  // itself when it closes and then calls ForgetContactInfo. Null on failure.
  virtual CWnd* NewContactInfo(DWORD uin, LONG mode) = 0;
  // A group-management dialog of the group (template 6192, desktop parent), not shown yet;
  // it deletes itself when it closes and then calls ForgetGroupOption. Null on failure.
  virtual GroupOptionDialog* NewGroupOption(DWORD group) = 0;
  // Runs the contact picker modally: mode 0 new discussion, 1 for a group or discussion
  // number, 2 inviting to a discussion; `preset` members are pre-selected.
  virtual INT_PTR RunPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent) = 0;
  // A new message-record dialog (template 6181) with the parent, shown and initialised with
  // the key, the peer and the chat-session kind, with the manager link when `link` is set; its
  // handle, null on failure. Not kept: it goes with its window.
  virtual HWND OpenMessageRecord(HWND parent, DWORD peer, const QString& key, LONG kind, BOOL link) = 0;
  // The single remark dialog (modal flag 0): created once (template 6184, desktop parent),
  // shown in front with the Uin.
  virtual void ShowRemark(DWORD uin) = 0;
  // The skinned message box, modal; kind 1 OK, 2 yes/no, 3 OK and Cancel. The dialog result.
  virtual INT_PTR RunMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) = 0;
  // The message box in input mode; the typed text goes to *typed.
  virtual INT_PTR RunInputBox(const QString& caption, const QString& text, LONG kind, QString* typed) = 0;
  // A modeless top-most pop-up (template 6096, no parent) that deletes itself when closed.
  virtual void PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) = 0;
  // The ask-a-question dialog (template 661, desktop parent), created, not shown.
  virtual std::unique_ptr<CWnd> NewQuestionDialog(DWORD_PTR owner) = 0;
  // The question centre (template 662, desktop parent), created, not shown.
  virtual std::unique_ptr<QuestionCentre> NewQuestionCentre(BYTE value, DWORD_PTR owner) = 0;
  // The group hall window (template 6240, desktop parent) knowing the main window, not shown.
  virtual std::unique_ptr<CWnd> NewGroupHall(HWND mainWindow) = 0;
  // A lecture-start notice with the parent (null: the desktop); its window is made by
  // RunModal.
  virtual std::unique_ptr<LectureNotice> NewLectureNotice(CWnd* parent) = 0;
  // Hides every skinned dialog of the process.
  virtual void HideAllSkinnedDialogs() = 0;
};

// Service look-up; production asks the platform core at every use.
class ManagerServices {
 public:
  virtual ~ManagerServices() = default;
  // The service with one reference for the caller, or a failure.
  virtual HRESULT Get(REFIID riid, void** service) = 0;
};

struct ShellParts {
  std::unique_ptr<LoginDialogHost> login;
  std::unique_ptr<MainWindowHost> mainWindow;
  std::unique_ptr<ShellDialogs> dialogs;
  std::unique_ptr<ManagerServices> services;
};

// The parts the served component uses.
ShellParts NewShellParts(ServiceSource services = PlatformService);

}  // namespace homedeck
