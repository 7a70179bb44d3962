#include "port/ui/edit.h"

#include <climits>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "port/ui/gdi.h"
#include "wnd_widget.h"

namespace {

// The text field of an edit window.
class EditLine : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

// What accessibility tools see of a password field: its role and state, never its text.
class PasswordAccessible : public QAccessibleWidget {
 public:
  explicit PasswordAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}
  QString text(QAccessible::Text) const override { return {}; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.passwordEdit = true;
    s.editable = true;
    return s;
  }
};

QAccessibleInterface* passwordAccessibleFactory(const QString&, QObject* object) {
  auto* line = dynamic_cast<EditLine*>(object);
  if (!line || line->echoMode() == QLineEdit::Normal) return nullptr;
  return new PasswordAccessible(line);
}

void installPasswordAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(passwordAccessibleFactory);
}

// The character a key press types, as the system's WM_CHAR gives it: control letters as
// 1…26, backspace 8; empty for keys that type nothing.
QString typedCharacters(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers();
  const int key = e->key();
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(char16_t(key - Qt::Key_A + 1)));
    return {};
  }
  if (key == Qt::Key_Backspace) return QString(QChar(char16_t(8)));
  QString text;
  for (const QChar c : e->text())
    if (c.isPrint()) text += c;
  return text;
}

// Offers a menu message to PreTranslateMessage of the window and its ancestors (input
// messages pass it before they reach the field).
bool preTranslate(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = window->m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  GetCursorPos(&msg.pt);
  for (CWnd* w = window; w; w = w->GetParent()) {
    if (w->PreTranslateMessage(&msg)) return true;
    if (!w->widget() || w->widget()->isWindow()) break;
  }
  return false;
}

}  // namespace

namespace port::ui {
void MessageBeep() { QApplication::beep(); }
}  // namespace port::ui

// Turns the text field's input into the edit window's messages.
class CEdit::InputFilter : public QObject {
 public:
  explicit InputFilter(CEdit* edit) : m_edit(edit) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (m_forwarding) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        const UINT vk = VirtualKeyFromQtKey(static_cast<QKeyEvent*>(event)->key());
        if (vk) m_edit->Dispatch(WM_KEYUP, vk, 1);
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return mouse(static_cast<QMouseEvent*>(event));
      case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        const WPARAM wnd = reinterpret_cast<WPARAM>(m_edit->m_hWnd);
        const LPARAM pos = port::ui::pointParam(e->globalPos());
        if (preTranslate(m_edit, WM_CONTEXTMENU, wnd, pos)) return true;
        return !run(WM_CONTEXTMENU, wnd, pos);
      }
      case QEvent::FocusIn:
        m_edit->Dispatch(WM_SETFOCUS, 0, 0);
        return false;
      case QEvent::FocusOut:
        m_edit->Dispatch(WM_KILLFOCUS, 0, 0);
        return false;
      default:
        return false;
    }
  }

 private:
  // Dispatches the message; true when the base handling ran (the field may act).
  bool run(UINT message, WPARAM wParam, LPARAM lParam) {
    QPointer<QLineEdit> line = m_edit->m_line;
    m_edit->m_defaultRan = false;
    m_edit->Dispatch(message, wParam, lParam);
    return line && m_edit->m_defaultRan;
  }

  bool keyPress(QKeyEvent* e) {
    QPointer<QLineEdit> line = m_edit->m_line;
    m_edit->m_shiftHeld = e->modifiers() & Qt::ShiftModifier;
    const UINT vk = VirtualKeyFromQtKey(e->key());
    if (vk && !run(WM_KEYDOWN, vk, 1)) return true;
    if (!line) return true;
    const QString chars = typedCharacters(e);
    if (!chars.isEmpty()) {
      for (const QChar c : chars) {
        if (!line) break;
        m_edit->Dispatch(WM_CHAR, c.unicode(), 1);
      }
      return true;
    }
    // Tab and Shift+Tab move to the next or previous tab stop of the window.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
    // Keys that type nothing (arrows, Home, End, Delete) move and edit in the field;
    // Enter and Escape end here, as in the system's edit.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) return true;
    m_forwarding = true;
    QCoreApplication::sendEvent(line, e);
    m_forwarding = false;
    return true;
  }

  bool mouse(QMouseEvent* e) {
    // The system's edit has no middle-button paste of the X11 selection.
    if (e->button() == Qt::MiddleButton || (e->buttons() & Qt::MiddleButton)) return true;
    UINT message = WM_MOUSEMOVE;
    const bool right = e->button() == Qt::RightButton;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        break;
      case QEvent::MouseButtonRelease:
        message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
        break;
      case QEvent::MouseButtonDblClick:
        message = right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        break;
      default:
        break;
    }
    const QPoint client = m_edit->m_line->mapToParent(e->position().toPoint());
    return !run(message, port::ui::keyState(e->buttons(), e->modifiers()), port::ui::pointParam(client));
  }

  CEdit* m_edit;
  bool m_forwarding = false;
};

CEdit::CEdit() = default;

CEdit::~CEdit() {
  if (m_hWnd) DestroyWindow();
  delete m_filter;
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("Edit"), {}, style, rect, parent, id);
}

void CEdit::createLine() {
  installPasswordAccessibility();
  m_line = new EditLine(widget());
  m_line->setFrame(false);
  m_line->setAutoFillBackground(false);
  QPalette palette = m_line->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  m_line->setPalette(palette);
  m_line->setMaxLength(30000);
  if (GetStyle() & ES_PASSWORD) {
    m_line->setEchoMode(QLineEdit::Password);
    m_line->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_line->setAcceptDrops(false);
    // An interface made while the field was ordinary would expose the text: drop it.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(m_line);
    if (existing && !dynamic_cast<PasswordAccessible*>(existing))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
  }
  m_line->setReadOnly((GetStyle() & ES_READONLY) != 0);
  m_line->setText(GetWindowText());
  if (!m_filter) m_filter = new InputFilter(this);
  m_line->installEventFilter(m_filter);
  m_line->setFocusPolicy(controlFocusPolicy());
  widget()->setFocusProxy(m_line);
  widget()->setFocusPolicy(controlFocusPolicy());
  QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this] { syncText(); });
  layoutLine();
  m_line->show();
}

void CEdit::syncText() {
  if (m_settingText || !m_line) return;
  const QString text = m_line->text();
  CWnd::WindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.utf16()));
  NotifyParent(EN_CHANGE);
}

void CEdit::layoutLine() {
  if (!m_line || !widget()) return;
  m_line->setGeometry(0, 0, widget()->width(), widget()->height());
  m_line->setTextMargins(m_leftMargin, 0, m_rightMargin, 0);
}

UINT CEdit::GetLimitText() const { return m_line ? UINT(m_line->maxLength()) : 0; }

void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  if (!m_line) return;
  if (m_line->hasSelectedText()) {
    start = m_line->selectionStart();
    end = m_line->selectionEnd();
  } else {
    start = end = m_line->cursorPosition();
  }
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      createLine();
      return result;
    }
    case WM_SIZE:
      layoutLine();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETTEXT:
      if (m_line) {
        m_settingText = true;
        m_line->setText(lParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)) : QString());
        m_settingText = false;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETFONT:
      if (m_line && wParam) m_line->setFont(reinterpret_cast<CFont*>(wParam)->font());
      return CWnd::WindowProc(message, wParam, lParam);
    case EM_LIMITTEXT:
      if (m_line) m_line->setMaxLength(wParam ? int(std::min<WPARAM>(wParam, INT_MAX)) : INT_MAX);
      return 0;
    case EM_SETREADONLY:
      if (m_line) m_line->setReadOnly(wParam != 0);
      ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
      Invalidate();
      return TRUE;
    case EM_SETSEL:
      if (!m_line) return 0;
      if (int(wParam) < 0) {
        m_line->deselect();
      } else {
        const int size = int(m_line->text().size());
        const int start = std::min(int(wParam), size);
        const int end = int(lParam) < 0 ? size : std::min(int(lParam), size);
        m_line->setSelection(start, end - start);
      }
      return 0;
    case EM_GETSEL: {
      int start = 0;
      int end = 0;
      GetSel(start, end);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
      return LRESULT(MAKELONG(WORD(start), WORD(end)));
    }
    case EM_SETMARGINS:
      if (wParam & EC_LEFTMARGIN) m_leftMargin = LOWORD(DWORD(lParam));
      if (wParam & EC_RIGHTMARGIN) m_rightMargin = HIWORD(DWORD(lParam));
      layoutLine();
      return 0;
    case EM_GETMARGINS:
      return LRESULT(MAKELONG(WORD(m_leftMargin), WORD(m_rightMargin)));
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_CONTEXTMENU:
      m_defaultRan = true;
      return 0;
    case WM_CHAR: {
      m_defaultRan = true;
      if (!m_line) return 0;
      const char16_t c = char16_t(wParam);
      switch (c) {
        case 1:
          m_line->selectAll();
          return 0;
        case 3:
          SendMessage(WM_COPY);
          return 0;
        case 22:
          SendMessage(WM_PASTE);
          return 0;
        case 24:
          SendMessage(WM_CUT);
          return 0;
        case 26:
          if (!m_line->isReadOnly()) m_line->undo();
          return 0;
        case 8:
          if (!m_line->isReadOnly()) m_line->backspace();
          return 0;
        default:
          if (QChar(c).isPrint() && !m_line->isReadOnly()) m_line->insert(QString(QChar(c)));
          return 0;
      }
    }
    case WM_COPY:
      if (m_line) m_line->copy();  // refused by the field in password mode
      return 0;
    case WM_CUT:
      // A password field keeps its text: nothing leaves it, so nothing is cut.
      if (m_line && !m_line->isReadOnly() && m_line->echoMode() == QLineEdit::Normal) m_line->cut();
      return 0;
    case WM_PASTE:
      if (m_line && !m_line->isReadOnly()) m_line->paste();
      return 0;
    case WM_CLEAR:
      if (m_line && !m_line->isReadOnly()) m_line->del();
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(&client);
      const bool grey = !IsWindowEnabled() || (GetStyle() & ES_READONLY);
      reinterpret_cast<CDC*>(wParam)->FillSolidRect(client, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
      return TRUE;
    }
    case WM_DESTROY:
      if (m_line) m_line->removeEventFilter(m_filter);
      m_line = nullptr;
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
