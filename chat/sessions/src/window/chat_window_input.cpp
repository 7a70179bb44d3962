/*
 * Decides what the chat window does with keys, mouse releases and dropped files before its
 * controls get them. Install hooks a drop filter and a modifier watch onto the window's widget,
 * and TranslateKey then sorts each message into consumed, dispatched or left to the base class.
 * The two share no data: drops go to the window as messages, while keys read the window's parts
 * and the modifiers the watch last saw. Until Install has found a widget, the modifiers read as
 * none, so Alt+S and Ctrl+Enter are not recognised.
 */
#include "window/chat_window_input.h"

#include <memory>
#include <utility>

#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include "interfaces/homedeck.h"
#include "interfaces/talkpane_setting.h"
#include "port/ui/nested_loop.h"
#include "storage/config.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "window/chat_dlg_parts.h"
#include "window/header_text.h"
#include "window/message_box_ops.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

constexpr int kMaxDroppedPath = 520;

// Files dragged onto the window are sent one by one; other data is refused.
class DropFilter : public QObject {
 public:
  explicit DropFilter(CChatDlg* owner) : m_owner(owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (HasFiles(drag->mimeData())) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Returning false hands the drop on to the widget's own handling; from here on the drop
        // counts as handled even if each path is skipped below.
        if (!HasFiles(drop->mimeData())) return false;
        for (const QUrl& url : drop->mimeData()->urls()) {
          const QString path = url.toLocalFile();
          // The message carries a raw pointer into the loop's own `path`, so a handler that needs
          // the text later must copy it. Longer paths are skipped without notice: 520 UTF-16 units
          // pass, 521 do not.
          if (!path.isEmpty() && path.size() <= kMaxDroppedPath)
            m_owner->SendMessage(kMsgFileDropped, reinterpret_cast<WPARAM>(path.utf16()), 0);
        }
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  static bool HasFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) return true;
    return false;
  }
  CChatDlg* m_owner;
};

}  // namespace

ChatWindowInput::ChatWindowInput(CChatDlg& window, CChatDlg::Parts& parts, ServiceSource services)
    : m_window(window), m_parts(parts), m_services(std::move(services)) {}

// Defined here because the header merely declares KeyModifierWatch, and its unique_ptr needs the
// complete type to delete it.
ChatWindowInput::~ChatWindowInput() = default;

bool ChatWindowInput::InputHasFocus(const MSG& msg) const {
  // A key goes to the focused window, so the message's window tells.
  const CWnd* box = m_parts.input.get();
  const CWnd* target = CWnd::FromHandle(msg.hwnd);
  return box && target && (target == box || box->IsChild(target));
}

ChatWindowInput::KeyRoute ChatWindowInput::TranslateKey(MSG* msg) {
  CChatDlg::Parts& p = m_parts;
  const Qt::KeyboardModifiers modifiers = m_keyWatch ? m_keyWatch->Modifiers() : Qt::KeyboardModifiers();
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    // While the topic is being edited, Enter ends that editing and must not send the message, so
    // this test comes before the send rules.
    if (p.topicEdit.m_hWnd && p.topicEdit.IsWindowVisible()) {
      SendHeaderMouse(m_services, p.key, p.kind, kHeaderMouseElsewhere);
      return KeyRoute::kConsumed;
    }
    // Without the settings Enter is left to the focused control.
    const auto settings = FindService<ITalkpaneSetting>(m_services);
    if (!settings) return KeyRoute::kDispatch;
    // Passing this test also proves that p.input is not null, which the lines below rely on.
    if (!InputHasFocus(*msg)) return KeyRoute::kBase;
    BOOL byEnter = FALSE;
    (void)settings->GetSendMsgByEnter(&byEnter);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // With byEnter set, plain Enter sends and Ctrl+Enter breaks the line; with it clear the two
    // swap. If the setting can't be read, byEnter stays FALSE and Ctrl+Enter sends.
    if (ctrl != !byEnter) {
      // The key starts a new line in the input box.
      if (QTextEdit* edit = p.input->GetTextEdit()) edit->textCursor().insertBlock();
      return KeyRoute::kConsumed;
    }
    m_window.Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == 'S' && modifiers.testFlag(Qt::AltModifier)) {
    m_window.Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    const QTextEdit* edit = p.input ? p.input->GetTextEdit() : nullptr;
    const auto homedeck = FindService<IHomedeckMgr>(m_services);
    if (!edit || edit->document()->isEmpty() || !homedeck) return KeyRoute::kBase;
    const auto asked = port::ui::RunNested(&m_window, [&homedeck] {
      return homedeck->ShowMessageBox(u"提示"_s, DOR::LoadStringW(u"Escape_Ask"_s), 2, nullptr);
    });
    // The window may have been destroyed while the question was open, so OwnerGone is tested
    // before m_window is touched again.
    if (!asked.OwnerGone() && SUCCEEDED(*asked)) m_window.RequestClose();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_LBUTTONUP) {
    CPoint point(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    // The point is relative to the control that was hit, while topicRect is in the window's client
    // coordinates, hence the detour over the screen.
    if (CWnd* target = CWnd::FromHandle(msg->hwnd); target && target != &m_window) {
      target->ClientToScreen(&point);
      m_window.ScreenToClient(&point);
    }
    // The click is reported but not consumed, so the control under it still gets it.
    if (!p.topicRect.PtInRect(point)) SendHeaderMouse(m_services, p.key, p.kind, kHeaderMouseElsewhere);
  }
  return KeyRoute::kBase;
}

void ChatWindowInput::Install() {
  QWidget* w = m_window.Widget();
  // m_dropFilter doubles as the installed mark: a second call does nothing, and a call made before
  // the widget exists can be repeated later.
  if (!w || m_dropFilter) return;
  m_dropFilter = std::make_unique<DropFilter>(&m_window);
  w->setAcceptDrops(true);
  w->installEventFilter(m_dropFilter.get());
  m_keyWatch = std::make_unique<KeyModifierWatch>(w);
}

}  // namespace talkpane
