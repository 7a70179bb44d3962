// What the four chat sessions share beyond the window's common part: the IChatSession
// operations that are alike for every kind, the reply of a send, the close query, the tips of
// the notice strip, reporting, the toolbar's drop-down menus and the own user's name.
#pragma once

#include <QString>

#include "common/chat_session_base.h"
#include "interfaces/abuse_report.h"
#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "interfaces/sessions.h"
#include "kinds/session_sinks.h"

class CChatRichEdit;
class CDORToolBarCtrl;
class CMenu;
class CWnd;

namespace talkpane {

// Toolbar commands the sessions handle.
inline constexpr UINT kCmdSendFiles = 33297;
inline constexpr UINT kCmdSendFileMenu = 33298;
inline constexpr UINT kCmdOpenSendFileFolder = 33295;
inline constexpr UINT kCmdSendFileSettings = 33296;
inline constexpr UINT kCmdMoreA = 120000;
inline constexpr UINT kCmdMoreB = 120001;
inline constexpr UINT kCmdNewDiscussion = 120003;
inline constexpr UINT kCmdGroupPanel = 120004;
inline constexpr UINT kCmdLeaveDiscussion = 120006;
inline constexpr UINT kCmdReceiveMenu = 120007;
inline constexpr UINT kCmdAddContact = 120009;
inline constexpr UINT kCmdQuestionMenu = 120009;
inline constexpr UINT kCmdReport = 120013;
inline constexpr UINT kCmdPutOut = 1006;
inline constexpr UINT kControlShowProfile = 2005;

// The notice strip is hidden by this window message.
inline constexpr UINT kHideNoticeStripMessage = 1126;
// Colour of the opening text (a COLORREF, blue).
inline constexpr COLORREF kOpeningTextColour = 0xF62900;
// Icon of every session tip.
inline constexpr int kSessionTipIcon = 1000;

class CChatSessionKind : public DispatchStub<IChatSession>, public CChatSessionBase {
 public:
  explicit CChatSessionKind(ServiceSource services = talkpane::PlatformService);
  ~CChatSessionKind() override;

  // --- IChatSession, alike for every kind ---
  HRESULT GetKey(DWORD* key, int* type) override;
  HRESULT GetFramePosition(IBaseData** position) override;
  HRESULT GetWindowHandle(HWND* window) override;
  HRESULT Close() override;
  HRESULT SendInput() override;
  HRESULT OnNotify(IBaseData* data) override;
  HRESULT GetWindow(void** window) override;
  // The window's events, each to the kind's routine below: the header's mouse, a toolbar
  // button, a control and the close query; any other event is answered S_OK.
  HRESULT OnWindowEvent(int event, IBaseData* data) override;

  // The reply of Kernel to a send (also called with -3 when the send could not start).
  HRESULT OnSendResult(LONG code, IIMMsgPack* pack, IBaseData* reply);

 protected:
  // The reply code that means the server refused the message's content.
  virtual DWORD InvalidMsgCode() const = 0;
  // The session's toolbar (null while there is none).
  virtual CDORToolBarCtrl* ToolBar() = 0;
  // The window's close request, which asks the close query first.
  virtual void RequestWindowClose() = 0;
  // Window event 1000: the mouse on the header (`mouse` is the event's code).
  virtual HRESULT OnHeaderMouse(BYTE mouse) = 0;
  // Window event 1001: a toolbar button, or its drop-down arrow.
  virtual HRESULT OnToolButton(UINT button, bool dropDown) = 0;
  // Window event 1002: a control of the window.
  virtual void OnControlEvent(DWORD) {}

  DWORD Key() const { return CChatSessionBase::GetKey(); }
  HWND WindowHandle() const { return CChatSessionBase::GetWindowHandle(); }
  // The window as a window of the platform layer (null while there is none).
  CWnd* HostWindow() const;
  CChatRichEdit* MessageView() const;

  // Sends through the Kernel session that `SessionMgr` keeps for the key, with the reply
  // forwarder: without a pack or a session nothing is sent; a send that cannot start shows the
  // message with its failure line.
  template <class SessionMgr>
  SendOutcome SendThroughSessionOf(IIMMsgPack* pack, IBaseData* sendData) {
    if (!pack) return SendOutcome::kNotSent;
    const auto sessions = FindService<SessionMgr>(Services());
    ComPtr<ISession> session;
    if (!sessions || FAILED(sessions->GetSession(Key(), session.Put())) || !session) return SendOutcome::kNotSent;
    return SendThrough(session.get(), pack, sendData);
  }
  // The common ending of a send operation that was refused at once.
  SendOutcome ShowRefusedSend(IIMMsgPack* pack, IBaseData* sendData);
  ISendResultSink* SendReplySink() const { return m_sendReply.get(); }

  // QueryClose of the one-to-one kinds: asks every session-event sink in turn.
  BOOL AskSinksToClose();

  // Shows the tip in the chat window's notice strip.
  void ShowTip(const QString& text, int lifetime);
  void ShowTip(IBaseData* tip);
  void HideNoticeStrip();
  // The opening text in the message view.
  void AppendOpeningText();
  void ShowHandCursor();
  // Makes the chat window's side bar (once) and opens the page on it.
  void OpenSideBarPage(UINT pageId);
  // Shows and restores the window unless it is maximised.
  void ShowWindowRestored();
  // Invalidate, erase and update at once.
  void RedrawNow();

  HRESULT Report(BYTE kind);
  // Opens the menu at the left-bottom corner of the toolbar button, owned by the window; the
  // chosen command with TPM_RETURNCMD, else 0 (also when the window went meanwhile).
  UINT TrackToolMenu(CMenu& menu, UINT buttonId, UINT flags);

  // The own user's name, or the own Uin when it has none.
  QString OwnName() const;
  // "name(uin)" of the own user.
  QString OwnNameWithUin() const;
  // The pack under "iMsgPack".
  static ComPtr<IIMMsgPack> PackOf(IBaseData* data);

 private:
  // The fields of a window event's data; 0 for those it does not hold.
  struct EventData {
    BYTE mouse = 0;
    DWORD control = 0;
    bool dropDown = false;
  };
  static EventData ReadEventData(IBaseData* data);
  SendOutcome SendThrough(ISession* session, IIMMsgPack* pack, IBaseData* sendData);
  // Window event 1003: writes QueryClose's answer to "bCancelClose" when "strEventId" is 1.
  HRESULT HandleCloseQuery(IBaseData* data);

  MemberSinkSlot<CSendResultSink<CChatSessionKind>, ISendResultSink> m_sendReply;
};

// Text of a resource key.
QString Text(const char16_t* key);

}  // namespace talkpane
