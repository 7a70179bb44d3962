// The chat session of a group (session type 1), keyed by the group number, in the group window:
// title and notice, the group's events, the group toolbar with its group and question menus,
// shielding single members and entering the lecture room.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kinds/session_kind_base.h"
#include "toolbars/group_tool_bar.h"

struct IGroup;

namespace talkpane {

inline constexpr CLSID CLSID_CGroupChatSession = "{4D9E294E-3E0E-4D63-AEF1-0BA524A92527}"_guid;

// Messages the group session posts to the group window.
inline constexpr UINT kGroupRightPanelMessage = 1226;  // wParam 0 group settings, 1 group panel
inline constexpr UINT kGroupQuestionMessage = 1227;    // wParam 0 ask, 1 question box
// The notification of OnNotify that toggles the shielding of member "dwID".
inline constexpr int kNotifyShieldMember = 1027;

class CGroupChatSession : public ComObject<CGroupChatSession, SingleThreadCount, CChatSessionKind> {
 public:
  CGroupChatSession();

  HRESULT Initialize(DWORD key, int type, IBaseData* context) override;
  HRESULT DoAction(int action, IBaseData* param) override;
  HRESULT OnNotify(IBaseData* data) override;

  BOOL QueryClose() override { return TRUE; }
  talkpane::SendOutcome SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) override;
  BOOL FilterMsgPack(IIMMsgPack* pack) override { return pack ? TRUE : FALSE; }
  HRESULT OnOpen() override;
  HRESULT OnCreateTools() override;

  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra);

 protected:
  ~CGroupChatSession() override;

  DWORD InvalidMsgCode() const override { return 0x10022; }
  CDORToolBarCtrl* ToolBar() override { return m_toolBar.get(); }
  void RequestWindowClose() override;

 private:
  ComPtr<IGroup> Group() const;
  void ShowTitleAndNotice();
  HRESULT OnHeaderMouse(BYTE mouse) override;
  HRESULT OnToolButton(UINT button, bool dropDown) override;
  HRESULT ShowGroupMenu();
  HRESULT ShowQuestionMenu();
  HRESULT RunMenuCommand(UINT command);
  HRESULT SetReceiveType(BYTE type);
  HRESULT QuitGroup();
  void Post(UINT message, WPARAM wParam);
  void ToggleShield(DWORD member);

  QString m_notice;
  std::unique_ptr<CGroupToolBar> m_toolBar;
  MemberSinkSlot<CGroupEventSink<CGroupChatSession>, IGroupEventSink> m_groupEvents;
};

}  // namespace talkpane
