// What the buddy and the temporary session share: a conversation with one user keyed by the
// user's Uin in the chat window, with availability tips, the title of the user's name, the
// pack check for an offline contact, the session toolbar and its send-file menu.
#pragma once

#include <memory>

#include "kinds/session_kind_base.h"
#include "toolbars/buddy_tool_bar.h"

namespace talkpane {

class CContactChatSession : public CChatSessionKind {
 public:
  explicit CContactChatSession(ServiceSource services = talkpane::PlatformService);
  ~CContactChatSession() override;

  HRESULT Initialize(DWORD key, int type, IBaseData* context) override;
  HRESULT DoAction(int action, IBaseData* param) override;

  BOOL QueryClose() override { return AskSinksToClose(); }
  BOOL FilterMsgPack(IIMMsgPack* pack) override;
  HRESULT OnOpen() override;
  HRESULT OnCreateTools() override;

  // Contact status events (only event 1 with data is one).
  virtual HRESULT OnContactStatus(LONG event, DWORD uin, IBaseData* data) = 0;
  // Contact information events 1, 3 and 4 of the key.
  HRESULT OnContactInfo(LONG event, DWORD uin);

 protected:
  // The kind's own values.
  virtual LONG Kind() const = 0;
  virtual BYTE ReportKind() const = 0;
  // Lifetime of the availability tip when the window opens.
  virtual int OpeningTipLifetime() const = 0;
  // The caption of the title: the contact's name (and for buddies the remark).
  virtual QString TitleName() const = 0;
  // Toolbar buttons that differ by kind; E_NOINTERFACE for a button the kind does not handle.
  virtual HRESULT OnOwnToolButton(UINT button) = 0;
  // Keeps the context of Initialize (the temporary session needs it).
  virtual void KeepContext(IBaseData*) {}
  // Whether the key's temporary session is gone (the check shows its message and closes).
  virtual bool SessionExpired() { return false; }

  CDORToolBarCtrl* ToolBar() override { return m_toolBar.get(); }
  void RequestWindowClose() override;

  void SetTitle();
  // The availability tip of a status (empty for statuses that show none).
  static QString StatusTip(WORD status);
  void ShowSideBarAsSet();
  void SendFiles();

 private:
  HRESULT OnHeaderMouse(BYTE mouse) override;
  HRESULT OnToolButton(UINT button, bool dropDown) override;
  HRESULT ShowSendFileMenu(UINT button);

  std::unique_ptr<CBuddyToolBar> m_toolBar;
  MemberSinkSlot<CContactInfoSink<CContactChatSession>, IContactIMInfoEvt> m_infoEvents;
  MemberSinkSlot<CContactStatusSink<CContactChatSession>, IContactIMStatusEvt> m_statusEvents;
};

}  // namespace talkpane
