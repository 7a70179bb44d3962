// The main-window manager service of Homedeck: every module that needs the main window, the
// login dialog, one of the main window's dialogs or a message box reaches it through this
// interface. The operation order is binding for every caller.
#pragma once

#include "port/com.h"

class CWnd;
class QString;
struct IBaseArray;
struct IBaseData;

namespace homedeck {

// The class that serves IHomedeckMgr.
inline constexpr CLSID CLSID_CHomedeckMgr = "{F6F54DCA-04E4-4C14-8C08-4483CF60BF4E}"_guid;
// The application identity Homedeck registers under.
inline constexpr GUID kHomedeckAppId = "{21D4B252-1B81-4739-9523-E2D4C3B99CB8}"_guid;

// Results of Startup beyond S_OK.
inline constexpr HRESULT kStartupNoAccountService = -1;
inline constexpr HRESULT kStartupNoOptions = -2;

// Actions of ShowOrCloseWindow.
inline constexpr WORD kWindowActionShow = 1;
inline constexpr WORD kWindowActionClose = 2;

// Kinds of ShowMessageBox and InputBox.
inline constexpr UINT kBoxOk = 1;
inline constexpr UINT kBoxYesNo = 2;
inline constexpr UINT kBoxOkCancel = 3;

}  // namespace homedeck

struct ZV_INTERFACE IHomedeckMgr : IUnknown {
  static constexpr IID iid = "{EBDB486C-075E-461F-857F-B641EFDB8F6C}"_guid;

  // 3: nothing (the post-login flow passes 1, the exit flow 0).
  virtual HRESULT Reserved0(LONG flag) = 0;
  // 4: hides every skinned dialog of the process.
  virtual HRESULT HideAllWindows() = 0;
  // 5
  virtual HRESULT MaximizeMainWindow() = 0;
  // 6: moves the main window's right edge out by `pixels`, keeping it on the screen.
  virtual HRESULT WidenMainWindow(LONG pixels) = 0;
  // 7: creates the hidden main window and the login dialog, writes the login dialog's handle
  // to *login and shows it. -1 without the login-account service, -2 without its options.
  [[nodiscard]] virtual HRESULT Startup(HWND* login, LONG unused) = 0;
  // 8: replaces the login dialog by the main window after a successful login.
  virtual HRESULT EnterMainWindow() = 0;
  // 9
  virtual HRESULT SetStatusLine(const QString& text) = 0;
  // 10: signs out (reason 8) and goes back to the login dialog; E_FAIL when that fails.
  [[nodiscard]] virtual HRESULT LogoutToLogin() = 0;
  // 11
  virtual HRESULT HideProgressPanel() = 0;
  // 12: one contact-information dialog per Uin; a second call raises the open one.
  virtual HRESULT ShowContactInfo(DWORD uin, LONG mode) = 0;
  // 13: called by the contact-information dialog when it closes.
  virtual HRESULT ForgetContactInfo(DWORD uin) = 0;
  // 14: action 1 shows (Uin 0: the login dialog or, once signed in, the main window),
  // action 2 closes as a system close would.
  virtual HRESULT ShowOrCloseWindow(DWORD uin, WORD status, WORD action) = 0;
  // 15
  virtual HRESULT ApplyTopMost(LONG flag) = 0;
  // 16
  virtual HRESULT ApplyAutoHide(LONG flag) = 0;
  // 17
  virtual HRESULT HideLoginWindow() = 0;
  // 18
  virtual HRESULT ShowOwnProfile() = 0;
  // 19
  virtual HRESULT ForgetOwnProfile() = 0;
  // 20: opens the message manager; a non-empty key with a kind other than -1 selects an entry.
  virtual HRESULT ShowMessageManager(const QString& key, LONG kind) = 0;
  // 21
  virtual HRESULT ForgetMessageManager() = 0;
  // 22: a new message-record dialog; its window handle goes to *out. `kind` is the chat-session
  // kind that finds the conversation's chat window on a double-click; a nonzero `link` shows the
  // link to the message manager. The last two values are not used.
  virtual HRESULT OpenMessageRecord(HWND parent, DWORD peer, const QString& key, HWND* out, DWORD kind, DWORD link,
                                    DWORD, DWORD) = 0;
  // 23
  virtual HRESULT ShowRemark(DWORD uin) = 0;
  // 24: runs the contact picker modally for a group or discussion number.
  virtual HRESULT PickForGroup(LONG number, CWnd* parent) = 0;
  // 25
  virtual HRESULT Reserved1(LONG) = 0;
  // 26: runs the contact picker modally, pre-selecting records with "dwUin" and "dwGroupID".
  virtual HRESULT PickForDiscussion(IBaseArray* preset, LONG number, CWnd* parent) = 0;
  // 27
  virtual HRESULT Reserved2(LONG) = 0;
  // 28: one group-management dialog per group, opened on `page`; the request record is
  // (owner, name, introduction, option).
  virtual HRESULT ShowGroupOption(LONG page, DWORD group, DWORD owner, const QString& name, const QString& introduction,
                                  DWORD option) = 0;
  // 29: called by the group-management dialog when it closes.
  virtual HRESULT ForgetGroupOption(DWORD group) = 0;
  // 30
  virtual HRESULT FocusStockSearch() = 0;
  // 31: code 3 repaints the contact list; other codes do nothing.
  virtual HRESULT RepaintContactList(LONG code) = 0;
  // 32
  virtual HRESULT Reserved3() = 0;
  // 33
  virtual HRESULT PickContactsModal(IBaseArray* preset) = 0;
  // 34: the skinned modal message box. Kind 1 OK only, 2 yes/no, 3 OK and Cancel; S_OK for
  // OK or yes, else E_FAIL.
  virtual HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) = 0;
  // 35
  virtual HRESULT ShowOwnStockDialog(LONG mode) = 0;
  // 36: the message box with a text field; on OK or yes the typed text goes to *result and
  // the answer is S_OK, else E_FAIL.
  virtual HRESULT InputBox(const QString& caption, const QString& text, QString* result, LONG kind) = 0;
  // 37: a modeless top-most pop-up that deletes itself when closed.
  virtual HRESULT PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) = 0;
  // 38
  virtual HRESULT ExpandDefaultFolders() = 0;
  // 39
  virtual HRESULT RefreshOwnInfo() = 0;
  // 40: the header control's mouse-over (entering 1) and mouse-leave.
  virtual HRESULT HoverOwnCard(LONG entering, LONG hideNow) = 0;
  // 41
  virtual HRESULT ShowRegister() = 0;
  // 42: called by the registration page with a newly created account.
  virtual HRESULT SelectLoginAccount(LPCWSTR account) = 0;
  // 43: S_OK for a pointer, S_FALSE when it clears the stored one. Never dereferenced.
  virtual HRESULT SetActiveClassroom(void* classroom) = 0;
  // 44
  virtual void* GetActiveClassroom() = 0;
  // 45: kind 0 the ask-a-question dialog (replacing the previous one), kind 1 the question
  // centre (created once).
  virtual HRESULT ShowQuestionDialog(LONG kind, BYTE value, DWORD_PTR owner) = 0;
  // 46
  virtual HRESULT CloseQuestionDialog(LONG kind) = 0;
  // 47: 1 when the question centre exists, else 0.
  virtual LONG IsQuestionCentreOpen() = 0;
  // 48
  virtual HRESULT AddQuestionRecord(IBaseData* question) = 0;
  // 49: the lecture-start notice of `key`, run modally; 0 when the user accepted it, else 1
  // (also for a key of 0, no data, or a notice that was already open).
  virtual HRESULT ShowLectureNotice(DWORD key, IBaseData* data, CWnd* parent) = 0;
  // 50: closes and forgets the notice of `key`.
  virtual HRESULT CloseLectureNotice(DWORD key) = 0;
  // 51: replaces the group hall window by a new one.
  virtual HRESULT ShowGroupHall() = 0;

 protected:
  ~IHomedeckMgr() = default;
};
