#include "talkpane/messageview/chat_rich_edit.h"

#include <cstring>
#include <utility>

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>

#include "clipboard/rich_mime.h"
#include "module/talkpane_service.h"
#include "port/ui/commctrl.h"
#include "richedit/rich_text.h"
#include "talkpane/messageview/rich_edit_ops.h"

// The text widget: clipboard and drops go through the view's own formats.
class CLinkRichEdit::TextArea final : public QTextEdit {
 public:
  TextArea(CLinkRichEdit* owner, QWidget* parent) : QTextEdit(parent), m_owner(owner) {}

 protected:
  QMimeData* createMimeDataFromSelection() const override { return richedit::MimeDataOfSelection(*m_owner).release(); }
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return richedit::CanInsertMimeData(source) || QTextEdit::canInsertFromMimeData(source);
  }
  void insertFromMimeData(const QMimeData* source) override { richedit::InsertMimeData(*m_owner, source); }
  void contextMenuEvent(QContextMenuEvent* event) override { m_owner->contextMenuAt(event->pos()); }
  // A drag between the views copies; it never moves text out of a view.
  void dragMoveEvent(QDragMoveEvent* event) override {
    QTextEdit::dragMoveEvent(event);
    if (event->isAccepted()) event->setDropAction(Qt::CopyAction);
  }
  void dropEvent(QDropEvent* event) override {
    event->setDropAction(Qt::CopyAction);
    QTextEdit::dropEvent(event);
  }

 private:
  CLinkRichEdit* m_owner;
};

// Mouse, wheel and focus of the text widget as the view's messages.
class CLinkRichEdit::InputFilter final : public QObject {
 public:
  explicit InputFilter(CLinkRichEdit* owner) : m_owner(owner) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        m_owner->Dispatch(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(delta))), 0);
        return true;
      }
      case QEvent::MouseMove:
        m_owner->mouseOverLinks(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const UINT message = mouse->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        return m_owner->linkEvent(message, mouse->position().toPoint());
      }
      case QEvent::MouseButtonDblClick: {
        // A double click on an object selects it and opens it.
        const LONG position = richedit::CharAt(*m_owner, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (position < 0 || !m_owner->ObjectAt(position)) return false;
        m_owner->SetSel(position, position + 1);
        return m_owner->Dispatch(WM_LBUTTONDBLCLK, 0, 0) != 0;
      }
      case QEvent::FocusIn:
        m_owner->Dispatch(WM_SETFOCUS, 0, 0);
        return false;
      case QEvent::FocusOut:
        m_owner->Dispatch(WM_KILLFOCUS, 0, 0);
        return false;
      default:
        return false;
    }
  }

 private:
  CLinkRichEdit* m_owner;
};

ComPtr<IBaseData> tagRichLink::NewLinkData() {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) data.reset();
  return data;
}

CLinkRichEdit::CLinkRichEdit() : CLinkRichEdit(talkpane::PlatformService) {}

CLinkRichEdit::CLinkRichEdit(ServiceSource services) : m_services(std::move(services)) {}

CLinkRichEdit::~CLinkRichEdit() {
  if (m_hWnd) DestroyWindow();
  releaseObjects();
  delete m_filter;
}

BOOL CLinkRichEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("RichEdit20W"), {}, style, rect, parent, id);
}

void CLinkRichEdit::createArea() {
  m_area = new TextArea(this, widget());
  m_area->setFrameShape(QFrame::NoFrame);
  m_area->setAcceptRichText(false);
  m_area->setReadOnly((GetStyle() & ES_READONLY) != 0);
  m_area->setTextInteractionFlags(m_area->textInteractionFlags() | Qt::TextSelectableByMouse);
  // The thumb scrolls the view only when it is released.
  m_area->verticalScrollBar()->setTracking(false);
  if (!m_filter) m_filter = new InputFilter(this);
  m_area->viewport()->installEventFilter(m_filter);
  m_area->viewport()->setMouseTracking(true);
  m_area->installEventFilter(m_filter);
  watchObjects();
  widget()->setFocusProxy(m_area);
  m_area->setGeometry(0, 0, widget()->width(), widget()->height());
  // Text typed behind an object takes the text format, not the object's.
  QObject::connect(m_area, &QTextEdit::currentCharFormatChanged, m_area, [this](const QTextCharFormat& format) {
    // With a selection the format would be applied to the selected objects: leave it.
    if (format.objectType() == kRichObjectFormatType && !m_area->textCursor().hasSelection())
      m_area->setCurrentCharFormat(richedit::TextFormatOf(format));
  });
  QObject::connect(m_area, &QTextEdit::textChanged, m_area, [this] {
    if (m_settingText) return;
    if (!m_area->isReadOnly()) {
      const QString text = GetText();
      CWnd::WindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.utf16()));
    }
    NotifyParent(EN_CHANGE);
  });
  m_area->show();
}

void CLinkRichEdit::SetOwnerWindow(HWND owner) { m_owner = owner; }
HWND CLinkRichEdit::GetOwnerWindow() const { return m_owner; }
void CLinkRichEdit::AddContextCommand(UINT message) { m_contextCommands.push_back(message); }

void CLinkRichEdit::SetBackgroundColor(COLORREF colour) { SendMessage(EM_SETBKGNDCOLOR, 0, LPARAM(colour)); }

QTextCharFormat CLinkRichEdit::GetDefaultCharFormat() const {
  if (!m_area) return {};
  QTextCharFormat format;
  format.setFont(m_area->document()->defaultFont());
  const QColor text = m_area->palette().color(QPalette::Text);
  format.setForeground(text);
  return format;
}

void CLinkRichEdit::SetDefaultCharFormat(const QTextCharFormat& format) {
  if (!m_area) return;
  m_area->document()->setDefaultFont(format.font());
  if (format.hasProperty(QTextFormat::ForegroundBrush)) {
    QPalette palette = m_area->palette();
    palette.setColor(QPalette::Text, format.foreground().color());
    m_area->setPalette(palette);
  }
  m_area->setCurrentCharFormat(format);
}

QTextEdit* CLinkRichEdit::textEdit() const { return m_area; }

QString CLinkRichEdit::GetText() const {
  if (!m_area) return {};
  return richedit::ViewText(m_area->document()->toRawText());
}

LONG CLinkRichEdit::GetTextLength() const { return m_area ? LONG(m_area->document()->characterCount() - 1) : 0; }

void CLinkRichEdit::GetSel(CHARRANGE& range) const {
  range = {};
  if (!m_area) return;
  const QTextCursor cursor = Cursor();
  range.cpMin = LONG(cursor.selectionStart());
  range.cpMax = LONG(cursor.selectionEnd());
}

void CLinkRichEdit::SetSel(LONG start, LONG end) {
  if (!m_area) return;
  const LONG length = GetTextLength();
  QTextCursor cursor(m_area->document());
  if (start < 0) {
    cursor.movePosition(QTextCursor::End);
  } else {
    const LONG to = (end < 0 || end > length) ? length : end;
    cursor.setPosition(std::min(start, length));
    cursor.setPosition(to, QTextCursor::KeepAnchor);
  }
  SetCursor(cursor);
}

QString CLinkRichEdit::GetSelText() const {
  if (!m_area) return {};
  return richedit::ViewText(Cursor().selectedText());
}

void CLinkRichEdit::ReplaceSel(const QString& text) {
  if (!m_area) return;
  QTextCursor cursor = Cursor();
  QTextCharFormat format = cursor.charFormat();
  if (format.objectType() == kRichObjectFormatType) format = richedit::TextFormatOf(format);
  cursor.insertText(richedit::DocumentText(text), format);
  SetCursor(cursor);
}

QTextCursor CLinkRichEdit::Cursor() const {
  if (!m_area) return {};
  return m_editCursor ? *m_editCursor : m_area->textCursor();
}

void CLinkRichEdit::SetCursor(const QTextCursor& cursor) {
  if (m_editCursor)
    *m_editCursor = cursor;
  else if (m_area)
    m_area->setTextCursor(cursor);
}

CLinkRichEdit::OneEdit::OneEdit(CLinkRichEdit& view) : m_view(view) {
  if (view.m_editDepth++ > 0 || !view.m_area) return;
  view.m_editCursor = std::make_unique<QTextCursor>(view.m_area->textCursor());
  view.m_editCursor->beginEditBlock();
}

CLinkRichEdit::OneEdit::~OneEdit() {
  if (--m_view.m_editDepth > 0 || !m_view.m_editCursor) return;
  const std::unique_ptr<QTextCursor> cursor = std::move(m_view.m_editCursor);
  // The document lays the whole edit out here, once.
  cursor->endEditBlock();
  if (m_view.m_area) m_view.m_area->setTextCursor(*cursor);
}

void CLinkRichEdit::contextMenuAt(const QPoint& point) {
  const LRESULT type = richedit::SelectionType(*this);
  const WPARAM kind = (type & SEL_OBJECT) && !(type & (SEL_TEXT | SEL_MULTICHAR)) ? 1 : 0;
  IRichOleObject* object = ObjectAt(richedit::CharAt(*this, point));
  if (!m_owner) return;
  const std::vector<UINT> commands = m_contextCommands;
  for (const UINT command : commands) (void)::SendMessage(m_owner, command, kind, reinterpret_cast<LPARAM>(object));
}

void CLinkRichEdit::ScrollDefault(UINT code, int position) {
  if (!m_area) return;
  QScrollBar* bar = m_area->verticalScrollBar();
  switch (code) {
    case SB_LINEUP:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case SB_LINEDOWN:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case SB_PAGEUP:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case SB_PAGEDOWN:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case SB_TOP:
      bar->setValue(bar->minimum());
      break;
    case SB_BOTTOM:
      bar->setValue(bar->maximum());
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      bar->setValue(position);
      break;
    default:
      break;
  }
}

void CLinkRichEdit::OnVScroll(UINT code, int position) { ScrollDefault(code, position); }

void CLinkRichEdit::OnMouseWheel(int delta) {
  if (!m_area) return;
  QScrollBar* bar = m_area->verticalScrollBar();
  const int lines = delta / 40;  // three lines a notch
  bar->setValue(bar->value() - lines * bar->singleStep());
}

LRESULT CLinkRichEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      m_savedSel = {};
      createArea();
      return 0;
    }
    case WM_SIZE:
      if (m_area) m_area->setGeometry(0, 0, widget()->width(), widget()->height());
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETFOCUS:
      if (m_area) SetSel(m_savedSel.cpMin, m_savedSel.cpMax);
      return 0;
    case WM_KILLFOCUS:
      GetSel(m_savedSel);
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SETTEXT:
      if (m_area) {
        m_settingText = true;
        m_area->clear();
        releaseObjects();
        m_links.clear();
        if (lParam) ReplaceSel(QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)));
        m_settingText = false;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case EM_EXGETSEL:
      if (lParam) GetSel(*reinterpret_cast<CHARRANGE*>(lParam));
      return 0;
    case EM_EXSETSEL:
      if (lParam) {
        const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        SetSel(range->cpMin, range->cpMax);
      }
      return 0;
    case EM_SELECTIONTYPE:
      return richedit::SelectionType(*this);
    case EM_SETBKGNDCOLOR:
      if (m_area) {
        QPalette palette = m_area->palette();
        palette.setColor(QPalette::Base, richedit::ColourOf(COLORREF(lParam)));
        m_area->setPalette(palette);
      }
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_LBUTTONDBLCLK: {
      // One selected object opens (a file link shows its file).
      if (richedit::SelectionType(*this) != SEL_OBJECT) return 0;
      CHARRANGE range;
      GetSel(range);
      IRichOleObject* object = ObjectAt(range.cpMin);
      return object && SUCCEEDED(object->DoVerb(kRichVerbOpen)) ? 1 : 0;
    }
    case WM_COPY:
      RichEditCopyRich(*this);
      return 0;
    case WM_CUT:
      if (m_area && !m_area->isReadOnly()) {
        RichEditCopyRich(*this);
        m_area->textCursor().removeSelectedText();
      }
      return 0;
    case WM_PASTE:
      if (m_area && !m_area->isReadOnly()) m_area->paste();
      return 0;
    case WM_CLEAR:
      if (m_area) {
        QTextCursor cursor = m_area->textCursor();
        cursor.removeSelectedText();
        m_area->setTextCursor(cursor);
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(DWORD(wParam))) {
        case kRichEditCopyCommand:
          RichEditCopyRich(*this);
          return 0;
        case kRichEditCutCommand:
          SendMessage(WM_CUT);
          return 0;
        case kRichEditSaveAsCommand:
          RichEditSavePictureAs(*this);
          return 0;
        default:
          return CWnd::WindowProc(message, wParam, lParam);
      }
    case kRichEditFileDropped:
      if (CWnd* top = GetTopLevelParent(); top && top != this) return top->SendMessage(message, wParam, lParam);
      return 0;
    case WM_DESTROY: {
      if (m_area) {
        m_area->viewport()->removeEventFilter(m_filter);
        m_area->removeEventFilter(m_filter);
      }
      m_area = nullptr;
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      m_links.clear();
      return result;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// --- CChatRichEdit ------------------------------------------------------------------------

CChatRichEdit::CChatRichEdit() = default;
CChatRichEdit::CChatRichEdit(ServiceSource services) : CLinkRichEdit(std::move(services)) {}
CChatRichEdit::~CChatRichEdit() = default;

void CChatRichEdit::SetNotifyMessage(UINT message) { AddContextCommand(message); }

bool CChatRichEdit::GuidLess::operator()(const GUID& a, const GUID& b) const {
  return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

void CChatRichEdit::OnMouseWheel(int delta) { ScrollDefault(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0); }

void CChatRichEdit::OnVScroll(UINT code, int position) {
  switch (code) {
    case SB_PAGEUP:
    case SB_TOP:
      ScrollDefault(SB_LINEUP, 0);
      break;
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      ScrollDefault(SB_LINEDOWN, 0);
      break;
    case SB_THUMBTRACK:
      return;  // no scrolling while the thumb is dragged
    default:
      break;
  }
  ScrollDefault(code, position);
}
