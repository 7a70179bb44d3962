// The tab strip at the top of the main window's left column: tab 0 groups and discussions,
// tab 1 contacts. It follows the message chain, and while a tab that is not selected has
// waiting messages its icon alternates on each blink tick between nothing and a 20 x 20
// picture of the sender.
#pragma once

#include <memory>
#include <vector>

#include "lookkit/tab_ctrl_x.h"
#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

namespace homedeck {

class MainTabSink;

// What the tab strip reads of Kernel; the core-backed sources ask the services at each call.
class MainTabSources {
 public:
  virtual ~MainTabSources() = default;
  // 1 for a buddy.
  virtual DWORD RelationType(DWORD uin) = 0;
  // Whether the messages of a group or discussion are shown to the user (a group counts
  // unless the common or its own receive type keeps them back).
  virtual bool GroupCounts(DWORD group) = 0;
  virtual bool DiscussionCounts(DWORD number) = 0;
  // Plain paths of head pictures; group 0 gives the default group head.
  virtual QString ContactHeadFile(DWORD uin) = 0;
  virtual QString GroupHeadFile(DWORD group) = 0;
};

// Over `services`, the platform core's when none is given.
std::unique_ptr<MainTabSources> NewCoreTabSources(ServiceSource services = PlatformService);

}  // namespace homedeck

class ZV_TEST_API CMainTabCtrl : public CTabCtrlX {
 public:
  // The blink timer of the control and its period.
  static constexpr UINT_PTR kBlinkTimer = 1;
  static constexpr UINT kBlinkPeriodMs = 500;

  // Kinds of waiting chats.
  enum ChatKind { kGroup = 1, kDiscussion = 2 };
  struct WaitingChat {
    int kind;
    DWORD number;
    bool operator==(const WaitingChat&) const = default;
  };

  explicit CMainTabCtrl(std::unique_ptr<homedeck::MainTabSources> sources = homedeck::NewCoreTabSources());
  ~CMainTabCtrl() override;

  // Message-chain events: the chain's main type ("buddy", "group", "discuss") and key text.
  HRESULT OnItemQueued(const QString& mainType, const QString& key);
  HRESULT OnItemsRemoved(const QString& mainType, const QString& key);

  int ContactsBlinkState() const { return m_contactsBlink; }
  int GroupsBlinkState() const { return m_groupsBlink; }
  const std::vector<WaitingChat>& WaitingChats() const { return m_chats; }
  const std::vector<DWORD>& WaitingContacts() const { return m_contacts; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void DrawControl(CDC* dc) override;

 private:
  void OnBlinkTick();
  // The last waiting chat that counts for a blink (a group or discussion whose messages are
  // shown), else null.
  const WaitingChat* CountingChat() const;
  // Draws the tab's blink picture; false when the tab shows its icon.
  bool DrawBlinkPicture(CDC* dc, int index, int x);

  std::unique_ptr<homedeck::MainTabSources> m_sources;
  int m_contactsBlink = 0;
  int m_groupsBlink = 0;
  DWORD m_shownContact = 0;
  int m_discussion = 0;
  std::vector<WaitingChat> m_chats;
  std::vector<DWORD> m_contacts;
  ComPtr<homedeck::MainTabSink> m_sink;
  bool m_registered = false;
};
