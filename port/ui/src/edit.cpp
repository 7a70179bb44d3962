#include "port/ui/edit.h"

#include <algorithm>
#include <climits>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "wnd_widget.h"

namespace {

// Marks the text fields of edit windows, so the accessibility factory knows its own objects
// by asking them (see PasswordAccessibleFactory).
constexpr char kEditLineMarker[] = "zvEditLine";

// The text field of an edit window.
class EditLine : public QLineEdit {
 public:
  explicit EditLine(QWidget* parent) : QLineEdit(parent) { setProperty(kEditLineMarker, true); }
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

// Qt hands every object it is asked about to the factory, the web engine's too, whose classes
// carry no run-time type information: a dynamic_cast of one of them crashes. qobject_cast
// and the marker need only the object's meta-object and properties.
QAccessibleInterface* PasswordAccessibleFactory(const QString&, QObject* object) {
  auto* line = qobject_cast<QLineEdit*>(object);
  if (!line || !line->property(kEditLineMarker).toBool() || line->echoMode() == QLineEdit::Normal) return nullptr;
  return new PasswordAccessible(line);
}

void InstallPasswordAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(PasswordAccessibleFactory);
}

// The character a key press types, as the system's WM_CHAR gives it: control letters as
// 1…26, backspace 8; empty for keys that type nothing.
QString TypedCharacters(const QKeyEvent* e) {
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
bool PreTranslate(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = window->m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  GetCursorPos(&msg.pt);
  for (CWnd* w = window; w; w = w->GetParent()) {
    if (w->PreTranslateMessage(&msg)) return true;
    if (!w->Widget() || w->Widget()->isWindow()) break;
  }
  return false;
}

// EM_GETSEL's answer: the selection's ends packed, and written where the message points.
LRESULT AnswerSelection(const CEdit& edit, DWORD* startOut, DWORD* endOut) {
  int start = 0;
  int end = 0;
  edit.GetSel(start, end);
  if (startOut) *startOut = DWORD(start);
  if (endOut) *endOut = DWORD(end);
  return LRESULT(MAKELONG(WORD(start), WORD(end)));
}

}  // namespace

namespace port::ui {
void MessageBeep() { QApplication::beep(); }
}  // namespace port::ui

// Turns the text field's input into the edit window's messages.
class CEdit::InputFilter : public QObject {
 public:
  explicit InputFilter(CEdit* edit) : m_edit(edit) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_forwarding) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        const UINT vk = VirtualKeyFromQtKey(static_cast<QKeyEvent*>(event)->key());
        if (vk) m_edit->Dispatch(WM_KEYUP, vk, 1);
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return Mouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
      case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        const WPARAM wnd = reinterpret_cast<WPARAM>(m_edit->m_hWnd);
        const LPARAM pos = port::ui::PointParam(e->globalPos());
        if (PreTranslate(m_edit, WM_CONTEXTMENU, wnd, pos)) return true;
        return !Run(WM_CONTEXTMENU, wnd, pos);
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
  bool Run(UINT message, WPARAM wParam, LPARAM lParam) {
    QPointer<QWidget> field = m_edit->Field();
    m_edit->m_defaultRan = false;
    m_edit->Dispatch(message, wParam, lParam);
    return field && m_edit->m_defaultRan;
  }

  bool KeyPress(QKeyEvent* e) {
    QPointer<QWidget> line = m_edit->Field();
    m_edit->m_shiftHeld = e->modifiers() & Qt::ShiftModifier;
    const UINT vk = VirtualKeyFromQtKey(e->key());
    if (vk && !Run(WM_KEYDOWN, vk, 1)) return true;
    if (!line) return true;
    const QString chars = TypedCharacters(e);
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
    // Enter ends a line of a multi-line field; otherwise it and Escape end here, as in the
    // system's edit.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && m_edit->m_box) m_edit->Dispatch(WM_CHAR, VK_RETURN, 1);
    if (enter || e->key() == Qt::Key_Escape) return true;
    m_forwarding = true;
    QCoreApplication::sendEvent(line, e);
    m_forwarding = false;
    return true;
  }

  bool Mouse(QWidget* receiver, QMouseEvent* e) {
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
    const QPoint client = receiver->mapTo(m_edit->Widget(), e->position().toPoint());
    return !Run(message, port::ui::KeyState(e->buttons(), e->modifiers()), port::ui::PointParam(client));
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

void CEdit::CreateLine() {
  InstallPasswordAccessibility();
  m_line = new EditLine(Widget());
  m_line->setFrame(false);
  m_line->setAutoFillBackground(false);
  QPalette palette = m_line->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  m_line->setPalette(palette);
  m_line->setMaxLength(m_limit);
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
  QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this] { SyncText(); });
  TakeInput(m_line);
}

void CEdit::CreateTextBox() {
  const DWORD style = GetStyle();
  m_box = new QPlainTextEdit(Widget());
  m_box->setFrameShape(QFrame::NoFrame);
  m_box->viewport()->setAutoFillBackground(false);
  QPalette palette = m_box->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  m_box->setPalette(palette);
  m_box->document()->setDocumentMargin(0);
  m_box->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  m_box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  m_box->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Tab walks the dialog's tab stops, as in the system's edit.
  m_box->setTabChangesFocus(true);
  m_box->setAcceptDrops(false);
  m_box->setReadOnly((style & ES_READONLY) != 0);
  m_box->setPlainText(GetWindowText());
  QObject::connect(m_box, &QPlainTextEdit::textChanged, m_box, [this] { SyncText(); });
  // Presses and the context menu reach the field's viewport.
  if (!m_filter) m_filter = new InputFilter(this);
  m_box->viewport()->installEventFilter(m_filter);
  TakeInput(m_box);
}

void CEdit::TakeInput(QWidget* field) {
  if (!m_filter) m_filter = new InputFilter(this);
  field->installEventFilter(m_filter);
  field->setFocusPolicy(ControlFocusPolicy());
  Widget()->setFocusProxy(field);
  Widget()->setFocusPolicy(ControlFocusPolicy());
  LayoutLine();
  field->show();
}

QWidget* CEdit::Field() const {
  if (m_box) return m_box;
  return m_line;
}

QString CEdit::FieldText() const {
  if (m_box) return m_box->toPlainText();
  return m_line ? m_line->text() : QString();
}

bool CEdit::FieldReadOnly() const { return m_box ? m_box->isReadOnly() : m_line->isReadOnly(); }

void CEdit::TypeText(const QString& text) {
  if (m_line) {
    m_line->insert(text);
    return;
  }
  QTextCursor cursor = m_box->textCursor();
  const qsizetype kept = m_box->document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
  const QString fitting = text.left(std::max<qsizetype>(0, m_limit - kept));
  if (fitting.isEmpty() && !text.isEmpty()) return;
  cursor.insertText(fitting);
  m_box->setTextCursor(cursor);
}

void CEdit::SelectRange(int start, int end) {
  if (m_line) {
    m_line->setSelection(start, end - start);
    return;
  }
  QTextCursor cursor = m_box->textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  m_box->setTextCursor(cursor);
}

void CEdit::SyncText() {
  if (m_settingText || !Field()) return;
  const QString text = FieldText();
  CWnd::WindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.utf16()));
  NotifyParent(EN_CHANGE);
}

void CEdit::LayoutLine() {
  if (!Field() || !Widget()) return;
  Field()->setGeometry(0, 0, Widget()->width(), Widget()->height());
  if (m_line) m_line->setTextMargins(m_leftMargin, 0, m_rightMargin, 0);
  if (m_box) m_box->setContentsMargins(m_leftMargin, 0, m_rightMargin, 0);
}

UINT CEdit::GetLimitText() const { return Field() ? UINT(m_limit) : 0; }

void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  if (m_box) {
    const QTextCursor cursor = m_box->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
    return;
  }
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
    case WM_CREATE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        if (GetStyle() & ES_MULTILINE)
          CreateTextBox();
        else
          CreateLine();
      });
    case WM_SIZE:
      LayoutLine();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETTEXT:
      return SetText(wParam, reinterpret_cast<const char16_t*>(lParam));
    case WM_SETFONT:
      if (Field() && wParam) Field()->setFont(reinterpret_cast<CFont*>(wParam)->GetQFont());
      return CWnd::WindowProc(message, wParam, lParam);
    case EM_LIMITTEXT:
      m_limit = wParam ? int(std::min<WPARAM>(wParam, INT_MAX)) : INT_MAX;
      if (m_line) m_line->setMaxLength(m_limit);
      return 0;
    case EM_SETREADONLY:
      ApplyReadOnly(wParam != 0);
      return TRUE;
    case EM_SETSEL:
      SetSelection(int(wParam), int(lParam));
      return 0;
    case EM_GETSEL:
      return AnswerSelection(*this, reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETMARGINS:
      if (wParam & EC_LEFTMARGIN) m_leftMargin = LOWORD(DWORD(lParam));
      if (wParam & EC_RIGHTMARGIN) m_rightMargin = HIWORD(DWORD(lParam));
      LayoutLine();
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
    case WM_CHAR:
      m_defaultRan = true;
      if (Field()) OnChar(char16_t(wParam));
      return 0;
    case WM_COPY:
      if (m_line) m_line->copy();  // refused by the field in password mode
      if (m_box) m_box->copy();
      return 0;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      if (Field() && !FieldReadOnly()) ChangeSelection(message);
      return 0;
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<CDC*>(wParam));
      return TRUE;
    case WM_DESTROY:
      ReleaseFields();
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

LRESULT CEdit::SetText(WPARAM wParam, const char16_t* given) {
  QString text = given ? QString::fromUtf16(given) : QString();
  m_settingText = true;
  if (m_line) m_line->setText(text);
  if (m_box) {
    m_box->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The window keeps the text as the field shows it.
    text = m_box->toPlainText();
  }
  m_settingText = false;
  return CWnd::WindowProc(WM_SETTEXT, wParam,
                          m_box ? reinterpret_cast<LPARAM>(text.utf16()) : reinterpret_cast<LPARAM>(given));
}

void CEdit::ApplyReadOnly(bool readOnly) {
  if (m_line) m_line->setReadOnly(readOnly);
  if (m_box) m_box->setReadOnly(readOnly);
  ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
  Invalidate();
}

void CEdit::SetSelection(int start, int end) {
  if (!Field()) return;
  if (start < 0) {
    // A negative start drops the selection and keeps the caret.
    if (m_line) m_line->deselect();
    if (m_box) {
      QTextCursor cursor = m_box->textCursor();
      cursor.clearSelection();
      m_box->setTextCursor(cursor);
    }
    return;
  }
  const int size = int(FieldText().size());
  SelectRange(std::min(start, size), end < 0 ? size : std::min(end, size));
}

// Control characters are the field's shortcuts; printable ones are typed.
void CEdit::OnChar(char16_t c) {
  const bool readOnly = FieldReadOnly();
  switch (c) {
    case 1:
      SelectRange(0, int(FieldText().size()));
      return;
    case 3:
      SendMessage(WM_COPY);
      return;
    case 22:
      SendMessage(WM_PASTE);
      return;
    case 24:
      SendMessage(WM_CUT);
      return;
    case 26:
      if (readOnly) return;
      if (m_box) m_box->undo();
      if (m_line) m_line->undo();
      return;
    case 8:
      if (readOnly) return;
      if (m_line) m_line->backspace();
      if (m_box) m_box->textCursor().deletePreviousChar();
      return;
    case VK_RETURN:
      // Only a multi-line field takes line ends.
      if (m_box && !readOnly) TypeText(QStringLiteral("\n"));
      return;
    default:
      if (QChar(c).isPrint() && !readOnly) TypeText(QString(QChar(c)));
      return;
  }
}

// WM_CUT, WM_PASTE or WM_CLEAR on a field that takes typing.
void CEdit::ChangeSelection(UINT message) {
  switch (message) {
    case WM_CUT:
      // A password field keeps its text: nothing leaves it, so nothing is cut.
      if (m_line && m_line->echoMode() == QLineEdit::Normal) m_line->cut();
      if (m_box) m_box->cut();
      return;
    case WM_PASTE:
      if (m_line) m_line->paste();
      if (m_box) TypeText(QGuiApplication::clipboard()->text());
      return;
    default:
      if (m_line) m_line->del();
      if (m_box) m_box->textCursor().removeSelectedText();
      return;
  }
}

void CEdit::EraseBackground(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  const bool grey = !IsWindowEnabled() || (GetStyle() & ES_READONLY);
  dc->FillSolidRect(client, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
}

void CEdit::ReleaseFields() {
  if (m_line) m_line->removeEventFilter(m_filter);
  if (m_box) {
    m_box->removeEventFilter(m_filter);
    m_box->viewport()->removeEventFilter(m_filter);
  }
  m_line = nullptr;
  m_box = nullptr;
}
