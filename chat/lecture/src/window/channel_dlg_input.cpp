// The group window's keys, commands, sending and send modes, messages shown in the view, the
// header's title and topic, the info tip and the faces the picker hands over.
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/talkpane_setting.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "rightpanel/channel_right_dlg.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "storage/config.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/box_menus.h"
#include "window/channel_commands.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/chat_dlg.h"
#include "window/header_text.h"
#include "window/input_tools.h"
#include "window/lecture_controls.h"
#include "window/lecture_lines.h"
#include "window/lecture_video_area.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

// Passes each message through layers until one takes it. PreTranslateMessage sees it first, and
// translateKey consumes Escape, Alt+S and the Enter presses that belong to the topic edit or the
// input box. WindowProc then offers it to the video and lecture control objects, next to its own
// switch, and at last to CTalkDlg. Menu choices, buttons and quick bar tools meet in onCommand.
// The handlers share the controls in m_parts and hand them to free functions that do the work,
// testing the view and input box first where they dereference them.
constexpr WORD kEnUpdate = 0x0400;
constexpr LONG kLastSystemFace = 40;
constexpr UINT kMsgSendFilePath = 1330;

// The input box's last text, shared by all group windows, to see real changes.
QString& lastInputText() {
  // One text for the whole process, built on the first call. It is returned by reference so that
  // the code comparing the input box with it can also update it.
  static QString text;
  return text;
}

}  // namespace

// --- Keys -----------------------------------------------------------------------------------

BOOL CChannelDlg::PreTranslateMessage(MSG* msg) {
  Parts& p = *m_parts;
  // The tips get the message before the keys are looked at, as a tooltip control learns of mouse
  // moves only through relayed messages.
  for (CToolTipCtrl* tip : {&p.toolTip, &p.topicToolTip})
    if (tip->m_hWnd) tip->RelayEvent(msg);
  if (translateKey(msg) == KeyRoute::kConsumed) return TRUE;
  return CBaseDlg::PreTranslateMessage(msg);
}

// The order of the tests matters: Escape and Alt+S work wherever the focus is, then a visible
// topic edit claims Enter, and only then does the input box get it. kBase leaves the message to
// CBaseDlg.
CChannelDlg::KeyRoute CChannelDlg::translateKey(MSG* msg) {
  Parts& p = *m_parts;
  // Without a key watch no modifier is ever seen: Alt+S does nothing special and Ctrl+Enter counts
  // as plain Enter.
  const Qt::KeyboardModifiers modifiers = p.keyWatch ? p.keyWatch->modifiers() : Qt::KeyboardModifiers();
  // With Alt held a key press arrives as WM_SYSKEYDOWN, so testing WM_KEYDOWN alone would miss
  // Alt+S.
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (keyDown && msg->wParam == VK_ESCAPE) return KeyRoute::kConsumed;  // Escape never closes the window
  if (keyDown && msg->wParam == 'S' && modifiers.testFlag(Qt::AltModifier)) {
    Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return KeyRoute::kBase;
  // While the topic is being edited, Enter is reported to the session as a header mouse event
  // elsewhere, so it cannot send the text waiting in the input box.
  if (p.topicEdit.m_hWnd && p.topicEdit.IsWindowVisible()) {
    SendHeaderMouse(Services(), p.key, p.kind, kHeaderMouseElsewhere);
    return KeyRoute::kConsumed;
  }
  const CWnd* target = CWnd::FromHandle(msg->hwnd);
  // The message may be addressed to a child of the input control, so the box and its children both
  // count.
  const bool inInput = p.input && target && (target == p.input.get() || p.input->IsChild(target));
  const auto settings = Service<ITalkpaneSetting>();
  if (!inInput || !settings) return KeyRoute::kBase;
  // Preset because the call's result is ignored: if it writes nothing, Ctrl+Enter is the sending
  // key.
  BOOL byEnter = FALSE;
  (void)settings->GetSendMsgByEnter(&byEnter);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  // With the setting on, Enter sends and Ctrl+Enter breaks the line; with it off, the two swap.
  if (byEnter ? !ctrl : ctrl) {
    Send();
    return KeyRoute::kConsumed;
  }
  // Any other Enter starts a new line in the input box.
  if (QTextEdit* edit = p.input->textEdit()) edit->textCursor().insertBlock();
  return KeyRoute::kConsumed;
}

// --- Window messages and commands -------------------------------------------------------------

LRESULT CChannelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The video object comes first, and a message it takes never reaches the lecture controls. Both
  // objects must exist before the window gets messages, as neither pointer is tested.
  if (m_video->OnMessage(message, wParam) || m_controls->OnMessage(message, wParam, lParam)) return 0;
  // Only meaningful for mouse messages. The non-client ones carry screen coordinates here and are
  // converted in their own case.
  const CPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_SYSCOMMAND:
      // A restored window owes the side bar's file page a relayout, as the chat window does.
      if (CChannelRightDlg* panel = RightPanel(); panel && panel->SideBar())
        panel->SideBar()->OnHostSysCommand(UINT(wParam));
      break;
    case WM_MOVE:
      closeFacePicker();
      m_parts->giftDialog.reset();
      break;
    case WM_TIMER:
      if (wParam == kLectureItemTimer) {
        onLectureItemTimer();
        return 0;
      }
      // Killing the timer first makes it fire once; the window then accepts input again.
      if (wParam == kReenableTimer) {
        (void)KillTimer(kReenableTimer);
        EnableWindow(TRUE);
        return 0;
      }
      if (m_parts->stockPopup.OnTimer(wParam, m_parts->view.get())) return 0;
      break;
    case WM_COMMAND:
      // The teaching tool bar's commands do not fit in the low word.
      if (m_commands->OnWindowCommand(DWORD(wParam))) return 0;
      // The low word is the control or menu id, the high word the notification code. A command
      // nobody handles goes on to the base class.
      if (onCommand(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)))) return 0;
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // ENLINK begins with an NMHDR, so lParam may be read as one once the code is known to be
      // EN_LINK.
      if (header && header->idFrom == kChannelViewId && header->code == EN_LINK) {
        if (m_parts->view) m_parts->view->OnLinkNotify(*reinterpret_cast<const ENLINK*>(lParam));
        return 0;
      }
      if (header && header->code == DTBN_DROPDOWN &&
          m_commands->OnToolBarDropDown(UINT(header->idFrom),
                                        UINT(reinterpret_cast<const tagToolBarNotify*>(lParam)->nCommand)))
        return 0;
      break;
    }
    case kMsgGiftSent:
      // wParam carries a pointer to zero-terminated UTF-16 text; a null pointer adds no notice.
      if (const auto* text = reinterpret_cast<const char16_t*>(wParam); text && m_parts->view)
        AppendGiftNotice(*m_parts->view, QString::fromUtf16(text));
      return 0;
    case kMsgOpenQuestion:
      m_commands->OpenQuestion(wParam != 0);
      return 0;
    case kMsgOpenGroupManage:
      m_commands->OpenGroupManage(wParam);
      return 0;
    case kMsgSendFilePath:
      // Files go out only from person-to-person windows.
      return 0;
    case kMsgViewLinkEvent:
      onViewNotice(wParam, lParam);
      return 0;
    case kMsgFacePicked:
      onFacePicked(wParam, lParam);
      return 0;
    case kMsgInputMenu:
    case kMsgViewMenu: {
      Parts& p = *m_parts;
      const UINT chosen = p.boxMenus.Show(*this, message, wParam, lParam, p.view.get(), p.input.get());
      // Zero means nothing was chosen. A chosen item runs through onCommand with code 0, just like
      // a button press.
      if (chosen) (void)onCommand(chosen, 0);
      return 0;
    }
    case kMsgPutStoredMessage:
      if (m_parts->input) QuoteStoredMessage(Services(), *m_parts->input, LONG(wParam));
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: {
      // The header and splitter rectangles are in client coordinates, so the screen point must be
      // converted before it is tested.
      CPoint point = client;
      ScreenToClient(&point);
      if (onNonClientMouse(message, point)) return 0;
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // A mouse move goes on to the base class even when it was used here; only a button release
      // is swallowed.
      if (onNonClientMouse(message, client) && message == WM_LBUTTONUP) return 0;
      break;
    default:
      break;
  }
  return CTalkDlg::WindowProc(message, wParam, lParam);
}

bool CChannelDlg::onCommand(UINT id, UINT code) {
  if (id == kChannelInputId) {
    // Other notifications of the input box return false at once, so they reach the base class
    // without being tried as menu commands.
    const bool changed = code == kEnUpdate || code == EN_CHANGE;
    if (changed && m_parts->input) ReplaceFaceShortcutsOnChange(Services(), *m_parts->input, lastInputText());
    return changed;
  }
  // The send mode commands are tried before the switch, so an id taken here never reaches the
  // cases below.
  if (RunSendModeCommand(Services(), id, m_parts->send)) return true;
  switch (id) {
    case kChannelSendId:
      Send();
      return true;
    case kChannelSendModeId:
      talkpane::TrackSendModeMenu(Services(), this, m_parts->sendMode);
      return true;
    case kChannelPanelToggleId:
      TogglePanel();
      return true;
    case kChannelCloseId:
      OnBnClickedButtonClose();
      return true;
    case kQuickFont:
    case kQuickFace:
    case kQuickPicture:
    case kQuickCapture:
      UseQuickBarTool(id);
      return true;
    case kMenuFont:
      UseQuickBarTool(kQuickFont);
      return true;
    default:
      return m_parts->boxMenus.Command(id, m_parts->view.get(), m_parts->input.get());
  }
}

void CChannelDlg::UseQuickBarTool(UINT tool) {
  Parts& p = *m_parts;
  if (!p.input) return;
  switch (tool) {
    case kQuickFont:
      // When the owner is reported gone, the method returns at once, because releasing the button
      // would still reach into p. The picture and capture tools follow the same rule.
      if (ChooseInputFont(Services(), *p.input, m_hWnd).OwnerGone()) return;
      break;
    case kQuickFace:
      // The picker answers with the picked face; its button stays pressed until then.
      if (OpenFacePicker(Services(), this)) p.facePickerOpen = true;
      return;
    case kQuickPicture:
      if (InsertChosenPicture(*p.input, m_hWnd).OwnerGone()) return;
      break;
    case kQuickCapture:
      if (CaptureIntoInput(Services(), *p.input, this).OwnerGone()) return;
      break;
    default:
      return;
  }
  ReleaseQuickBarButton(p.quickBar.get(), tool);
}

// The flag limits the close to a picker opened from this window; otherwise a move of the window
// would close one it never opened.
void CChannelDlg::closeFacePicker() {
  if (!m_parts->facePickerOpen) return;
  CloseFacePicker(Services());
  m_parts->facePickerOpen = false;
}

// A stock hover is dealt with inside the window and never passed on, even without a view; other
// link events go to NotifyViewLink with the group's key and kind.
void CChannelDlg::onViewNotice(WPARAM type, LPARAM id) {
  if (type == kLinkEventStockHover) {
    if (m_parts->view) m_parts->stockPopup.Hover(*m_parts->view, DWORD(id));
    return;
  }
  NotifyViewLink(Services(), m_parts->key, m_parts->kind, type, id);
}

// Face 40 is inserted by its number and path is ignored; face 41 needs path, and a null one
// inserts nothing. The focus goes back to the input box in both cases.
void CChannelDlg::onFacePicked(WPARAM face, LPARAM path) {
  Parts& p = *m_parts;
  if (!p.input) return;
  // Faces up to 40 are system faces; above, the picker hands over a picture's path.
  if (LONG(face) <= kLastSystemFace)
    (void)RichEditInsertSysFace(*p.input, LONG(face));
  else if (const auto* file = reinterpret_cast<const char16_t*>(path))
    (void)RichEditInsertPicture(*p.input, QString::fromUtf16(file));
  if (p.input->m_hWnd) p.input->SetFocus();
}

// --- Sending and send modes -------------------------------------------------------------------

void CChannelDlg::Send() {
  SendInputOrTellOffline(Services(), m_parts->view.get(), m_parts->input.get(), m_parts->key, m_parts->kind);
}

// --- What the view shows ----------------------------------------------------------------------

void CChannelDlg::ShowMessageWithHeader(IIMMsgPack* pack, const QString& header) {
  // Cancelled before the new message moves the text the popup belongs to.
  m_parts->stockPopup.Cancel();
  if (pack && m_parts->view) AppendOwnMessage(Services(), *m_parts->view, pack, header);
}

void CChannelDlg::InsertTextWithStockLinks(const QString& text, const CHARFORMATW& format) {
  if (m_parts->view) AppendTextWithStockLinks(Services(), *m_parts->view, text, format);
}

void CChannelDlg::SetTitleAndTopic(const QString& title, const QString& topic) {
  Parts& p = *m_parts;
  SetWindowText(title);
  p.groupName = title;
  // The prefix is three characters long, and drawHeader cuts exactly three off for the tooltip, so
  // the two must change together.
  if (!topic.isEmpty()) p.topicLine = u" - "_s + topic;
  if (!p.topicToolTip.m_hWnd) {
    (void)p.topicToolTip.Create(this, TTS_ALWAYSTIP);
    p.topicToolTip.SetMaxTipWidth(150);
    p.topicToolTip.Activate(TRUE);
    if (!topic.isEmpty()) {
      // The topic's place is not known until drawHeader has measured it, so the tool starts with
      // an empty rectangle and is replaced at the next paint.
      const RECT none{};
      (void)p.topicToolTip.AddTool(this, topic, &none, kChannelTopicToolId);
    }
  }
  if (p.toolTip.m_hWnd) p.toolTip.SetMaxTipWidth(300);
  // Asks for the paint at once, which also recomputes the name and topic rectangles the mouse is
  // tested against.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CChannelDlg::ShowInfoTip(POINT point, const QString& text, int arrowDirection) {
  CXInfoTip& tip = m_parts->infoTip;
  if (!tip.m_hWnd) return;
  tip.SetIcon(nullptr);
  tip.SetAorrowDirection(arrowDirection);
  tip.Show(text, 1, &point);
}

void CChannelDlg::ShowInfoTip(int x, int y, const QString& text) {
  // The session's tips point down at the send button.
  ShowInfoTip(POINT{x, y}, text, 1);
}
