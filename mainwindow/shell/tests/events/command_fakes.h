// Stand-ins for what the main window's commands reach: the manager, the IM centre, the exit
// flow, the join request, the question service, the settings and find dialogs, and the window.
#pragma once

#include <vector>

#include <QString>

#include "events/main_commands.h"
#include "events_fakes.h"
#include "interfaces/homedeck.h"
#include "interfaces/im_center.h"
#include "interfaces/stock_question.h"
#include "interfaces/sundrix.h"
#include "port/ui/winuser.h"
#include "testing/stubs/fake_exit_flow.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_im_center.h"
#include "testing/stubs/fake_misc_app.h"

namespace events_test {

// Everything that happened, in one journal, so that tests see the order.
using Journal = std::vector<QString>;

using testing_stubs::FakeHomedeck;

// The shared main-window manager, writing message boxes, the login window's hiding, the group
// hall and the question dialog to the journal.
inline ComPtr<FakeHomedeck> JournaledManager(Journal* journal) {
  // The hook holds the bare journal pointer, so the journal must outlive the manager. The same
  // goes for the other fakes here.
  auto manager = FakeHomedeck::Make();
  // Calls with other names are passed over by this hook and leave no line in the journal.
  manager->onCall = [journal](const FakeHomedeck::Call& call) {
    // Only the second argument is written, so an entry reads "box " followed by that text.
    if (call.name == u"ShowMessageBox") journal->push_back(u"box "_s + call.args[1]);
    if (call.name == u"HideLoginWindow") journal->push_back(u"hide login"_s);
    if (call.name == u"ShowGroupHall") journal->push_back(u"group hall"_s);
    if (call.name == u"ShowQuestionDialog") journal->push_back(u"question dialog "_s + call.args.join(u' '));
  };
  return manager;
}

using testing_stubs::FakeImCenter;

// The shared IM centre, writing re-logins and status changes to the journal.
inline ComPtr<FakeImCenter> JournaledCenter(Journal* journal) {
  auto center = FakeImCenter::Make();
  center->onRelogin = [journal] { journal->push_back(u"relogin"_s); };
  center->onChangeStatus = [journal](WORD status) { journal->push_back(u"status %1"_s.arg(status)); };
  return center;
}

using testing_stubs::FakeExitFlow;

// The shared exit flow, writing exits to the journal.
inline ComPtr<FakeExitFlow> JournaledExitFlow(Journal* journal) {
  auto flow = FakeExitFlow::Make();
  // The words differ from FakeWindow's "quit" and "end dialog", so the journal shows which way out
  // was taken and in what order.
  flow->onExit = [journal] { journal->push_back(u"exit flow"_s); };
  return flow;
}

using testing_stubs::FakeMiscApp;

// The shared miscellaneous application, writing join requests to the journal.
inline ComPtr<FakeMiscApp> JournaledMisc(Journal* journal) {
  auto misc = FakeMiscApp::Make();
  misc->onJoin = [journal](DWORD group, BSTR name) {
    // A missing name and an empty one must stay apart: group 5 gives "join 5 '' null" for a null
    // pointer and "join 5 ''" for an empty string. The three values are filled in together, so a
    // percent sign in a name is not taken for a placeholder.
    journal->push_back(
        u"join %1 '%2'%3"_s.arg(QString::number(group), QString::fromUtf16(name), name ? u""_s : u" null"_s));
  };
  return misc;
}

// Supports only the marking of questions as read. The remaining methods return E_NOTIMPL and write
// nothing, so a command that strays into them gets a failure.
class FakeQuestions final : public ComObject<FakeQuestions, SingleThreadCount, IStockQuestionMgr> {
 public:
  explicit FakeQuestions(Journal* journal) : m_journal(journal) {}
  ComPtr<ISinkHelper> markReadSink;
  HRESULT UserMarkQuestionReadFlag(ISinkHelper* callback) override {
    // The sink is kept and not called here, so the test decides when the answer comes and can
    // check the state in between. A second request replaces the first sink.
    markReadSink = ComPtr<ISinkHelper>(callback);
    m_journal->push_back(u"mark read"_s);
    return S_OK;
  }
  HRESULT GetStockQuestionList(BYTE, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetQuestionCount(DWORD*, IBaseArray**, DWORD*, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT UserAskStockQuestion(DWORD, IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT AdmAnswerStockQuestion(DWORD, IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateAllStockQuestion(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateQuestionCount(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  Journal* m_journal;
  // Being private, it keeps tests from putting the object on the stack or deleting it directly.
  ~FakeQuestions() = default;
};

// One object serves both the settings and the find interface, so their requests land in the same
// journal in the order they came.
class FakeDialogs final : public ComObject<FakeDialogs, SingleThreadCount, IUserConfigMgr, IContactFingerFrameMgr> {
 public:
  explicit FakeDialogs(Journal* journal) : m_journal(journal) {}
  HRESULT ShowConfigDlg(LONG page) override { return note(u"settings %1"_s.arg(page)); }
  // Succeeds without a journal entry, unlike the two show calls.
  HRESULT OnConfigDlgClosed() override { return S_OK; }
  HRESULT ShowFindDlg(LONG page) override { return note(u"find %1"_s.arg(page)); }

 private:
  // Writes the line and reports success, so ShowFindDlg(2) leaves "find 2" and the command carries
  // on as if the dialog had opened.
  HRESULT note(const QString& line) {
    m_journal->push_back(line);
    return S_OK;
  }
  Journal* m_journal;
  ~FakeDialogs() = default;
};

// The window side: records every request in the journal.
class FakeWindow final : public MainWindowOps {
 public:
  explicit FakeWindow(Journal* journal) : m_journal(journal) {}
  // These fields are the answers the window will give. A test sets them before running a command,
  // and reading them leaves no journal entry.
  int dockState = 0;
  CRect placement{10, 20, 290, 620};
  int mainTab = 0;
  bool embedded = false;
  INT_PTR choiceResult = IDOK;
  int choice = 1;
  bool remember = false;
  // Keeps this value until SetShownStatus is called; the status goes here and not into the
  // journal.
  WORD shownStatus = 0xFFFF;
  struct QuestionBox {
    bool big;
    QString text;
    QString tip;
  };
  // Question box updates are collected here in call order, apart from the journal, so their order
  // relative to journal entries is not recorded.
  std::vector<QuestionBox> questionBoxes;
  // A made-up address that is merely not null. It may be compared or passed along but must never
  // be dereferenced.
  CWnd* window = reinterpret_cast<CWnd*>(0x1000);

  CWnd* Window() override { return window; }
  void Hide() override { m_journal->push_back(u"hide"_s); }
  void RedrawNow() override { m_journal->push_back(u"redraw"_s); }
  int DockState() override { return dockState; }
  CRect PlacementRect() override { return placement; }
  void DestroyStockPanel() override { m_journal->push_back(u"destroy stock panel"_s); }
  void EndDialog() override { m_journal->push_back(u"end dialog"_s); }
  int MainTabIndex() override { return mainTab; }
  void SetShownStatus(WORD status) override { shownStatus = status; }
  // Both outputs are written whatever choiceResult says, so a command must look at the returned
  // value before using them. Neither pointer may be null.
  INT_PTR RunCloseChoice(int* chosen, bool* remembered) override {
    m_journal->push_back(u"close choice"_s);
    *chosen = choice;
    *remembered = remember;
    return choiceResult;
  }
  void SetQuestionBox(bool big, const QString& text, const QString& tip) override {
    questionBoxes.push_back({big, text, tip});
  }
  bool Embedded() override { return embedded; }
  void PostQuit() override { m_journal->push_back(u"quit"_s); }
  void LogPerf(const QString& line) override { m_journal->push_back(u"log "_s + line); }
  void OpenOwnProfile() override { m_journal->push_back(u"own profile"_s); }
  // The quotes keep an empty key visible in the entry, as in "message manager '' 0".
  void OpenMessageManager(const QString& key, LONG kind) override {
    m_journal->push_back(u"message manager '%1' %2"_s.arg(key, QString::number(kind)));
  }
  void ShowOfflineNotice(const QString& text) override { m_journal->push_back(u"offline notice "_s + text); }
  void HideOfflineNotice() override { m_journal->push_back(u"offline notice away"_s); }

 private:
  Journal* m_journal;
};

}  // namespace events_test
