// The recent contacts panel: a contact list in recent mode inside the buddy panel's row
// "最近联系人", listing people, groups and discussions by how lately the user talked with
// them. It flashes entries with unread messages, shows the unread count of groups and
// discussions whose messages come without a prompt, opens the matching chat and offers one
// menu per entry kind.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "buddy/panel_parts.h"
#include "events/panel_sinks.h"
#include "homedeck/contact_list_ctrl.h"
#include "port/visibility.h"

namespace homedeck::panels {
class PanelMenu;
class PanelServices;
}  // namespace homedeck::panels

class ZV_TEST_API CRecentPanel : public CContactListCtrl {
 public:
  static constexpr UINT kControlId = 10009;
  static constexpr UINT_PTR kEnterTimer = 1001;
  static constexpr UINT_PTR kFlashTimer = 1002;
  static constexpr UINT_PTR kShowCardTimer = 1003;
  static constexpr UINT kPanelTimerPeriod = 500;
  // Kinds of entries beyond the list's own: a person handled as a non-buddy.
  static constexpr int kStrangerItem = 4;
  // Rows are 48 pixels high whatever the head mode.
  static constexpr int kEntryHeight = 48;

  explicit CRecentPanel(std::shared_ptr<homedeck::panels::PanelServices> services);
  ~CRecentPanel() override;

  void SetRequests(homedeck::panels::ContactRequests* page) { m_page = page; }
  void SetCardFactory(homedeck::panels::CardFactory factory) { m_cardFactory = std::move(factory); }

  // --- Operations of the page ---------------------------------------------------------------
  void StartFlash(int kind, DWORD id);
  void StopFlash(int kind, DWORD id, bool forget);
  void RestoreFlashes();
  int FindEntry(int kind, DWORD id) const;
  void RefreshGroup(DWORD group);
  void RefreshDiscuss(DWORD discussion);
  void SetPersonStatus(DWORD uin, WORD status);
  void RemoveBuddy(DWORD uin);
  void HideCards(bool keepHover);
  // Empties the list and keeps one unnamed row for the entries.
  void ClearEntries();
  void AddEntry(int kind, DWORD id, const QString& name, DWORD recentValue);

  // --- Hooks ---------------------------------------------------------------------------------
  void OnItemDblClick(int folder, int item) override;
  void OnItemClick(int x, int y, int folder, int item) override;
  void OnItemRClick(int x, int y, int folder, int item) override;
  void OnBlankRClick(int x, int y) override;
  void OnItemHover(int folder, int item, int x, int y) override;
  void OnItemLeave(int folder, int item, int x, int y) override;
  void OnPointerEnter() override;

  // --- Menus and commands -------------------------------------------------------------------
  void ShowBuddyMenu(DWORD uin, POINT screen);
  void ShowStrangerMenu(DWORD uin, POINT screen);
  void ShowGroupMenu(DWORD group, POINT screen);
  void ShowDiscussMenu(DWORD discussion, POINT screen);
  void ClearAll();
  HRESULT OnFindReply(LONG code, DWORD key, IBaseData* reply);

  const std::vector<std::pair<int, DWORD>>& FlashList() const { return m_flashes; }
  DWORD HoveredId() const { return m_hoveredId; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  homedeck::panels::PanelServices& GetServices() const { return *m_services; }
  bool OwnOffline() const;
  void OnPanelTimer(UINT_PTR id);
  void ShowCard();
  homedeck::panels::HoverCard* CardFor(int kind);
  tagListItem* EntryAt(int folder, int item);
  void SetEntryText(int kind, DWORD id, const QString& text);
  // The entries every entry's menu ends its list part with: remove this entry, clear all.
  void AddRecentEntries(homedeck::panels::PanelMenu& menu, bool disabled);
  // Runs those entries for the entry `key` of that kind; false for any other command.
  bool RunRecentCommand(UINT id, DWORD key, BYTE kind);
  void RunBuddyCommand(UINT id, DWORD uin);
  void RunStrangerCommand(UINT id, DWORD uin);
  void RunGroupCommand(UINT id, DWORD group);
  void RunDiscussCommand(UINT id, DWORD discussion);
  void ToggleTempBlackList(DWORD uin);
  void FindAndAdd(DWORD uin);

  using FindSink = CKeyedRequestSink<CRecentPanel, IKeyedCallbackSink>;

  std::shared_ptr<homedeck::panels::PanelServices> m_services;
  homedeck::panels::ContactRequests* m_page = nullptr;
  homedeck::panels::CardFactory m_cardFactory;
  std::unique_ptr<homedeck::panels::HoverCard> m_personCard;
  std::unique_ptr<homedeck::panels::HoverCard> m_groupCard;
  int m_hoveredItem = -1;
  DWORD m_hoveredId = homedeck::panels::kNoId;
  int m_hoveredKind = 0;
  std::vector<std::pair<int, DWORD>> m_flashes;
  ComPtr<FindSink> m_findSink;
};
