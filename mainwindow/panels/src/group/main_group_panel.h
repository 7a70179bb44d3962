// The main window's group page: the group panel with the discussion list beside it, the
// Kernel sinks that keep both current, the rule that turns receive settings and waiting
// messages into row texts and blinking, and the commands the lists' menus call.
#pragma once

#include <cstdint>
#include <memory>

#include "events/panel_sinks.h"
#include "events/system_sinks.h"
#include "group/group_actions.h"
#include "group/group_panel.h"
#include "homedeck/discuss_list_ctrl.h"
#include "interfaces/group_callbacks.h"
#include "port/visibility.h"

namespace homedeck::group {
struct RowLook;
}

class ZV_TEST_API CMainGroupPanel final : public CGroupPanel, public homedeck::group::GroupActions {
 public:
  static constexpr UINT kListId = 10010;
  static constexpr DWORD kListStyle = 0x44210000;  // child, clip siblings, vertical bar, tab stop

  CMainGroupPanel(std::shared_ptr<homedeck::group::GroupCore> core, std::unique_ptr<homedeck::group::GroupCard> card);
  ~CMainGroupPanel() override;

  // Creates both lists hidden under `parent` and loads them.
  void Create(CWnd* parent);
  // Places both lists in the area (left, top, right, bottom).
  void Layout(const CRect& area);
  CDiscussListCtrl& DiscussList() { return m_discussList; }

  // --- Commands -------------------------------------------------------------------------
  HRESULT OpenGroupChat(DWORD group) override;
  HRESULT ShowGroupInfo(DWORD group) override;
  HRESULT ShowGroupMembers(DWORD group) override;
  HRESULT ShowGroupRecords(DWORD group) override;
  HRESULT QuitGroup(DWORD group) override;
  HRESULT FindGroup() override;
  HRESULT SetAllGroupsRecvMsgType(BYTE value, CGroupPanel* owner) override;
  HRESULT SetGroupRecvMsgType(DWORD group, CGroupPanel* owner, BYTE value) override;
  HRESULT OpenDiscussChat(DWORD discussion);
  HRESULT QuitDiscuss(DWORD discussion);
  HRESULT SetDiscussRecvMsgType(DWORD discussion, DWORD value);
  HRESULT CreateDiscuss();

  // --- Rows -----------------------------------------------------------------------------
  HRESULT RefreshGroupRow(DWORD group);
  HRESULT RefreshDiscussRow(DWORD discussion);

  // --- Sink handlers --------------------------------------------------------------------
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra);
  HRESULT OnGroupListEvent(LONG event, DWORD group, IBaseData* data);
  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* extra);
  HRESULT OnMsgQueueChanged(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count);
  HRESULT OnMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray* items);
  HRESULT OnQuitDiscussResult(LONG code, DWORD discussion, IBaseData* data);
  HRESULT OnRoomEvent(DWORD event, DWORD group, IBaseData* data);

 private:
  // Hands the discussion list's menu actions to the panel's commands.
  class DiscussBridge final : public homedeck::DiscussActions {
   public:
    explicit DiscussBridge(CMainGroupPanel& panel) : m_panel(panel) {}
    void StartCreateDiscuss() override { (void)m_panel.CreateDiscuss(); }
    void SetDiscussRecvMode(DWORD discussion, CGroupPanel*, DWORD mode) override {
      (void)m_panel.SetDiscussRecvMsgType(discussion, mode);
    }
    void OpenDiscussChat(DWORD discussion) override { (void)m_panel.OpenDiscussChat(discussion); }
    void RefreshDiscussItem(CGroupPanel*, DWORD discussion) override { (void)m_panel.RefreshDiscussRow(discussion); }
    void QuitDiscuss(CGroupPanel*, DWORD discussion) override { (void)m_panel.QuitDiscuss(discussion); }

   private:
    CMainGroupPanel& m_panel;
  };

  void AddGroupRow(DWORD group, IBaseData* info);
  // Opens the chat window of a group or discussion; E_INVALIDARG when none opens.
  HRESULT OpenChat(DWORD key, LONG type);
  void CloseChat(DWORD key, LONG type);
  bool ChatOpen(DWORD key, LONG type);
  DWORD Waiting(const QString& mainType, DWORD key);
  void ApplyLook(CContactListCtrl& list, DWORD id, const QString& name, DWORD waiting,
                 const homedeck::group::RowLook& look);

  DiscussBridge m_discussBridge{*this};
  CDiscussListCtrl m_discussList{&m_discussBridge};
  ComPtr<CGroupEventSink<CMainGroupPanel>> m_groupSink;
  ComPtr<CDiscussEventSink<CMainGroupPanel>> m_discussSink;
  ComPtr<IGroupRequestCallback> m_quitGroupCallback;
  ComPtr<homedeck::events::CMsgChainChangeSink<CMainGroupPanel>> m_queueSink;
  ComPtr<homedeck::events::CMsgChainTakeSink<CMainGroupPanel>> m_takeSink;
  ComPtr<homedeck::events::CDiscussOpCallbackSink<CMainGroupPanel>> m_quitDiscussCallback;
  ComPtr<homedeck::events::CGroupRoomEventSink<CMainGroupPanel>> m_roomSink;
};

namespace homedeck {
// The main window's group page over the platform's services, with the group hover card.
std::unique_ptr<CMainGroupPanel> NewMainGroupPanel();
}  // namespace homedeck
