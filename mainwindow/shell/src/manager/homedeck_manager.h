// CHomedeckMgr: the component behind IHomedeckMgr. It owns the client's two top-level
// windows (the login dialog and the main window, under a hidden owner window) and opens the
// main window's dialogs and message boxes for every other module. Main thread only.
#pragma once

#include <map>
#include <memory>

#include <QStringList>

#include "interfaces/homedeck.h"
#include "interfaces/platform_core.h"
#include "manager/shell_hosts.h"
#include "port/visibility.h"

class CDialog;
class QWindow;

namespace homedeck {

class ZV_TEST_API CHomedeckMgr
    : public ComObject<CHomedeckMgr, SingleThreadCount, IHomedeckMgr, IdleIMObject, IProvideClassInfo> {
 public:
  // The served component: production parts and the process command line.
  CHomedeckMgr();
  CHomedeckMgr(ShellParts parts, QStringList arguments);

  // IUnknown: IDispatch answers with the IIMObject table.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // IHomedeckMgr
  HRESULT Reserved0(LONG flag) override;
  HRESULT HideAllWindows() override;
  HRESULT MaximizeMainWindow() override;
  HRESULT WidenMainWindow(LONG pixels) override;
  HRESULT Startup(HWND* login, LONG unused) override;
  HRESULT EnterMainWindow() override;
  HRESULT SetStatusLine(const QString& text) override;
  HRESULT LogoutToLogin() override;
  HRESULT HideProgressPanel() override;
  HRESULT ShowContactInfo(DWORD uin, LONG mode) override;
  HRESULT ForgetContactInfo(DWORD uin) override;
  HRESULT ShowOrCloseWindow(DWORD uin, WORD status, WORD action) override;
  HRESULT ApplyTopMost(LONG flag) override;
  HRESULT ApplyAutoHide(LONG flag) override;
  HRESULT HideLoginWindow() override;
  HRESULT ShowOwnProfile() override;
  HRESULT ForgetOwnProfile() override;
  HRESULT ShowMessageManager(const QString& key, LONG kind) override;
  HRESULT ForgetMessageManager() override;
  HRESULT OpenMessageRecord(HWND parent, DWORD peer, const QString& key, HWND* out, DWORD kind, DWORD link, DWORD,
                            DWORD) override;
  HRESULT ShowRemark(DWORD uin) override;
  HRESULT PickForGroup(LONG number, CWnd* parent) override;
  HRESULT Reserved1(LONG) override;
  HRESULT PickForDiscussion(IBaseArray* preset, LONG number, CWnd* parent) override;
  HRESULT Reserved2(LONG) override;
  HRESULT ShowGroupOption(LONG page, DWORD group, DWORD owner, const QString& name, const QString& introduction,
                          DWORD option) override;
  HRESULT ForgetGroupOption(DWORD group) override;
  HRESULT FocusStockSearch() override;
  HRESULT RepaintContactList(LONG code) override;
  HRESULT Reserved3() override;
  HRESULT PickContactsModal(IBaseArray* preset) override;
  HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override;
  HRESULT ShowOwnStockDialog(LONG mode) override;
  HRESULT InputBox(const QString& caption, const QString& text, QString* result, LONG kind) override;
  HRESULT PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) override;
  HRESULT ExpandDefaultFolders() override;
  HRESULT RefreshOwnInfo() override;
  HRESULT HoverOwnCard(LONG entering, LONG hideNow) override;
  HRESULT ShowRegister() override;
  HRESULT SelectLoginAccount(LPCWSTR account) override;
  HRESULT SetActiveClassroom(void* classroom) override;
  void* GetActiveClassroom() override;
  HRESULT ShowQuestionDialog(LONG kind, BYTE value, DWORD_PTR owner) override;
  HRESULT CloseQuestionDialog(LONG kind) override;
  LONG IsQuestionCentreOpen() override;
  HRESULT AddQuestionRecord(IBaseData* question) override;
  HRESULT ShowLectureNotice(DWORD key, IBaseData* data, CWnd* parent) override;
  HRESULT CloseLectureNotice(DWORD key) override;
  HRESULT ShowGroupHall() override;

  // Timers of the main window that the manager starts and stops.
  static constexpr UINT_PTR kDockTimer = 902;
  static constexpr UINT kDockPeriodMs = 200;
  static constexpr UINT_PTR kHideCardTimer = 1010;
  static constexpr UINT_PTR kShowCardTimer = 1011;
  static constexpr UINT kCardDelayMs = 300;

 protected:
  ~CHomedeckMgr() override;

 private:
  CWnd* MainWindow() const { return m_mainWindow->Window(); }
  CWnd* LoginWindow() const { return m_login->Window(); }
  // The main window, made hidden at the first call after Startup (once: a window closed at
  // exit stays closed); null when it cannot be made or is gone.
  CWnd* EnsureMainWindow();
  // Makes the hidden owner window of the login dialog and the main window once.
  CWnd* OwnerWindow();
  // Puts the main window into the native window of "/handle" at (0, 0).
  void EmbedMainWindow(quintptr nativeParent);
  [[nodiscard]] HRESULT ReadAutoLogin(bool* autoLogin);
  // "btGroupMemberFlg" of the group's record; 0 when it cannot be read.
  BYTE GroupMemberFlag(DWORD group) const;
  // The service looked up now, or null.
  template <typename I>
  ComPtr<I> Service() const {
    ComPtr<I> result;
    if (!m_services || FAILED(m_services->Get(uuidof<I>(), result.PutVoid()))) return {};
    return result;
  }

  // Members in the order they are made; destroyed in reverse, so the windows go before the
  // owner window that parents them.
  std::unique_ptr<ManagerServices> m_services;
  QStringList m_arguments;
  std::unique_ptr<CDialog> m_owner;
  std::unique_ptr<QWindow> m_nativeParent;
  std::unique_ptr<MainWindowHost> m_mainWindow;
  bool m_started = false;
  bool m_mainWindowMade = false;
  std::unique_ptr<LoginDialogHost> m_login;
  std::unique_ptr<ShellDialogs> m_dialogs;
  // Dialogs that delete themselves and call the forget operations when they close.
  std::map<DWORD, CWnd*> m_contactInfo;
  std::map<DWORD, GroupOptionDialog*> m_groupOptions;
  void* m_activeClassroom = nullptr;
  std::unique_ptr<CWnd> m_questionDialog;
  std::unique_ptr<QuestionCentre> m_questionCentre;
  std::unique_ptr<CWnd> m_groupHall;
  // Set by EnterMainWindow, cleared when the user signs out again.
  bool m_mainWindowShown = false;
  std::map<DWORD, std::unique_ptr<LectureNotice>> m_lectureNotices;
};

}  // namespace homedeck
