// The right panel of the group window: the announcement box, the microphone-mode strip with the
// rob, forbid and control buttons, the room tabs with the search and expand buttons, the
// member search box and the chat side bar holding the room tree and the microphone queue.
#pragma once

#include <memory>

#include "announce/right_msg_info_dlg.h"
#include "lookkit/button_ex.h"
#include "lookkit/tab_ctrl_x.h"
#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "rightpanel/mic_panel_state.h"
#include "rightpanel/right_gift_strip.h"
#include "rightpanel/room_dialogs_impl.h"
#include "search/search_wnd.h"
#include "shared/service_source.h"
#include "widgetry/search_list.h"
#include "window/channel_panel.h"

class CChatSideBar;
class CRoomTreeWnd;
struct IBaseData;

namespace lecture {
template <typename Owner>
class RoomEventSink;
inline constexpr UINT kRightPanelId = 5021;
inline constexpr UINT kRoomTabsId = 60200;
inline constexpr UINT kHallTab = 107;
inline constexpr UINT kQueueTab = 108;
inline constexpr UINT kGiftTabsId = 6021;
inline constexpr UINT kHotGiftsTab = 110;
inline constexpr UINT kSearchButtonId = 6020;
inline constexpr UINT kExpandButtonId = 5025;
inline constexpr UINT kChairmanModeCmd = 10003;
inline constexpr UINT kQueueModeCmd = 10002;
inline constexpr UINT kSearchPickMsg = 1133;
inline constexpr UINT_PTR kCountdownTimer = 1;
inline constexpr UINT_PTR kRobGuardTimer = 2;
}  // namespace lecture

class ZV_TEST_API CChannelRightDlg : public CWnd, public talkpane::IChannelPanel {
 public:
  CChannelRightDlg(DWORD group, LONG sessionType, ServiceSource services = talkpane::PlatformService);
  ~CChannelRightDlg() override;

  BOOL CreatePanel(CWnd* parent);
  void SetGroup(DWORD group) { m_group = group; }

  HRESULT OnRoomEvt(DWORD event, DWORD group, IBaseData* data);

  CChatSideBar* SideBar() const { return m_sideBar.get(); }
  // The room tree on the side bar's member page, once that page exists.
  CRoomTreeWnd* RoomTree() const;
  const lecture::MicPanelState& MicState() const { return m_state; }
  CButtonEx& Button(UINT id);
  CTabCtrlX& RoomTabs() { return m_tabs; }
  // The gift tabs and strip, made hidden; the panel never shows them.
  CTabCtrlX& GiftTabs() { return m_giftTabs; }
  CChannelRightGiftDlg& GiftStrip() { return m_giftStrip; }
  CSearchWnd& SearchBox() { return m_search; }
  CSearchList& SearchResults() { return m_results; }
  lecture::ChannelRoomDialogs& RoomDialogs() { return m_dialogs; }
  CChannelRightMsgInfoDlg& Announcement() { return m_announce; }
  bool AnnouncementHidden() const { return m_announceHidden; }
  bool SearchShown() const { return m_searchShown; }
  // Where the layout puts the side bar.
  CRect SideBarRect() const;

  // talkpane::IChannelPanel
  bool InClass() override;
  int PageCount() override;
  bool HasSideBar() override { return m_sideBar != nullptr; }
  void ShowPage(UINT pageId) override;
  void PassToMemberList(DWORD number, LONG event) override;
  void Redraw() override;
  void EnableModeButton(bool enable) override;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate();
  void CreateButtons();
  void CreateTabs();
  void CreateGiftTabs();
  void LayOut();
  void Paint(CDC* dc);
  bool IsManager() const;
  void ShowModeMenu();
  void Press(UINT button);
  void OnTabChanged(UINT tab);
  void OnSearchMessage(WPARAM wParam, LPARAM lParam);
  void ToggleAnnouncement();
  void ToggleSearch();
  // Brings the buttons, captions and timers in line with the state.
  void ApplyState();

  DWORD m_group;
  LONG m_sessionType;
  lecture::MicPanelState m_state;
  CChannelRightMsgInfoDlg m_announce;
  CTabCtrlX m_tabs;
  std::unique_ptr<CChatSideBar> m_sideBar;
  CTabCtrlX m_giftTabs;
  CChannelRightGiftDlg m_giftStrip;
  CSearchWnd m_search;
  CSearchList m_results;
  CButtonEx m_searchButton, m_expandButton, m_modeButton, m_robButton, m_forbidButton, m_controlButton;
  CFont m_font;
  CBitmap m_stripBackground, m_tabBackground;
  bool m_announceHidden = false;
  bool m_searchShown = false;
  bool m_countdownTimer = false;
  bool m_robGuardTimer = false;
  lecture::ChannelRoomDialogs m_dialogs;
  ComPtr<lecture::RoomEventSink<CChannelRightDlg>> m_sink;
  ServiceSource m_services;  // where the group manager is found
};
