// The chat session of a discussion (session type 3), keyed by the discussion number: its name
// as the window's topic (edited in place), the first message naming an unnamed discussion,
// inviting, leaving, the receive mode and reporting. Discussion events it does not handle itself
// go to the window's member list.
#pragma once

#include <memory>

#include "kinds/session_kind_base.h"
#include "toolbars/group_tool_bar.h"

struct IDiscuss;
class CMemberList;

namespace talkpane {

inline constexpr CLSID CLSID_CDiscussChatSession = "{925F4DDA-F4C8-4455-A85C-B0764A02D1FD}"_guid;

// The topic editor of the window's header.
inline constexpr UINT kTopicEditId = 1234;
inline constexpr int kTopicMaxLength = 16;
// A first message names an unnamed discussion with at most this many characters.
inline constexpr int kFirstMessageNameLength = 27;

class CDiscussChatSession : public ComObject<CDiscussChatSession, SingleThreadCount, CChatSessionKind> {
 public:
  CDiscussChatSession();

  HRESULT Initialize(DWORD key, int type, IBaseData* context) override;
  HRESULT DoAction(int action, IBaseData* param) override;

  BOOL QueryClose() override { return TRUE; }
  talkpane::SendOutcome SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) override;
  BOOL FilterMsgPack(IIMMsgPack* pack) override { return pack ? TRUE : FALSE; }
  HRESULT OnOpen() override;
  HRESULT OnCreateTools() override;

  HRESULT OnDiscussEvent(LONG event, DWORD number, IUnknown* data);
  HRESULT OnLeaveResult(LONG code, DWORD requestKey, IBaseData* data);
  HRESULT IgnoreReply(LONG, DWORD, IBaseData*) { return S_OK; }

 protected:
  ~CDiscussChatSession() override;

  DWORD InvalidMsgCode() const override { return 0xA0009; }
  CDORToolBarCtrl* ToolBar() override { return m_toolBar.get(); }
  void RequestWindowClose() override;

 private:
  ComPtr<IDiscuss> Discussion() const;
  // The member list of the window's member-list page, while it exists.
  CMemberList* MemberList();
  void ReadName();
  void SetTitle();
  HRESULT OnHeaderMouse(BYTE mouse) override;
  HRESULT OnToolButton(UINT button, bool dropDown) override;
  HRESULT Invite();
  // 1 when the user was asked and confirmed (the event then ends at once), else 0.
  int Leave();
  HRESULT ShowReceiveMenu();
  void RenameAfterFirstMessage(IIMMsgPack* pack);
  void ShowBox(const QString& text);

  QString m_name;
  std::unique_ptr<CGroupToolBar> m_toolBar;
  MemberSinkSlot<CDiscussEventSink<CDiscussChatSession>, IDiscussEventSink> m_discussEvents;
  MemberSinkSlot<CKeyedRequestSink<CDiscussChatSession, IKeyedCallbackSink3>, IKeyedCallbackSink3> m_leaveReply;
  MemberSinkSlot<CKeyedRequestSink<CDiscussChatSession, IKeyedCallbackSink3>, IKeyedCallbackSink3> m_renameReply;
};

}  // namespace talkpane
