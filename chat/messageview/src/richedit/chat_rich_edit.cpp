/*
 * Runs a chat text view: a QTextEdit filling a CWnd and driven by window messages. An event filter
 * turns wheel, focus and object double clicks into messages for WindowProc, and mouse moves and
 * presses into link notifications. Links are character ranges in a list; embedded objects live in
 * a map whose keys are stored in the format of their replacement characters, and the document
 * layout asks a handler to size and draw them. ReplaceSel and InsertObject work through Cursor and
 * SetCursor, so a OneEdit scope can gather them into one edit block. The text widget exists from
 * WM_CREATE to WM_DESTROY, and m_area is null outside that span.
 */
#include "talkpane/messageview/chat_rich_edit.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextObjectInterface>
#include <QWheelEvent>
#include <QWidget>

#include "clipboard/rich_mime.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "links/address_ranges.h"
#include "links/link_actions.h"
#include "links/member_actions.h"
#include "lookkit/menu_xp.h"
#include "module/talkpane_service.h"
#include "objects/picture_budget.h"
#include "objects/picture_frames.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "richedit/rich_text.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "storage/config.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

// The text widget: clipboard and drops go through the view's own formats.
class CLinkRichEdit::TextArea final : public QTextEdit {
 public:
  TextArea(CLinkRichEdit* owner, QWidget* parent) : QTextEdit(parent), m_owner(owner) {}

 protected:
  // Qt takes ownership of the returned data, hence the release.
  QMimeData* createMimeDataFromSelection() const override { return richedit::MimeDataOfSelection(*m_owner).release(); }
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return richedit::CanInsertMimeData(source) || QTextEdit::canInsertFromMimeData(source);
  }
  void insertFromMimeData(const QMimeData* source) override { richedit::InsertMimeData(*m_owner, source); }
  void contextMenuEvent(QContextMenuEvent* event) override { m_owner->ContextMenuAt(event->pos()); }
  // A drag between the views copies; it never moves text out of a view.
  void dragMoveEvent(QDragMoveEvent* event) override {
    // The base handler runs first because it decides whether the position accepts the drag; only
    // then is the action forced to copy.
    QTextEdit::dragMoveEvent(event);
    if (event->isAccepted()) event->setDropAction(Qt::CopyAction);
  }
  void dropEvent(QDropEvent* event) override {
    // The action has to be copy before the base sees the drop: for a move within the same widget
    // it would delete the dragged text.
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

  // Returning true keeps the event from the text widget; false lets QTextEdit handle it as well.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // The signed delta travels in the high word and WindowProc casts it back to SHORT: -120 is
        // sent as 0xFF88 and read as -120 again.
        m_owner->Dispatch(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(delta))), 0);
        return true;
      }
      case QEvent::MouseMove:
        m_owner->MouseOverLinks(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Passed on, so that dragging still selects text.
        return false;
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the right button is told apart; a middle press is reported as a left one.
        const UINT message = mouse->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        // A press on a link is swallowed, so it neither moves the caret nor starts a selection.
        return m_owner->LinkEvent(message, mouse->position().toPoint());
      }
      case QEvent::MouseButtonDblClick: {
        // A double click on an object selects it and opens it.
        const LONG position = richedit::CharAt(*m_owner, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (position < 0 || !m_owner->ObjectAt(position)) return false;
        // The message handler opens an object only when the selection is exactly that object, so
        // its single character is selected first.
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
  if (!BaseData::CreateData(data.Put())) data.reset();
  return data;
}

CLinkRichEdit::CLinkRichEdit() : CLinkRichEdit(talkpane::PlatformService) {}

CLinkRichEdit::CLinkRichEdit(ServiceSource services) : m_services(std::move(services)) {}

// The window goes first, since WM_DESTROY still takes the filter off the widget. The objects are
// then told that their site is gone, and the filter, which has no parent, is deleted by hand.
CLinkRichEdit::~CLinkRichEdit() {
  if (m_hWnd) DestroyWindow();
  ReleaseObjects();
  delete m_filter;
}

BOOL CLinkRichEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("RichEdit20W"), {}, style, rect, parent, id);
}

void CLinkRichEdit::CreateArea() {
  // The window's widget is the parent and owns the text area; m_area is a plain pointer that
  // WM_DESTROY clears.
  m_area = new TextArea(this, Widget());
  m_area->setFrameShape(QFrame::NoFrame);
  m_area->setAcceptRichText(false);
  m_area->setReadOnly((GetStyle() & ES_READONLY) != 0);
  m_area->setTextInteractionFlags(m_area->textInteractionFlags() | Qt::TextSelectableByMouse);
  // The thumb scrolls the view only when it is released.
  m_area->verticalScrollBar()->setTracking(false);
  if (!m_filter) m_filter = new InputFilter(this);
  // Both installs are needed: mouse and wheel events arrive at the viewport, focus events at the
  // text edit itself.
  m_area->viewport()->installEventFilter(m_filter);
  // Without tracking, moves are reported only while a button is down, and hovering over a link
  // would go unnoticed.
  m_area->viewport()->setMouseTracking(true);
  m_area->installEventFilter(m_filter);
  // The handler belongs to this widget's document layout, so it has to be registered again for
  // each new text area.
  WatchObjects();
  Widget()->setFocusProxy(m_area);
  m_area->setGeometry(0, 0, Widget()->width(), Widget()->height());
  // Text typed behind an object takes the text format, not the object's.
  QObject::connect(m_area, &QTextEdit::currentCharFormatChanged, m_area, [this](const QTextCharFormat& format) {
    // With a selection the format would be applied to the selected objects: leave it.
    if (format.objectType() == kRichObjectFormatType && !m_area->textCursor().hasSelection())
      m_area->setCurrentCharFormat(richedit::TextFormatOf(format));
  });
  QObject::connect(m_area, &QTextEdit::textChanged, m_area, [this] {
    // WM_SETTEXT clears and refills the document itself; the flag keeps those steps from being
    // reported as edits.
    if (m_settingText) return;
    if (!m_area->isReadOnly()) {
      const QString text = GetText();
      // Copies the edited text into the base window's own text. The base is called directly,
      // because this class's WM_SETTEXT would clear the document being edited.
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

// The font goes to the document and the colour to the palette, so text without a format of its own
// follows both. The current format is set too, for text typed next. Without a foreground in the
// format the old colour stays.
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

QTextEdit* CLinkRichEdit::GetTextEdit() const { return m_area; }

QString CLinkRichEdit::GetText() const {
  if (!m_area) return {};
  return richedit::ViewText(m_area->document()->toRawText());
}

// The count includes the closing paragraph separator, so an empty document has one character and
// length 0.
LONG CLinkRichEdit::GetTextLength() const { return m_area ? LONG(m_area->document()->characterCount() - 1) : 0; }

void CLinkRichEdit::GetSel(CHARRANGE& range) const {
  range = {};
  if (!m_area) return;
  const QTextCursor cursor = Cursor();
  range.cpMin = LONG(cursor.selectionStart());
  range.cpMax = LONG(cursor.selectionEnd());
}

// A negative start puts the caret at the end with nothing selected; an end that is negative or too
// large means the end of the text. With 10 characters, (0, -1) selects everything, (4, 50) selects
// 4 to 10 and (-1, -1) leaves the caret at 10.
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

// Inserting replaces the selection. The new text keeps the format at the caret, except an object's
// format, which would hand plain characters to the object handler.
void CLinkRichEdit::ReplaceSel(const QString& text) {
  if (!m_area) return;
  QTextCursor cursor = Cursor();
  QTextCharFormat format = cursor.charFormat();
  if (format.objectType() == kRichObjectFormatType) format = richedit::TextFormatOf(format);
  cursor.insertText(richedit::DocumentText(text), format);
  // The cursor is a copy, so the new caret position has to be stored back.
  SetCursor(cursor);
}

// Inside a OneEdit scope this is the scope's cursor, otherwise a copy of the widget's.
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

// Scopes may nest: only the outermost one, which finds the depth at 0, opens the cursor and its
// edit block. The depth is counted even without a text area, so that the destructors stay in step.
CLinkRichEdit::OneEdit::OneEdit(CLinkRichEdit& view) : m_view(view) {
  if (view.m_editDepth++ > 0 || !view.m_area) return;
  view.m_editCursor = std::make_unique<QTextCursor>(view.m_area->textCursor());
  view.m_editCursor->beginEditBlock();
}

CLinkRichEdit::OneEdit::~OneEdit() {
  if (--m_view.m_editDepth > 0 || !m_view.m_editCursor) return;
  // The member is emptied before the block ends, so code that runs on the resulting change signals
  // gets the widget's cursor from Cursor again.
  const std::unique_ptr<QTextCursor> cursor = std::move(m_view.m_editCursor);
  // The document lays the whole edit out here, once.
  cursor->endEditBlock();
  if (m_view.m_area) m_view.m_area->setTextCursor(*cursor);
}

// Sends each registered command to the owner. The first parameter is 1 when the selection holds
// objects and no text, otherwise 0; the second is the object under the mouse, or null.
void CLinkRichEdit::ContextMenuAt(const QPoint& point) {
  const LRESULT type = richedit::SelectionType(*this);
  const WPARAM kind = (type & SEL_OBJECT) && !(type & (SEL_TEXT | SEL_MULTICHAR)) ? 1 : 0;
  IRichOleObject* object = ObjectAt(richedit::CharAt(*this, point));
  if (!m_owner) return;
  // A copy is walked, so a command registered by a handler meanwhile does not upset the loop.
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
  // A delta of -120 gives -3 lines, which raises the bar by three single steps and moves the view
  // down. The bar itself limits the value to its range.
  bar->setValue(bar->value() - lines * bar->singleStep());
}

LRESULT CLinkRichEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // When the base refuses creation, no text area is made.
      if (result == -1) return result;
      m_savedSel = {};
      CreateArea();
      return 0;
    }
    case WM_SIZE:
      if (m_area) m_area->setGeometry(0, 0, Widget()->width(), Widget()->height());
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETFOCUS:
      // Restores what WM_KILLFOCUS saved. SetSel limits both ends, so a saved range stays usable
      // after the text has become shorter.
      if (m_area) SetSel(m_savedSel.cpMin, m_savedSel.cpMax);
      return 0;
    case WM_KILLFOCUS:
      GetSel(m_savedSel);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as drawn: the text area covers the whole window and paints its own.
      return TRUE;
    case WM_SETTEXT:
      if (m_area) {
        // Objects and links belong to the old text, so both lists are emptied before the new text
        // goes in. A null pointer just leaves the view empty. The base call afterwards keeps the
        // window's own text equal.
        m_settingText = true;
        m_area->clear();
        ReleaseObjects();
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
      // The result 1 tells the input filter that the double click has been used up; 0 leaves it to
      // the text widget.
      return object && SUCCEEDED(object->DoVerb(kRichVerbOpen)) ? 1 : 0;
    }
    case WM_COPY:
      RichEditCopyRich(*this);
      return 0;
    case WM_CUT:
      if (m_area && !m_area->isReadOnly()) {
        // The copy has to come before the removal, as it reads the selection.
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
          // Sent as a message so that the read-only check of WM_CUT applies here too.
          SendMessage(WM_CUT);
          return 0;
        case kRichEditSaveAsCommand:
          RichEditSavePictureAs(*this);
          return 0;
        default:
          return CWnd::WindowProc(message, wParam, lParam);
      }
    case kRichEditFileDropped:
      // A view that is itself the top window must not forward, or it would send the message to
      // itself without end.
      if (CWnd* top = GetTopLevelParent(); top && top != this) return top->SendMessage(message, wParam, lParam);
      return 0;
    case WM_DESTROY: {
      if (m_area) {
        m_area->viewport()->removeEventFilter(m_filter);
        m_area->removeEventFilter(m_filter);
      }
      // Cleared before the base tears the window down, so messages arriving during that time find
      // no text area and skip it.
      m_area = nullptr;
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { m_links.clear(); });
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// What the mouse does over a view's links: the hand cursor, the stock tip, clicks by kind.
namespace {

constexpr LONG kUserSettingsPage = 5;
constexpr int kStockTipWidth = 230;
constexpr int kStockTipHeight = 20;

// Empty when the link has no data or no key stored.
QString KeyOf(const tagRichLink& link) {
  QString key;
  if (link.data) (void)BaseData::GetStr(link.data.get(), u"key", key);
  return key;
}

// A key that is not a plain number gives 0: "12345" becomes 12345, a web address 0.
DWORD KeyNumberOf(const tagRichLink& link) { return KeyOf(link).toUInt(); }

// The link has to lie wholly inside the range: 10 to 20 finds a link at 12 to 15, but not one at 5
// to 12.
const tagRichLink* FirstMatch(const std::vector<tagRichLink>& links, const CHARRANGE& range) {
  for (const tagRichLink& link : links)
    if (link.start >= range.cpMin && link.end <= range.cpMax) return &link;
  return nullptr;
}

}  // namespace

// Acts on one link event: moving remembers a stock link and tells the owner, a right press opens
// the menu of a member link, and a left press opens the link by its kind. Other messages are
// ignored.
void CLinkRichEdit::OnLinkNotify(const ENLINK& notify) {
  switch (notify.msg) {
    case WM_SETCURSOR:
      for (const tagRichLink& link : m_links) {
        if (link.kind != kRichLinkStock || link.start < notify.chrg.cpMin || link.end > notify.chrg.cpMax) continue;
        m_hoverKey = LONG(KeyNumberOf(link));
        // Two links may carry the same key; the ordinal tells GetStockTipRect and
        // OnHoveredStockLink which of them the mouse is on.
        m_hoverOrdinal = link.ordinal;
        if (m_owner) (void)::SendMessage(m_owner, kRichEditOwnerNotify, kRichEditStockHover, LPARAM(DWORD(m_hoverKey)));
      }
      return;
    case WM_RBUTTONDOWN:
      if (const tagRichLink* link = FirstMatch(m_links, notify.chrg); link && link->kind == kRichLinkMember)
        ShowMemberMenu(KeyNumberOf(*link), DWORD(link->number));
      return;
    case WM_LBUTTONDOWN:
      break;
    default:
      return;
  }
  const tagRichLink* link = FirstMatch(m_links, notify.chrg);
  if (!link) return;
  if (link->kind == kRichLinkGroup) {
    if (const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(m_services))
      (void)main->ShowGroupOption(0, KeyNumberOf(*link), 0, {}, {}, 0);
  } else if (link->kind == kRichLinkMember) {
    OpenMemberChat(m_services, KeyNumberOf(*link));
  } else if (link->kind == kRichLinkStock) {
    (void)Util::Web::GotoStockPage(m_services, KeyNumberOf(*link));
  } else if (link->kind == kRichLinkFile) {
    OpenFileLink(m_services, *link);
  } else if (link->kind == kRichLinkSettings) {
    if (const ComPtr<IUserConfigMgr> config = FindService<IUserConfigMgr>(m_services))
      (void)config->ShowConfigDlg(kUserSettingsPage);
  } else {
    // Web addresses open only as http or https.
    const QString address = OpenableAddress(KeyOf(*link));
    if (!address.isEmpty()) (void)Util::Web::GotoUrl(Util::Web::GetSafeLink(address));
  }
}

// Finds the hovered stock link by key and ordinal and gives the tip's place below it, in viewport
// coordinates. The result is FALSE when no such link is left, for instance after the text was
// replaced.
BOOL CLinkRichEdit::GetStockTipRect(RECT* rect) {
  if (!rect || !GetTextEdit()) return FALSE;
  for (const tagRichLink& link : m_links) {
    if (link.kind != kRichLinkStock || LONG(KeyNumberOf(link)) != m_hoverKey || link.ordinal != m_hoverOrdinal)
      continue;
    QTextCursor cursor(GetTextEdit()->document());
    // A cursor reports the format of the character before it, so the end position yields the font
    // of the link's last character.
    cursor.setPosition(link.end);
    const double points = cursor.charFormat().fontPointSize() > 0 ? cursor.charFormat().fontPointSize() : 10.0;
    cursor.setPosition(link.start);
    const QRect start = GetTextEdit()->cursorRect(cursor);
    // With the link's line at 40 and a 12 point font the tip begins at 40 + 12 + 10 = 62 and ends
    // at 82.
    const int top = start.top() + int(points) + 10;
    *rect = {start.left(), top, start.left() + kStockTipWidth, top + kStockTipHeight};
    return TRUE;
  }
  return FALSE;
}

// True while the screen point lies on the same link that set the hover key and ordinal. A point
// outside the viewport is refused before the text is asked for a character.
bool CLinkRichEdit::OnHoveredStockLink(const POINT& screen) const {
  QTextEdit* area = GetTextEdit();
  if (!area) return false;
  const QPoint point = area->viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
  if (!area->viewport()->rect().contains(point)) return false;
  const LONG position = richedit::CharAt(*this, point);
  return std::any_of(m_links.begin(), m_links.end(), [&](const tagRichLink& link) {
    return link.kind == kRichLinkStock && LONG(KeyNumberOf(link)) == m_hoverKey && link.ordinal == m_hoverOrdinal &&
           position >= link.start && position < link.end;
  });
}

// Wraps a mouse event on a link as an EN_LINK notification. The result says only that a link was
// hit, not that anything was done, so a right press on a web link is swallowed as well.
bool CLinkRichEdit::LinkEvent(UINT message, const QPoint& point) {
  const LONG position = richedit::CharAt(*this, point);
  if (position < 0) return false;
  for (const tagRichLink& link : m_links) {
    // The end is exclusive: a link from 10 to 14 covers characters 10 to 13.
    if (position < link.start || position >= link.end) continue;
    ENLINK notify{};
    notify.nmhdr.hwndFrom = m_hWnd;
    notify.nmhdr.idFrom = UINT_PTR(GetDlgCtrlID());
    notify.nmhdr.code = EN_LINK;
    notify.msg = message;
    notify.chrg = {link.start, link.end};
    OnLinkNotify(notify);
    return true;
  }
  return false;
}

void CLinkRichEdit::MouseOverLinks(const QPoint& point) {
  if (!GetTextEdit()) return;
  // This call also updates the hovered stock link, so it does more than choose the cursor shape.
  const bool overLink = LinkEvent(WM_SETCURSOR, point);
  GetTextEdit()->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// The member menu of a member name in a view: chat, profile, put out, add, remove.
namespace {

enum MemberCommand : UINT {
  kSendMessage = 100,
  kViewInfo = 101,
  kPutOut = 102,
  kAddContact = 103,
  kDeleteMember = 104,
};

// Empty for group number 0, without a group service, or when the group is not found.
ComPtr<IGroup> GroupOf(const ServiceSource& services, DWORD number) {
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> group;
  if (groups && number) (void)groups->GetGroup(number, group.Put());
  return group;
}

// An empty group or a failed role query counts as not managing, which keeps the delete entry out
// of the menu.
bool SelfManages(const ServiceSource& services, IGroup* group) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  return group && SUCCEEDED(group->GetMemberRole(ContactUtil::GetSelfUin(services), &admin, &owner)) &&
         (admin || owner);
}

}  // namespace

void CLinkRichEdit::ShowMemberMenu(DWORD uin, DWORD group) {
  if (uin == ContactUtil::GetSelfUin(m_services)) return;
  const auto entry = [](UINT command, const QString& text) { return new CMenuXPText(command, text); };
  // Stays 0 if the status cannot be read; a failed query and a status of 0 both count as offline
  // and grey out the chat entry.
  WORD ownStatus = 0;
  const bool offline =
      !ContactUtil::GetContactStatus(m_services, ContactUtil::GetSelfUin(m_services), ownStatus) || ownStatus == 0;
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(offline ? MF_GRAYED : MF_ENABLED, entry(kSendMessage, DOR::LoadStringW(u"Member_Menu_SendMsg"_s)));
  menu.AppendODMenu(MF_ENABLED, entry(kViewInfo, DOR::LoadStringW(u"Member_Menu_ViewInfo"_s)));
  // A group number of 0 means no group: the put-out entry is left out here, and the delete entry
  // below, because GroupOf then returns nothing.
  if (group != 0) {
    BOOL shielded = FALSE;
    if (const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services))
      (void)settings->IsShielded(uin, group, &shielded);
    menu.AppendODMenu(shielded ? MF_CHECKED : MF_UNCHECKED, entry(kPutOut, DOR::LoadStringW(u"ContactPutOut"_s)));
  }
  if (!ContactUtil::IsBuddy(m_services, uin))
    menu.AppendODMenu(MF_ENABLED, entry(kAddContact, DOR::LoadStringW(u"Member_Menu_Add"_s)));
  if (SelfManages(m_services, GroupOf(m_services, group).get()))
    menu.AppendODMenu(MF_ENABLED, entry(kDeleteMember, DOR::LoadStringW(u"Member_Menu_Delete"_s)));

  if (QWidget* w = Widget()) w->activateWindow();
  POINT cursor{};
  GetCursorPos(&cursor);
  // TPM_RETURNCMD hands the chosen command back as the result instead of posting it, so the choice
  // is carried out right here.
  switch (*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, this)) {
    case kSendMessage:
      OpenMemberChat(m_services, uin);
      break;
    case kViewInfo:
      if (const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(m_services)) (void)main->ShowContactInfo(uin, 0);
      break;
    case kPutOut:
      // The view does not change the setting itself; it passes the member's number to its owner.
      if (m_owner) (void)::SendMessage(m_owner, kRichEditOwnerNotify, kRichEditPutOutMember, LPARAM(uin));
      break;
    case kAddContact:
      AddMemberAsContact(m_services, uin);
      break;
    case kDeleteMember:
      ConfirmAndDeleteMember(m_services, uin, group);
      break;
    default:
      break;
  }
}

// The objects of a view: their characters, sizing and drawing, and what the view tells them of
// their place. An object that changes its look redraws its own rectangle; only a new size lays
// its line out again. An object counts as shown while its character is where it was last drawn,
// that place is within the view's visible part, and no layout change has passed over it since.

// Sizes and draws the view's object characters, noting where the layout puts them.
class CLinkRichEdit::ObjectHandler final : public QObject, public QTextObjectInterface {
 public:
  // With the text edit as parent, the handler is deleted together with it.
  ObjectHandler(CLinkRichEdit* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

  // The handler is found by interface identifier, without a meta-object of its own.
  void* qt_metacast(const char* name) override {
    // Registration casts the handler to the interface through this method. The cast to the
    // interface matters, since with two base classes its address differs from the object's.
    if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
      return static_cast<QTextObjectInterface*>(this);
    return QObject::qt_metacast(name);
  }

  // Called by the layout for each object character. It notes the position and size that
  // OnObjectChanged later compares with; a key without an entry takes no room.
  QSizeF intrinsicSize(QTextDocument*, int position, const QTextFormat& format) override {
    const auto it = m_owner->m_objects.find(format.property(kRichObjectIdProperty).toLongLong());
    if (it == m_owner->m_objects.end()) return {0, 0};
    SIZE size{0, 0};
    (void)it->second.object->GetExtent(&size);
    it->second.position = LONG(position);
    it->second.laidOut = QSizeF(size.cx, size.cy);
    return it->second.laidOut;
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int position,
                  const QTextFormat& format) override {
    const qint64 key = format.property(kRichObjectIdProperty).toLongLong();
    const auto it = m_owner->m_objects.find(key);
    if (it == m_owner->m_objects.end()) return;
    it->second.position = LONG(position);
    // The rectangle is in document coordinates, so scrolling does not make it stale.
    it->second.drawn = rect;
    m_owner->m_drawnKeys.insert(key);
    const QRect r = rect.toRect();
    // The right and bottom edges are exclusive here, while QRect::right() is one less: left 10 and
    // width 24 give 34, not 33.
    const RECT bounds{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    (void)it->second.object->Draw(painter, &bounds);
  }

 private:
  CLinkRichEdit* m_owner;
};

void CLinkRichEdit::WatchObjects() {
  QAbstractTextDocumentLayout* layout = GetTextEdit()->document()->documentLayout();
  layout->registerHandler(kRichObjectFormatType, new ObjectHandler(this, GetTextEdit()));
  // A layout update takes the objects in its area off the drawn list; the next drawObject puts
  // them back.
  QObject::connect(layout, &QAbstractTextDocumentLayout::update, GetTextEdit(),
                   [this](const QRectF& rect) { ForgetDrawn(rect); });
}

void CLinkRichEdit::ReleaseObjects() {
  // The objects were given this view as their site, so they are detached before the map lets go of
  // them. The key counter is not reset, so keys from removed text do not match later objects.
  for (auto& [key, entry] : m_objects) (void)entry.object->SetClientSite(nullptr);
  m_objects.clear();
  m_objectKeys.clear();
  m_drawnKeys.clear();
}

BOOL CLinkRichEdit::InsertObject(IRichOleObject* object, int kind, LONG face, const QString& path) {
  if (!GetTextEdit() || !object) return FALSE;
  const qint64 key = m_nextObjectKey++;
  // The entry must exist before the character is inserted: the layout looks the key up to size it
  // and would otherwise get 0 by 0. The entry also holds the view's reference to the object.
  m_objects.emplace(key, ObjectEntry{ComPtr<IRichOleObject>(object)});
  m_objectKeys[object] = key;
  (void)object->SetClientSite(this);
  QTextCursor cursor = Cursor();
  QTextCharFormat format = richedit::TextFormatOf(cursor.charFormat());
  format.setObjectType(kRichObjectFormatType);
  format.setProperty(kRichObjectIdProperty, key);
  format.setProperty(kRichObjectKindProperty, kind);
  if (kind == kRichObjectKindFace) format.setProperty(kRichObjectFaceProperty, int(face));
  if (!path.isEmpty()) format.setProperty(kRichObjectPathProperty, path);
  format.setVerticalAlignment(QTextCharFormat::AlignBottom);
  // The character takes the place of any selection and carries the key; it is the only tie between
  // the text and the object map.
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
  // Text put in behind the object takes the text format, not the object's.
  cursor.setCharFormat(richedit::TextFormatOf(format));
  SetCursor(cursor);
  return TRUE;
}

IRichOleObject* CLinkRichEdit::ObjectOfKey(qint64 key) const {
  const auto it = m_objects.find(key);
  return it == m_objects.end() ? nullptr : it->second.object.get();
}

// Returns 0 where there is no object.
qint64 CLinkRichEdit::KeyAt(LONG position) const {
  if (!GetTextEdit() || position < 0) return 0;
  const QTextBlock block = GetTextEdit()->document()->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.contains(position)) continue;
    const QTextCharFormat format = fragment.charFormat();
    // Both tests are needed, as ordinary characters may carry an object's format. In a fragment
    // starting at 20, position 23 is its character 3.
    if (format.objectType() != kRichObjectFormatType ||
        fragment.text().at(position - fragment.position()) != QChar::ObjectReplacementCharacter)
      return 0;
    return format.property(kRichObjectIdProperty).toLongLong();
  }
  return 0;
}

IRichOleObject* CLinkRichEdit::ObjectAt(LONG position) const { return ObjectOfKey(KeyAt(position)); }

// The positions come out in ascending order, since blocks and fragments are walked from the start.
std::vector<LONG> CLinkRichEdit::ObjectPositions() const {
  std::vector<LONG> positions;
  if (!GetTextEdit()) return positions;
  for (QTextBlock block = GetTextEdit()->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().objectType() != kRichObjectFormatType) continue;
      const QString text = fragment.text();
      for (int i = 0; i < text.size(); ++i)
        if (text[i] == QChar::ObjectReplacementCharacter) positions.push_back(LONG(fragment.position() + i));
    }
  }
  return positions;
}

// Goes from the object to its key and from there to its entry. The key is written only on success.
CLinkRichEdit::ObjectEntry* CLinkRichEdit::EntryOf(const IRichOleObject* object, qint64* key) {
  const auto found = m_objectKeys.find(object);
  if (found == m_objectKeys.end()) return nullptr;
  const auto it = m_objects.find(found->second);
  if (it == m_objects.end()) return nullptr;
  if (key) *key = found->second;
  return &it->second;
}

// An object calls for this when its look or size has changed. The size last given to the layout
// decides between a new layout of its line and a plain repaint.
void CLinkRichEdit::OnObjectChanged(IRichOleObject* object) {
  qint64 key = 0;
  ObjectEntry* entry = GetTextEdit() ? EntryOf(object, &key) : nullptr;
  if (!entry || !entry->laidOut.isValid()) return;  // the layout has yet to meet it
  SIZE size{0, 0};
  (void)object->GetExtent(&size);
  if (QSizeF(size.cx, size.cy) != entry->laidOut) {
    // A new size: its line is laid out again, wherever the character is now.
    LONG position = entry->position;
    // The noted position is out of date once text before the object has changed. Then the text is
    // searched for its key, and if the character has been deleted there is nothing to lay out.
    if (KeyAt(position) != key) {
      const std::vector<LONG> positions = ObjectPositions();
      const auto it = std::find_if(positions.begin(), positions.end(), [&](LONG p) { return KeyAt(p) == key; });
      if (it == positions.end()) return;
      position = *it;
    }
    GetTextEdit()->document()->markContentsDirty(position, 1);
    return;
  }
  // A new look: only the object's rectangle is painted again.
  if (!m_drawnKeys.contains(key)) return;
  // Scroll offsets turn document coordinates into viewport ones: an object drawn at 500 with the
  // bar at 450 is repainted at 50. The rectangle is rounded outwards, so partly covered pixels are
  // included.
  const QPointF offset(GetTextEdit()->horizontalScrollBar()->value(), GetTextEdit()->verticalScrollBar()->value());
  GetTextEdit()->viewport()->update(entry->drawn.translated(-offset).toAlignedRect());
}

bool CLinkRichEdit::IsObjectShown(const IRichOleObject* object) {
  if (!GetTextEdit() || !GetTextEdit()->isVisible() || GetTextEdit()->window()->isMinimized()) return false;
  qint64 key = 0;
  const ObjectEntry* entry = EntryOf(object, &key);
  // A key still on the drawn list is not enough: after an edit another character may stand at the
  // noted position.
  if (!entry || !m_drawnKeys.contains(key) || KeyAt(entry->position) != key) return false;
  const QRectF visible(
      QPointF(GetTextEdit()->horizontalScrollBar()->value(), GetTextEdit()->verticalScrollBar()->value()),
      QSizeF(GetTextEdit()->viewport()->size()));
  return visible.intersects(entry->drawn);
}

// Made on first use and shared by pointer, so a holder can outlive the view without losing it.
std::shared_ptr<pictures::PictureBudget> CLinkRichEdit::PictureMemory() {
  if (!m_pictures) m_pictures = std::make_shared<pictures::PictureBudget>(pictures::kViewBudgetBytes);
  return m_pictures;
}

void CLinkRichEdit::ForgetDrawn(const QRectF& rect) {
  for (auto it = m_drawnKeys.begin(); it != m_drawnKeys.end();) {
    const auto entry = m_objects.find(*it);
    // Keys whose entry is gone are dropped along the way.
    if (entry == m_objects.end() || rect.intersects(entry->second.drawn))
      it = m_drawnKeys.erase(it);
    else
      ++it;
  }
}

// --- CChatRichEdit ------------------------------------------------------------------------

CChatRichEdit::CChatRichEdit() = default;
CChatRichEdit::CChatRichEdit(ServiceSource services) : CLinkRichEdit(std::move(services)) {}
CChatRichEdit::~CChatRichEdit() = default;

// Adds a message and replaces none: after two calls the owner gets both at each context menu.
void CChatRichEdit::SetNotifyMessage(UINT message) { AddContextCommand(message); }

// Compares raw bytes, which gives a consistent order for lookups but not the order of the printed
// form.
bool CChatRichEdit::GuidLess::operator()(const GUID& a, const GUID& b) const {
  return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

// Moves one line for each wheel event whatever the size of the delta, where the base class moves
// three lines a notch.
void CChatRichEdit::OnMouseWheel(int delta) { ScrollDefault(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0); }

// Page and end codes first move one line and then go on to the shared call below, so SB_PAGEUP
// scrolls a line and a page. A released thumb arrives as SB_THUMBPOSITION and jumps straight to
// its position.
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
