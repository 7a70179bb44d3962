// A contact page over the fake panel services, under a hidden main window, with window timers
// on the hand-driven clock and menus answered by a recorder.
#pragma once

#include <memory>

#include <QWidget>

#include "buddy/contact_page.h"
#include "panel_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"

namespace panels_test {

// The folder id of the recent-contacts row.
inline constexpr int kRecent = CBuddyPanel::kRecentFolderId;

class PageFixture {
 public:
  PageFixture() : main({}) { main.MoveWindow(0, 0, 300, 600); }

  // The page, made on first use.
  CContactPage& page() {
    if (!m_page)
      m_page = std::make_unique<CContactPage>(std::make_shared<FakePanelServices>(state), [log = cards](CardKind kind) {
        return std::make_unique<FakeCard>(log, kind);
      });
    return *m_page;
  }
  // Creates the windows and loads the folders.
  CContactPage& loaded() {
    CContactPage& p = page();
    (void)p.Create(&main);
    p.SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, 200, 300, SWP_SHOWWINDOW);
    (void)p.LoadFolders(&p.GetRecent());
    return p;
  }
  void destroyPage() { m_page.reset(); }
  bool timerRuns(UINT_PTR id) { return timers->IsRunning(static_cast<const CWnd*>(m_page.get()), id); }
  // The row index of a folder id, -1 when none.
  int row(int folderId) { return page().FindFolder(folderId); }
  void addContact(DWORD folder, DWORD uin, const QString& name) {
    state->folderContacts[folder].push_back(uin);
    state->info[uin] = ContactRecord{name, 3, 0};
  }

  testing_support::ScopedManualClock timers;
  testing_ui::UiCore core{kSelf};
  std::shared_ptr<PanelState> state = std::make_shared<PanelState>();
  std::shared_ptr<FakeCard::Log> cards = std::make_shared<FakeCard::Log>();
  testing_ui::RecordingWindow main;
  MenuRecorder menus;

 private:
  std::unique_ptr<CContactPage> m_page;
};

}  // namespace panels_test
