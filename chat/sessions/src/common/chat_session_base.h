// What the four chat sessions have in common: the window (the chat window for buddy,
// temporary and discussion sessions, the group window for groups), its creation and
// placement, the queue of received items shown one per display-timer tick, sending the input
// box, the saved window position and closing. Each kind supplies the overridables.
#pragma once

#include <memory>

#include <QString>

#include "common/display_queue.h"
#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/deferred_delete.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatDlg;
class CChatRichEdit;
class QWidget;
struct IBaseData;
struct IIMMsgPack;

namespace talkpane {

class IGroupWindow;

// What became of a pack handed to SendMsgPack. The input box is cleared only when the pack
// reached Kernel (kSent) or the view (kShownNotSent: shown with its failure line); with
// kNotSent nothing was shown, the input stays and SendInput answers E_FAIL.
enum class SendOutcome { kNotSent, kSent, kShownNotSent };

}  // namespace talkpane

class ZV_TEST_API CChatSessionBase {
 public:
  // The session finds the settings, the session manager and the windows' services through
  // `services`.
  explicit CChatSessionBase(ServiceSource services = talkpane::PlatformService);
  virtual ~CChatSessionBase();
  CChatSessionBase(const CChatSessionBase&) = delete;
  CChatSessionBase& operator=(const CChatSessionBase&) = delete;

  // --- Supplied by each kind, in this order ---
  // TRUE lets the window close.
  virtual BOOL QueryClose() = 0;
  // Hands the pack to Kernel's session of the kind.
  virtual talkpane::SendOutcome SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) = 0;
  // May rewrite the pack in place; FALSE cancels the send.
  virtual BOOL FilterMsgPack(IIMMsgPack* pack) = 0;
  // Creates and places the window through CreateWindow, then fills it.
  virtual HRESULT OnOpen() = 0;
  // Creates the window's toolbar and side bar.
  virtual HRESULT OnCreateTools() = 0;

  // --- The common part ---
  // Creates, places and shows the window and starts the display timer; S_OK, or E_FAIL when
  // the position could not be stored (the window still shows and displays).
  HRESULT CreateWindow();
  // The stored window rectangle of the key as "nLeft", "nTop", "nRight", "nBottom".
  HRESULT GetFramePosition(IBaseData** position);
  // Tells the session-event sinks 6, stops the display and destroys the window, tells them 7.
  HRESULT Close();
  // A received item for display in turn.
  HRESULT QueueReceivedItem(IBaseData* item);
  // Builds, checks and sends the input box; S_OK once the message reached Kernel or the view
  // (the input box is then cleared), else E_FAIL with the input kept.
  HRESULT SendInput();
  // TRUE when the input box gives a message; else tells the user why.
  BOOL CheckInput();
  // Shows the pack of the send data as the own user's message.
  HRESULT ShowOwnMessage(IBaseData* sendData);

  DWORD GetKey() const { return m_key; }
  LONG GetSessionType() const { return m_type; }
  CChatDlg* ChatWindow() const { return m_chatWindow.get(); }
  talkpane::IGroupWindow* GroupWindow() const { return m_groupWindow.get(); }
  // The window's handle; null while there is no window.
  HWND GetWindowHandle() const;

 protected:
  const ServiceSource& Services() const { return m_services; }
  // Initialize stores key and type before OnOpen.
  void SetKey(DWORD key, LONG type) {
    m_key = key;
    m_type = type;
  }

 private:
  bool IsGroup() const;
  HRESULT CreateChatWindow();
  HRESULT CreateGroupWindow();
  void ShowReceivedItem(IBaseData* item);
  void FireSessionEvent(int event);
  CChatRichEdit* MessageView() const;
  CChatRichEdit* InputBox() const;
  QWidget* WindowWidget() const;
  // The information tip at the send button's upper-left corner.
  void ShowSendTip(const QString& text);
  void AppendNoticeLine(const QString& text);
  void ClearInput();
  // The notice of a picture limit: `oneTooLarge` for a single picture over the size limit.
  void ShowPictureLimit(const QString& text, bool oneTooLarge);

  const ServiceSource m_services;
  // A window closed from one of its handlers or nested loops is freed once they are done.
  port::ui::DeferredPtr<CChatDlg> m_chatWindow;
  port::ui::DeferredPtr<talkpane::IGroupWindow> m_groupWindow;
  DWORD m_key = 0;
  LONG m_type = -1;
  talkpane::DisplayQueue m_display;
};
