// The chat window's keys, sending, send mode, dropped files, appended messages with stock
// links, stored messages put into the input box, and the stock popup's timers.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/file_transfer.h"
#include "interfaces/homedeck.h"
#include "interfaces/talkpane_setting.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/chat_dlg.h"
#include "window/chat_dlg_parts.h"
#include "window/message_box_ops.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;

namespace {

// Counted in UTF-16 units: a path of 520 is still sent, one of 521 is skipped without a message.
constexpr int kMaxDroppedPath = 520;

// Files dragged onto the window are sent one by one; other data is refused.
class DropFilter : public QObject {
 public:
  // The filter does not own the window. It is itself held by the window's parts, see
  // installDropTarget.
  explicit DropFilter(CChatDlg* owner) : m_owner(owner) {}
  // Returning true ends the event here; false passes it on to the widget's own handling.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // In Qt the enter and move events both derive from QDropEvent, so one cast serves the two
        // cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (hasFiles(drag->mimeData())) {
          // Forces a copy, so the drag source does not treat its files as moved.
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!hasFiles(drop->mimeData())) return false;
        for (const QUrl& url : drop->mimeData()->urls()) {
          const QString path = url.toLocalFile();
          // A URL that is not a local file gives an empty path, so a mixed drop sends just its
          // files. The string lives only for this turn of the loop; whoever handles the message
          // must copy what it wants to keep.
          if (!path.isEmpty() && path.size() <= kMaxDroppedPath)
            m_owner->SendMessage(talkpane::kMsgFileDropped, reinterpret_cast<WPARAM>(path.utf16()), 0);
        }
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // One local file is enough: a web link dragged together with a file is accepted, a web link
  // alone is not.
  static bool hasFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) return true;
    return false;
  }
  CChatDlg* m_owner;
};

}  // namespace

// --- Keys -----------------------------------------------------------------------------------

BOOL CChatDlg::PreTranslateMessage(MSG* msg) {
  // translateKey decides and this method only maps the result: consumed ends the message, dispatch
  // lets it go to its control without asking the base class, and base leaves the decision to
  // CBaseDlg.
  switch (translateKey(msg)) {
    case KeyRoute::kConsumed:
      return TRUE;
    case KeyRoute::kDispatch:
      return FALSE;
    case KeyRoute::kBase:
      break;
  }
  return CBaseDlg::PreTranslateMessage(msg);
}

bool CChatDlg::inputHasFocus(const MSG& msg) const {
  // A key goes to the focused window, so the message's window tells.
  const CWnd* box = m_parts->input.get();
  const CWnd* target = CWnd::FromHandle(msg.hwnd);
  // Focus may sit on the box itself or on a child inside it. A missing box or an unknown handle
  // gives false, so a true result also proves that p.input exists.
  return box && target && (target == box || box->IsChild(target));
}

// Handles Enter, Alt+S, Escape and the release of the left button, in that order. Whatever it does
// not consume goes to the base class, except Enter when the settings service is missing.
CChatDlg::KeyRoute CChatDlg::translateKey(MSG* msg) {
  Parts& p = *m_parts;
  // The watch is created by installDropTarget; until then every key counts as pressed without
  // modifiers.
  const Qt::KeyboardModifiers modifiers = p.keyWatch ? p.keyWatch->modifiers() : Qt::KeyboardModifiers();
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    // Must come before the send logic: while the topic edit is visible, Enter ends the topic
    // editing and must not send the message.
    if (p.topicEdit.m_hWnd && p.topicEdit.IsWindowVisible()) {
      talkpane::SendHeaderMouse(Services(), p.key, p.kind, talkpane::kHeaderMouseElsewhere);
      return KeyRoute::kConsumed;
    }
    // Without the settings Enter is left to the focused control.
    const auto settings = Service<ITalkpaneSetting>();
    if (!settings) return KeyRoute::kDispatch;
    if (!inputHasFocus(*msg)) return KeyRoute::kBase;
    // An answer that is not filled in leaves FALSE, which means that Ctrl+Enter sends.
    BOOL byEnter = FALSE;
    (void)settings->GetSendMsgByEnter(&byEnter);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // The two modes mirror each other. With byEnter set, plain Enter sends (false against false)
    // and Ctrl+Enter breaks the line. With it unset, plain Enter breaks the line (false against
    // true) and Ctrl+Enter sends.
    if (ctrl != !byEnter) {
      // The key starts a new line in the input box.
      if (QTextEdit* edit = p.input->textEdit()) edit->textCursor().insertBlock();
      return KeyRoute::kConsumed;
    }
    Send();
    return KeyRoute::kConsumed;
  }
  // Unlike Enter, this shortcut does not ask which control has the focus.
  if (msg->message == WM_KEYDOWN && msg->wParam == 'S' && modifiers.testFlag(Qt::AltModifier)) {
    Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    const QTextEdit* edit = p.input ? p.input->textEdit() : nullptr;
    const auto homedeck = Service<IHomedeckMgr>();
    // The question is asked only when typed content would be lost; otherwise Escape goes straight
    // to the base class.
    if (!edit || edit->document()->isEmpty() || !homedeck) return KeyRoute::kBase;
    // The message box runs its own event loop, in which this window can be destroyed. The captured
    // homedeck is a local variable, so it outlives the call.
    const auto asked = port::ui::RunNested(this, [&homedeck] {
      return homedeck->ShowMessageBox(u"提示"_s, DOR::LoadStringW(u"Escape_Ask"_s), 2, nullptr);
    });
    // OwnerGone must be tested first: it guards both the reading of the result and the call on
    // this window. The key is consumed whatever the answer was.
    if (!asked.OwnerGone() && SUCCEEDED(*asked)) RequestClose();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_LBUTTONUP) {
    CPoint point(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    // The point is relative to the window that got the message, while topicRect is relative to
    // this one, so it is converted by way of screen coordinates.
    if (CWnd* target = CWnd::FromHandle(msg->hwnd); target && target != this) {
      target->ClientToScreen(&point);
      ScreenToClient(&point);
    }
    // The release is only reported, never consumed, so the control under the mouse still gets its
    // click.
    if (!p.topicRect.PtInRect(point))
      talkpane::SendHeaderMouse(Services(), p.key, p.kind, talkpane::kHeaderMouseElsewhere);
  }
  return KeyRoute::kBase;
}

// --- Sending --------------------------------------------------------------------------------

void CChatDlg::Send() {
  talkpane::SendInputOrTellOffline(Services(), m_parts->view.get(), m_parts->input.get(), m_parts->key, m_parts->kind);
}

// --- Files, faces, face shortcuts -----------------------------------------------------------

void CChatDlg::sendFile(const QString& path) {
  // For the other kinds of session the file is dropped without a message.
  if (m_parts->kind != kChatSessionBuddy && m_parts->kind != kChatSessionTemp) return;
  if (const auto transfer = Service<IFileTransferFrameMgr>()) (void)transfer->SendFile(m_parts->key, BStr(path).get());
}

void CChatDlg::onFacePicked(WPARAM face, LPARAM path) {
  Parts& p = *m_parts;
  if (!p.input) return;
  // A custom face comes with its picture; system face number n is face n - 1.
  if (const auto* file = reinterpret_cast<const char16_t*>(path))
    (void)RichEditInsertPicture(*p.input, QString::fromUtf16(file));
  else if (face >= 1)
    (void)RichEditInsertSysFace(*p.input, LONG(face) - 1);
  // Gives the focus back so that the user can go on typing after the picked face.
  if (p.input->m_hWnd) p.input->SetFocus();
}

void CChatDlg::onInputUpdated() {
  // rememberedInput is kept in the parts, so it lasts from one change notification to the next.
  if (m_parts->input) talkpane::ReplaceFaceShortcutsOnChange(Services(), *m_parts->input, m_parts->rememberedInput);
}

// --- Appending ------------------------------------------------------------------------------

void CChatDlg::AppendSentMessage(IIMMsgPack* pack, const QString& senderName) {
  // Done before the view's content changes, and even when there is no pack to append.
  clearStockPopup();
  if (pack && m_parts->view) talkpane::AppendOwnMessage(Services(), *m_parts->view, pack, senderName);
}

void CChatDlg::AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format) {
  if (m_parts->view) talkpane::AppendTextWithStockLinks(Services(), *m_parts->view, text, format);
}

void CChatDlg::putStoredMessage(LONG id) {
  if (m_parts->input) talkpane::QuoteStoredMessage(Services(), *m_parts->input, id);
}

// --- Stock popup ----------------------------------------------------------------------------

void CChatDlg::clearStockPopup() { m_parts->stockPopup.Cancel(); }

void CChatDlg::onStockHover(DWORD stockId) {
  if (m_parts->view) m_parts->stockPopup.Hover(*m_parts->view, stockId);
}

void CChatDlg::onStockTimer(UINT_PTR id) { (void)m_parts->stockPopup.OnTimer(id, m_parts->view.get()); }

void CChatDlg::installDropTarget() {
  Parts& p = *m_parts;
  QWidget* w = widget();
  // dropFilter also serves as the mark that the setup is done, so a second call changes nothing.
  if (!w || p.dropFilter) return;
  p.dropFilter = std::make_unique<DropFilter>(this);
  // Without this Qt delivers no drag or drop events to the widget, and the filter would never see
  // a file.
  w->setAcceptDrops(true);
  // Qt does not take ownership of an event filter, so the parts must keep it alive for as long as
  // it is to work.
  w->installEventFilter(p.dropFilter.get());
  // translateKey reads its modifiers from this watch, so Ctrl+Enter and Alt+S depend on this call.
  p.keyWatch = std::make_unique<talkpane::KeyModifierWatch>(w);
}
