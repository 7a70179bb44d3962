// Stand-ins for the windows and services the main-window manager drives: each records what
// the manager asked of it, windows are hidden recording windows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QStringList>

#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "interfaces/platform_core.h"
#include "manager/homedeck_manager.h"
#include "manager/shell_hosts.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_im_center.h"
#include "testing/stubs/fake_login_accounts.h"
#include "testing/ui/recording_window.h"

namespace manager_test {

using namespace Qt::StringLiterals;
using testing_ui::RecordingWindow;

// The caller owns the window. The fakes keep it in a unique_ptr and show the manager a plain CWnd
// pointer.
inline std::unique_ptr<RecordingWindow> NewWindow() {
  return std::make_unique<RecordingWindow>(std::set<UINT>{WM_SYSCOMMAND, WM_TIMER});
}

// Counts how many of its windows were deleted.
struct DeleteCounter {
  int deleted = 0;
};

// For windows the manager takes ownership of: once handed over, their deletion is the one thing a
// test can still check without touching a dead pointer.
class CountedWindow final : public RecordingWindow {
 public:
  explicit CountedWindow(DeleteCounter& counter) : RecordingWindow({}), m_counter(counter) {}
  ~CountedWindow() override { ++m_counter.deleted; }

 private:
  // The destructor writes through this reference, so the counter, a member of FakeDialogs, has to
  // outlive the window.
  DeleteCounter& m_counter;
};

struct FakeLogin final : homedeck::LoginDialogHost {
  bool Create(CWnd* parent) override {
    parents.push_back(parent);
    // A second Create deletes the earlier window, so pointers to that one go stale; parents keeps
    // one entry per Create.
    window = NewWindow();
    return true;
  }
  // Null before Create, and also when the object is still there but its handle is gone, so a
  // destroyed window looks the same as none.
  CWnd* Window() override { return window && window->GetSafeHwnd() ? window.get() : nullptr; }
  void LeaveSigningIn() override { calls << u"LeaveSigningIn"_s; }
  void SelectAccount(const QString& account) override { calls << u"SelectAccount "_s + account; }
  void ShowRegister() override { calls << u"ShowRegister"_s; }

  std::unique_ptr<RecordingWindow> window;
  std::vector<CWnd*> parents;
  QStringList calls;
};

// The layout and display requests go into one list as short texts, so a test can compare their
// order across methods and not just their number.
struct FakeMain final : homedeck::MainWindowHost {
  bool Create(CWnd* parent) override {
    parents.push_back(parent);
    window = NewWindow();
    return true;
  }
  CWnd* Window() override { return window && window->GetSafeHwnd() ? window.get() : nullptr; }
  void EnterSignedInLayout() override { calls << u"SignedIn"_s; }
  void ReturnToSignedOutLayout() override { calls << u"SignedOut"_s; }
  void SetStatusLine(const QString& text) override { calls << u"Status "_s + text; }
  void HideProgressPanel() override { calls << u"HideProgress"_s; }
  void FitDockedToScreen() override { calls << u"FitDocked"_s; }
  void SetTopMost(bool on) override { calls << (on ? u"TopMost on"_s : u"TopMost off"_s); }
  void HideOwnCard() override { calls << u"HideCard"_s; }
  void ShowOwnProfile() override { calls << u"ShowProfile"_s; }
  void ForgetOwnProfile() override { calls << u"ForgetProfile"_s; }
  void ShowMessageManager(const QString& key, LONG kind) override {
    // The arg() taking several strings fills both markers in one pass, so a "%2" inside key stays
    // as it is. It accepts only strings, hence the conversion of kind.
    calls << u"MessageManager %1 %2"_s.arg(key, QString::number(kind));
  }
  void ForgetMessageManager() override { calls << u"ForgetMessageManager"_s; }
  void FocusStockSearch() override { calls << u"FocusStock"_s; }
  void RepaintContactList() override { calls << u"Repaint"_s; }
  void ShowOwnStockDialog(LONG mode) override { calls << u"OwnStock %1"_s.arg(mode); }
  void ExpandDefaultFolders() override { calls << u"ExpandFolders"_s; }
  void RefreshOwnInfo() override { calls << u"RefreshOwn"_s; }

  std::unique_ptr<RecordingWindow> window;
  std::vector<CWnd*> parents;
  QStringList calls;
};

// The three recorded verbs show which way the manager chose: SelectPage for a dialog already open,
// OpenOnPage or Request for a new one.
struct FakeGroupOption final : homedeck::GroupOptionDialog {
  CWnd* Window() override { return window.get(); }
  void SelectPage(LONG page) override { calls << u"SelectPage %1"_s.arg(page); }
  void OpenOnPage(LONG page) override { calls << u"OpenOnPage %1"_s.arg(page); }
  void InitFromRequest(LONG page, DWORD group, DWORD owner, const QString& name, const QString& introduction,
                       DWORD option) override {
    // Page 0, group 3001, owner 10000, "name", "intro" and option 2 give "Request 0 3001 10000
    // name intro 2".
    calls << u"Request %1 %2 %3 %4 %5 %6"_s.arg(QString::number(page), QString::number(group), QString::number(owner),
                                                name, introduction, QString::number(option));
  }
  // Made together with the dialog, as this interface has no Create step.
  std::unique_ptr<RecordingWindow> window = NewWindow();
  QStringList calls;
};

// A notice whose window exists while its modal run lasts; `duringRun` acts inside the run.
struct FakeNotice final : homedeck::LectureNotice {
  explicit FakeNotice(DeleteCounter& counter) : counter(counter) {}
  ~FakeNotice() override { ++counter.deleted; }
  CWnd* Window() override { return window.get(); }
  // Keeps the plain pointer without a reference, good for comparing identity while the test holds
  // the data.
  void SetData(IBaseData* data, bool update) override { updates.push_back({data, update}); }
  // Stands in for the modal loop: the window appears, duringRun acts, the window goes, and the
  // answer is worked out last so that a cancel made inside the run counts.
  INT_PTR RunModal() override {
    window = NewWindow();
    // May call back into the manager. The notice must still be alive when it returns, because the
    // next lines use its members.
    if (duringRun) duringRun();
    window.reset();
    return cancelled ? IDCANCEL : result;
  }
  // Only sets a flag, which RunModal reads at its end. It outranks result, so IDOK with a cancel
  // gives IDCANCEL, and it is not reset for a later run.
  void Cancel() override { cancelled = true; }
  void CleanUp() override { ++cleanUps; }

  DeleteCounter& counter;
  std::unique_ptr<RecordingWindow> window;
  std::function<void()> duringRun;
  INT_PTR result = IDOK;
  bool cancelled = false;
  int cleanUps = 0;
  std::vector<std::pair<IBaseData*, bool>> updates;
};

struct FakeQuestionCentre final : homedeck::QuestionCentre {
  explicit FakeQuestionCentre(DeleteCounter& counter) : counter(counter) {}
  ~FakeQuestionCentre() override { ++counter.deleted; }
  CWnd* Window() override { return window.get(); }
  void AddQuestion(IBaseData* question) override { added.push_back(question); }

  DeleteCounter& counter;
  // Present from the start; a test resets it to get a centre that exists without a window.
  std::unique_ptr<RecordingWindow> window = NewWindow();
  std::vector<IBaseData*> added;
};

// Ownership differs by kind. Contact and group option dialogs stay here and the manager gets plain
// pointers; question dialogs, centres, halls and notices are handed over, and counters here record
// their deletion.
struct FakeDialogs final : homedeck::ShellDialogs {
  CWnd* NewContactInfo(DWORD uin, LONG mode) override {
    calls << u"ContactInfo %1 %2"_s.arg(uin).arg(mode);
    contactInfo.push_back(NewWindow());
    // The pointer stays valid when the vector grows, because only the unique_ptr moves and not the
    // window.
    return contactInfo.back().get();
  }
  homedeck::GroupOptionDialog* NewGroupOption(DWORD group) override {
    calls << u"GroupOption %1"_s.arg(group);
    groupOptions.push_back(std::make_unique<FakeGroupOption>());
    return groupOptions.back().get();
  }
  INT_PTR RunPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent) override {
    // Preset and parent are recorded just as present or absent, since a pointer value could not be
    // written into an expected text.
    calls << u"Picker %1 %2 %3 %4"_s.arg(mode).arg(number).arg(preset ? 1 : 0).arg(parent ? 1 : 0);
    return IDOK;
  }
  HWND OpenMessageRecord(HWND, DWORD peer, const QString& key, LONG kind, BOOL link) override {
    calls << u"Record %1 %2 %3 %4"_s.arg(QString::number(peer), key, QString::number(kind), QString::number(link));
    // Null until a test sets recordWindow, which is how the failing case is made.
    return recordWindow ? recordWindow->GetSafeHwnd() : nullptr;
  }
  void ShowRemark(DWORD uin) override { calls << u"Remark %1"_s.arg(uin); }
  INT_PTR RunMessageBox(const QString& caption, const QString& text, UINT kind, CWnd*) override {
    calls << u"Box %1 %2 %3"_s.arg(caption, text, QString::number(kind));
    return boxAnswer;
  }
  // Fills in typed even when boxAnswer is a refusal, so a test can tell whether the manager
  // ignores the text then. The label is not recorded.
  INT_PTR RunInputBox(const QString& caption, const QString&, LONG kind, QString* typed) override {
    calls << u"Input %1 %2"_s.arg(caption, QString::number(kind));
    *typed = u"typed text"_s;
    return boxAnswer;
  }
  void PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) override {
    calls << u"Popup %1 %2 %3 %4"_s.arg(caption, text, third, QString::number(kind));
  }
  std::unique_ptr<CWnd> NewQuestionDialog(DWORD_PTR owner) override {
    calls << u"QuestionDialog %1"_s.arg(owner);
    return std::make_unique<CountedWindow>(questionDialogs);
  }
  std::unique_ptr<homedeck::QuestionCentre> NewQuestionCentre(BYTE value, DWORD_PTR owner) override {
    calls << u"QuestionCentre %1 %2"_s.arg(value).arg(owner);
    auto centre = std::make_unique<FakeQuestionCentre>(questionCentres);
    // Taken before ownership passes to the manager, and good only until the manager deletes the
    // centre.
    lastCentre = centre.get();
    return centre;
  }
  std::unique_ptr<CWnd> NewGroupHall(HWND mainWindow) override {
    // Recorded before the refusal below, so a hall that could not be made still leaves its main
    // window handle here.
    hallOwners.push_back(mainWindow);
    if (!hallAddress) return nullptr;
    return std::make_unique<CountedWindow>(groupHalls);
  }
  std::unique_ptr<homedeck::LectureNotice> NewLectureNotice(CWnd*) override {
    auto notice = std::make_unique<FakeNotice>(notices);
    // Runs before the manager has the notice, so result and duringRun are in place by the time
    // RunModal is called.
    if (prepareNotice) prepareNotice(*notice);
    return notice;
  }
  void HideAllSkinnedDialogs() override { calls << u"HideAll"_s; }

  QStringList calls;
  // Shared by the message box and the input box.
  INT_PTR boxAnswer = IDOK;
  std::vector<std::unique_ptr<RecordingWindow>> contactInfo;
  std::vector<std::unique_ptr<FakeGroupOption>> groupOptions;
  std::unique_ptr<RecordingWindow> recordWindow;
  DeleteCounter questionDialogs;
  DeleteCounter questionCentres;
  FakeQuestionCentre* lastCentre = nullptr;
  DeleteCounter groupHalls;
  std::vector<HWND> hallOwners;
  bool hallAddress = true;  // false: the hall has no page to load
  DeleteCounter notices;
  std::function<void(FakeNotice&)> prepareNotice;
};

using FakeAccounts = testing_stubs::FakeLoginAccounts;

// Services by interface identifier; a missing one fails the look-up.
struct FakeServices final : homedeck::ManagerServices {
  HRESULT Get(REFIID riid, void** service) override {
    *service = nullptr;
    const auto found = services.find(riid);
    if (found == services.end()) return E_FAIL;
    // QueryInterface gives the caller its own reference and fails by itself if the filed object
    // lacks the interface.
    return found->second->QueryInterface(riid, service);
  }
  std::map<GUID, ComPtr<IUnknown>> services;
};

// A manager over fakes; the fakes stay reachable through the raw pointers while it lives.
// Given a main window host, the manager drives that one and `main` stays null; given dialogs,
// it opens those and `dialogs` stays null.
struct Harness {
  explicit Harness(QStringList arguments = {u"zv"_s}, std::unique_ptr<homedeck::MainWindowHost> mainHost = nullptr,
                   std::unique_ptr<homedeck::ShellDialogs> dialogsHost = nullptr) {
    homedeck::ShellParts parts;
    auto loginFake = std::make_unique<FakeLogin>();
    auto servicesFake = std::make_unique<FakeServices>();
    // The plain pointers are taken before the parts move into the manager, which owns the fakes
    // from then on; they must not be used after it is gone.
    login = loginFake.get();
    services = servicesFake.get();
    if (!dialogsHost) {
      auto dialogsFake = std::make_unique<FakeDialogs>();
      dialogs = dialogsFake.get();
      dialogsHost = std::move(dialogsFake);
    }
    if (!mainHost) {
      auto mainFake = std::make_unique<FakeMain>();
      main = mainFake.get();
      mainHost = std::move(mainFake);
    }
    parts.login = std::move(loginFake);
    parts.mainWindow = std::move(mainHost);
    parts.dialogs = std::move(dialogsHost);
    parts.services = std::move(servicesFake);
    // Filed before Make, so the account and centre services can be found from the manager's first
    // look-up on. Group services are left to the tests that need them.
    services->services[uuidof<ILoginAccountMgr>()] = ComPtr<IUnknown>(static_cast<ILoginAccountMgr*>(accounts.get()));
    services->services[uuidof<IIMCenter>()] = ComPtr<IUnknown>(static_cast<IIMCenter*>(center.get()));
    manager = homedeck::CHomedeckMgr::Make(std::move(parts), std::move(arguments));
  }

  // Started, and signed in when `signedIn`.
  void start(bool signedIn = false) {
    HWND handle = nullptr;
    (void)manager->Startup(&handle, 0);
    // Signing in is a direct EnterMainWindow after Startup, with no pass through the login dialog.
    if (signedIn) (void)manager->EnterMainWindow();
  }
  bool loginVisible() const { return login->Window() && login->Window()->IsWindowVisible(); }
  // Needs the harness's own FakeMain: main is null when a main window host was passed in.
  bool mainVisible() const { return main->Window() && main->Window()->IsWindowVisible(); }

  // Both services are built by their initialisers, before the constructor body files them in the
  // map.
  ComPtr<FakeAccounts> accounts = FakeAccounts::Make();
  ComPtr<testing_stubs::FakeImCenter> center = testing_stubs::FakeImCenter::Make();
  FakeLogin* login = nullptr;
  FakeMain* main = nullptr;
  FakeDialogs* dialogs = nullptr;
  FakeServices* services = nullptr;
  // Declared last and so released first, while the members above, accounts and center among them,
  // still exist.
  ComPtr<homedeck::CHomedeckMgr> manager;
};

}  // namespace manager_test
