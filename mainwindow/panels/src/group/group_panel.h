// The group page of the main window: the class channels as folder rows and the user's groups
// as items in each of their channels, flashing groups with unread messages, the group hover
// card and the group menus.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "homedeck/contact_list_ctrl.h"
#include "port/visibility.h"

class CMenu;

namespace homedeck::group {
class GroupActions;
class GroupCard;
class GroupCore;
}  // namespace homedeck::group

class ZV_TEST_API CGroupPanel : public CContactListCtrl {
 public:
  // Timers of the panel window, all 500 ms.
  static constexpr UINT_PTR kPointerTimer = 1001;
  static constexpr UINT_PTR kFlashTimer = 1002;
  static constexpr UINT_PTR kCardShowTimer = 1003;
  static constexpr UINT_PTR kCardHideTimer = 1004;
  static constexpr UINT kPanelTimerPeriod = 500;
  // Command messages to the panel.
  static constexpr UINT kMsgCreateGroup = 1145;
  static constexpr UINT kMsgSearchGroup = 1146;
  // The platform's service group, opened from the main window's hall message.
  static constexpr DWORD kServiceGroup = 10010;
  // Menu commands.
  static constexpr UINT kCmdSendMessage = 122;
  static constexpr UINT kCmdViewInfo = 123;
  static constexpr UINT kCmdManageMember = 124;
  static constexpr UINT kCmdMessageSetting = 106;
  static constexpr UINT kCmdMsgAccept = 128;
  static constexpr UINT kCmdMsgNotTip = 129;
  static constexpr UINT kCmdMsgNot = 130;
  static constexpr UINT kCmdViewRecord = 126;
  static constexpr UINT kCmdExit = 127;
  static constexpr UINT kCmdAdd = 140;
  static constexpr UINT kCmdSearch = 138;
  static constexpr UINT kCmdCreate = 139;
  static constexpr UINT kCmdAllMsgSetting = 133;
  static constexpr UINT kCmdUseOwner = 134;
  static constexpr UINT kCmdAllMsgAccept = 135;
  static constexpr UINT kCmdAllMsgNotTip = 136;
  static constexpr UINT kCmdAllMsgNot = 137;
  static constexpr DWORD kNoGroup = 0xFFFFFFFF;

  struct ChannelEntry {
    DWORD number = 0;
    QString name;
    BYTE type = 0;
    DWORD sequence = 0;
    DWORD priority = 0;
  };
  // A (folder, item) pair; -1 when not found.
  struct Place {
    int folder = -1;
    int item = -1;
  };

  CGroupPanel(std::shared_ptr<homedeck::group::GroupCore> core, std::unique_ptr<homedeck::group::GroupCard> card);
  ~CGroupPanel() override;

  void SetActions(homedeck::group::GroupActions* actions) { m_actions = actions; }

  // --- Operations of the main window ----------------------------------------------------
  void LoadGroups();
  int AddItem(int folderId, const QString& text, int headIndex, DWORD id, int kind, DWORD sortKey, BYTE memberFlag,
              int permission) override;
  int AddGroupItem(int folderId, const QString& text, int headIndex, DWORD id, int kind, DWORD sortKey, BYTE memberFlag,
                   int permission) {
    return AddItem(folderId, text, headIndex, id, kind, sortKey, memberFlag, permission);
  }
  // Only the first-type and second-type channel rows; true when the first pair was found.
  bool FindInChannels(DWORD group, Place& first, Place& second) const;
  // As FindInChannels over every row.
  bool FindGroup(DWORD group, Place& first, Place& second) const;
  void RemoveGroup(DWORD group, DWORD memberUin);
  void SetMemberFlag(DWORD group) { WriteMemberFlag(group, 1); }
  void ClearMemberFlag(DWORD group) { WriteMemberFlag(group, 0); }
  void StopFlash(DWORD group);
  void SelectGroup(DWORD group);
  // Opens or joins the first item of the service group, in folder and item order.
  void OpenServiceGroup();
  void OpenOrJoin(int item, int folder);
  // The group menu of one item and the blank-area menu.
  void ShowGroupMenu(DWORD group, int folder, int item, int x, int y);
  // Calls `refresh` with every item's group number, then repaints (a group listed in two
  // channels is refreshed once per item).
  template <typename Refresh>
  void RefreshAllItems(Refresh refresh) {
    std::vector<DWORD> groups;
    for (const tagListFolder& row : m_folders)
      for (const tagListItem& item : row.items) groups.push_back(item.id);
    for (DWORD group : groups) refresh(group);
    if (GetSafeHwnd()) Invalidate();
  }

  // --- Hooks of the list ----------------------------------------------------------------
  void OnItemDblClick(int folder, int item) override;
  void OnItemRClick(int x, int y, int folder, int item) override;
  void OnItemClick(int x, int y, int folder, int item) override;
  void OnFolderRClick(int x, int y, int folder, int item) override;
  void OnBlankRClick(int x, int y) override;
  void OnItemHover(int folder, int item, int x, int y) override;
  void OnItemLeave(int folder, int item, int x, int y) override;
  void OnPointerEnter() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- State ----------------------------------------------------------------------------
  CGroupPanel* m_owner = this;
  DWORD m_firstChannel = 0;
  DWORD m_secondChannel = 0;
  std::vector<ChannelEntry> m_channels;
  DWORD m_cardGroup = kNoGroup;
  Place m_cardTarget;
  int m_hoveredItem = -1;
  DWORD m_hoveredGroup = kNoGroup;
  bool m_hoverFlag = false;
  bool m_cardPending = false;

 protected:
  homedeck::group::GroupCore& GetCore() const { return *m_core; }
  homedeck::group::GroupActions* GetActions() const { return m_actions; }
  homedeck::group::GroupCard& GetCard() const { return *m_card; }

 private:
  bool IsRemembered(int folderId) const {
    return DWORD(folderId) == m_firstChannel || DWORD(folderId) == m_secondChannel;
  }
  bool Find(DWORD group, bool channelsOnly, Place& first, Place& second) const;
  void WriteMemberFlag(DWORD group, BYTE flag);
  void OnTimer(UINT_PTR id);
  void ShowCardBesideTarget();
  void ArmCardHide();
  // The panel's pending flag, told to the card too: the card's own timers hide it once cleared.
  void SetCardPending(bool pending);
  // Hides a visible card and forgets the hovered item (the right-click hooks).
  void DropHover(bool forgetItem);
  void ShowBlankMenu(int x, int y);
  // Joining by the item's admission rule; `byMenu` is the menu's stricter rule.
  void Join(const tagListItem& item, bool byMenu);
  UINT Track(CMenu& menu, int x, int y);

  std::shared_ptr<homedeck::group::GroupCore> m_core;
  std::unique_ptr<homedeck::group::GroupCard> m_card;
  homedeck::group::GroupActions* m_actions = nullptr;
};
