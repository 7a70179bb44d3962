// The list of the user's discussions: one folder row "讨论组", one item per discussion in the
// order the discussion service gives them, a menu per discussion, a create menu, and a blink
// timer for discussions with unread messages.
#pragma once

#include "homedeck/contact_list_ctrl.h"
#include "port/visibility.h"

class CGroupPanel;

namespace homedeck {

// What the discussion list hands to the main window.
class ZV_TEST_API DiscussActions {
 public:
  virtual ~DiscussActions() = default;
  // The contact picker with the own Uin as the first member.
  virtual void StartCreateDiscuss() = 0;
  virtual void SetDiscussRecvMode(DWORD discussion, CGroupPanel* owner, DWORD mode) = 0;
  virtual void OpenDiscussChat(DWORD discussion) = 0;
  virtual void RefreshDiscussItem(CGroupPanel* owner, DWORD discussion) = 0;
  virtual void QuitDiscuss(CGroupPanel* owner, DWORD discussion) = 0;
};

}  // namespace homedeck

class ZV_TEST_API CDiscussListCtrl : public CContactListCtrl {
 public:
  static constexpr UINT_PTR kDiscussBlinkTimer = 1001;
  static constexpr UINT kDiscussBlinkPeriod = 500;
  // Menu commands.
  static constexpr UINT kCmdCreate = 141;
  static constexpr UINT kCmdMsgAccept = 142;
  static constexpr UINT kCmdMsgNotTip = 143;
  static constexpr UINT kCmdSendMessage = 144;
  static constexpr UINT kCmdMessageSetting = 145;
  static constexpr UINT kCmdExit = 146;

  // Over the platform core's services.
  explicit CDiscussListCtrl(homedeck::DiscussActions* actions = nullptr);
  CDiscussListCtrl(homedeck::DiscussActions* actions, ServiceSource services);
  ~CDiscussListCtrl() override;

  // Fills the list from the discussion service and starts the blink timer; answers 0.
  int LoadDiscussions();
  void SelectDiscuss(DWORD discussion);

  void OnItemDblClick(int folder, int item) override;
  void OnItemRClick(int x, int y, int folder, int item) override;
  void OnFolderRClick(int x, int y, int folder, int item) override;
  void OnBlankRClick(int x, int y) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The group panel object the menu actions are given.
  CGroupPanel* m_owner = nullptr;

 private:
  void ShowCreateMenu(int x, int y);
  void ShowDiscussMenu(int x, int y, DWORD discussion);

  homedeck::DiscussActions* m_actions;
};
