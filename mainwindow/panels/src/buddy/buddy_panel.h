// The buddy page of the main window: the contact list filled with the user's folders, their
// contacts and the own entry, with the recent contacts hosted in the row "最近联系人". It
// flashes contacts with unread messages, shows the hover card and tool tips, opens chats and
// offers the blank-area, contact, own-entry and folder menus.
#pragma once

#include <memory>
#include <vector>

#include "buddy/panel_parts.h"
#include "homedeck/contact_list_ctrl.h"
#include "lookkit/statics.h"
#include "port/visibility.h"

namespace homedeck::panels {
class PanelServices;
class CGroupEdit;
}  // namespace homedeck::panels

class ZV_TEST_API CBuddyPanel : public CContactListCtrl {
 public:
  // Timers of the panel window, all of 500 ms.
  static constexpr UINT_PTR kEnterTimer = 1001;
  static constexpr UINT_PTR kFlashTimer = 1002;
  static constexpr UINT_PTR kShowCardTimer = 1003;
  static constexpr UINT_PTR kHideCardTimer = 1004;
  static constexpr UINT kPanelTimerPeriod = 500;
  // The recent contacts row.
  static constexpr int kRecentFolderId = 0x0FFFFFFF;
  // The add-contacts link and its click message.
  static constexpr UINT kLinkId = 100025;
  static constexpr UINT kLinkClicked = 1128;
  // Messages of the folder-name editor.
  static constexpr UINT kEditNewText = 1125;
  static constexpr UINT kEditCommitted = 1126;
  static constexpr UINT kEditUnchanged = 1127;
  // The most items a discussion made from a folder may have.
  static constexpr int kDiscussLimit = 100;

  struct FlashEntry {
    DWORD uin = 0;
    int flag = 0;
    int row = 0;
  };

  explicit CBuddyPanel(std::shared_ptr<homedeck::panels::PanelServices> services);
  ~CBuddyPanel() override;

  // The owner of folder, buddy and move requests; the window of the recent contacts row.
  void SetRequests(homedeck::panels::ContactRequests* page) { m_page = page; }
  void SetCardFactory(homedeck::panels::CardFactory factory) { m_cardFactory = std::move(factory); }

  // --- Filling ----------------------------------------------------------------------------
  HRESULT LoadFolders(CWnd* recentPanel);
  HRESULT LoadFolderContacts(DWORD folder);
  bool HasFolder(int folderId) const { return FindFolder(folderId) >= 0; }
  void UpdateFolderFlags();

  // --- Status, flashing and selection -------------------------------------------------------
  void GetItemStatus(DWORD uin, WORD& status) const;
  void SetItemStatus(DWORD uin, WORD status);
  void StartFlash(DWORD uin);
  void StopFlash(DWORD uin);
  void RestoreFlash(DWORD uin);
  void RemoveFromOtherFolder(int folderId, DWORD uin);
  void SelectContact(DWORD uin);
  void OpenChat(DWORD uin);
  // Marks the rows of the Uins with new miniblog items again (they animate when drawn).
  void MiniBlogUpdate(IBaseArray* uins);

  // --- Hooks of the list --------------------------------------------------------------------
  void OnItemDblClick(int folder, int item) override;
  void OnItemClick(int x, int y, int folder, int item) override;
  void OnItemRClick(int x, int y, int folder, int item) override;
  void OnFolderRClick(int x, int y, int folder, int item) override;
  void OnBlankRClick(int x, int y) override;
  void OnItemHover(int folder, int item, int x, int y) override;
  void OnItemLeave(int folder, int item, int x, int y) override;
  void OnPointerEnter() override;
  void OnPointerLeave() override;
  void OnItemDropped(int sourceFolder, int sourceItem, int targetFolder) override;
  void SetHeadMode(int mode) override;

  void HideCardLater(bool keepHover);

  // --- Menus and commands -------------------------------------------------------------------
  void ShowContactMenu(DWORD uin, CWnd* owner, int x, int y);
  void ShowFolderMenu(int folder, int x, int y);
  void ConfirmDeleteFriend(DWORD uin);
  void AddFolderByDialog();
  void BeginRenameFolder(int folder);
  void RunContactCommand(UINT id, DWORD uin);
  void RunFolderCommand(UINT id, int folder);
  void DiscussFromFolder(int folder);

  // State for the page and tests.
  const std::vector<FlashEntry>& Flashes() const { return m_flashes; }
  homedeck::panels::HoverCard* GetCard() const { return m_card.get(); }
  DWORD HoveredUin() const { return m_hoveredUin; }
  int HoveredItem() const { return m_hoveredItem; }
  CWnd* LinkWindow() { return m_linkWindow.GetSafeHwnd() ? &m_linkWindow : nullptr; }
  homedeck::panels::CGroupEdit* FolderEdit() const { return m_folderEdit.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  homedeck::panels::PanelServices& GetServices() const { return *m_services; }
  bool OwnOffline() const;
  homedeck::panels::ContactRequests* m_page = nullptr;

 private:
  int OnCreate(WPARAM wParam, LPARAM lParam);
  void OnPanelTimer(UINT_PTR id);
  // The commands of the blank area's menu, which the folder menu offers as well; false for others.
  bool RunBlankCommand(UINT id);
  void RepaintFlashes();
  void ShowCard();
  void PlaceLink();
  void EndFolderEdit(const QString* text, DWORD folder);
  bool EnsureCard();

  std::shared_ptr<homedeck::panels::PanelServices> m_services;
  homedeck::panels::CardFactory m_cardFactory;
  std::unique_ptr<homedeck::panels::HoverCard> m_card;
  DWORD m_hoveredUin = homedeck::panels::kNoId;
  int m_hoveredItem = -1;
  std::vector<FlashEntry> m_flashes;
  CWnd m_linkWindow;
  CHyperLink m_link;
  std::unique_ptr<homedeck::panels::CGroupEdit> m_folderEdit;
  std::unique_ptr<homedeck::panels::CGroupEdit> m_retiredEdit;
};
