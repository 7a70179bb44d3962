/*
 * Shows text and links in a QTextBrowser inside a port window, while talking to the parent in rich
 * edit link notifications. AppendLink writes an anchor into the document and records its range,
 * kind and id in m_links. Mouse events on an anchor pass from MouseFilter to NotifyLink, which
 * sends EN_LINK to the parent; when the parent hands that to OnLinkNotify, the range is matched
 * against m_links and the dialog opened. The browser lives from WM_CREATE to WM_DESTROY, and text
 * appended outside that time is dropped.
 */
#include "notices/tip_rich_view.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include "interfaces/homedeck.h"
#include "kernel/contacts/contact_util.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace sundrix::notices {

namespace {

// Switches underline and anchor off explicitly, so text put after a link takes over neither its
// look nor its address.
QTextCharFormat PlainFormat() {
  QTextCharFormat format;
  format.setFontFamilies({u"宋体"_s});
  format.setFontPointSize(10);  // 200 twips
  format.setForeground(Qt::black);
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  format.setAnchor(false);
  format.setAnchorHref(QString());
  return format;
}

}  // namespace

// Turns presses and moves over links into link notifications; a press on a link goes no
// further (the browser never follows a link itself).
class CTipRichView::MouseFilter : public QObject {
 public:
  explicit MouseFilter(CTipRichView* view) : m_view(view) {}

  // A message of 0 marks events that are not forwarded, such as a middle-button press. Returning
  // true swallows the event, which happens only for presses on a link; moves still reach the
  // browser.
  bool eventFilter(QObject* watched, QEvent* event) override {
    UINT message = 0;
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        message = button == Qt::LeftButton ? WM_LBUTTONDOWN : button == Qt::RightButton ? WM_RBUTTONDOWN : 0;
        break;
      }
      case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
      default:
        break;
    }
    if (!message || !m_view->m_browser) return QObject::eventFilter(watched, event);
    // The filter sits on the viewport, so the event's position is already in the coordinates
    // anchorAt and cursorForPosition expect.
    const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (m_view->m_browser->anchorAt(point).isEmpty()) return QObject::eventFilter(watched, event);
    const int position = m_view->m_browser->cursorForPosition(point).position();
    return m_view->NotifyLink(message, position) && message != WM_MOUSEMOVE;
  }

 private:
  CTipRichView* m_view;
};

CTipRichView::CTipRichView() = default;

CTipRichView::~CTipRichView() {
  // Done here and not left to the base class, because this class's WindowProc is out of reach once
  // its destructor has ended. The filter has no QObject parent, so the view deletes it after the
  // browser has gone.
  DestroyWindow();
  delete m_filter;
}

BOOL CTipRichView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The view draws no border and lets its parent show through.
  return CreateEx(WS_EX_TRANSPARENT, u"RichEdit20W"_s, {}, style | WS_CHILD, rect, parent, id);
}

void CTipRichView::CreateBrowser() {
  m_browser = new QTextBrowser(Widget());
  m_browser->setFrameShape(QFrame::NoFrame);
  m_browser->setOpenLinks(false);
  m_browser->setOpenExternalLinks(false);
  m_browser->setGeometry(0, 0, Widget()->width(), Widget()->height());
  // The filter outlives the browser and is used again if the window is created a second time.
  if (!m_filter) m_filter = new MouseFilter(this);
  m_browser->viewport()->installEventFilter(m_filter);
  // Without tracking, moves would arrive only while a button is held down, and hovering over a
  // link would go unnoticed.
  m_browser->viewport()->setMouseTracking(true);
  // Applies a colour that may have been set before the browser existed.
  SetBackgroundColor(m_background);
  m_browser->show();
}

LRESULT CTipRichView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base goes first, and a result of -1 refuses the window, so no browser is made for it.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result != -1) CreateBrowser();
      return result;
    }
    case WM_SIZE:
      if (m_browser) m_browser->setGeometry(0, 0, Widget()->width(), Widget()->height());
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_DESTROY:
      m_browser = nullptr;  // goes with the widget
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CTipRichView::SetBackgroundColor(COLORREF colour) {
  m_background = colour;
  if (!m_browser) return;
  QPalette palette = m_browser->palette();
  palette.setColor(QPalette::Base, ToQColor(colour));
  palette.setColor(QPalette::Window, ToQColor(colour));
  m_browser->setPalette(palette);
  m_browser->viewport()->setAutoFillBackground(true);
}

void CTipRichView::ShowVerticalScrollBar(bool show) {
  if (m_browser) m_browser->setVerticalScrollBarPolicy(show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CTipRichView::AppendText(const QString& text) {
  if (!m_browser) return;
  QTextCursor cursor(m_browser->document());
  cursor.movePosition(QTextCursor::End);
  cursor.setCharFormat(PlainFormat());
  QString lines = text;
  // A line break then takes one document position: "A\r\nB" is inserted as three characters.
  lines.replace(u"\r\n"_s, u"\n"_s);
  cursor.insertText(lines, PlainFormat());
}

void CTipRichView::AppendLink(const QString& text, DWORD id, REFGUID kind) {
  if (!m_browser) return;
  m_eventMask |= ENM_LINK;
  QTextCursor cursor(m_browser->document());
  cursor.movePosition(QTextCursor::End);
  const QTextCharFormat plain = cursor.charFormat();
  // Start and end are document positions around the inserted text: a two-character link after
  // three characters of text gets 3 and 5.
  const LONG start = cursor.position();
  QTextCharFormat linkFormat = plain;
  linkFormat.setFontUnderline(true);
  linkFormat.setAnchor(true);
  // Each link has an address of its own, so neighbouring links stay apart.
  linkFormat.setAnchorHref(
      u"zvlink:%1/%2/%3"_s.arg(kind.ToString(), QString::number(id), QString::number(m_links.size())));
  cursor.insertText(text, linkFormat);
  const LONG end = cursor.position();
  QTextCharFormat after = plain;
  after.setAnchor(false);
  after.setAnchorHref(QString());
  after.setFontUnderline(false);
  cursor.setCharFormat(after);

  // The id travels as decimal text under "key", and OnLinkNotify turns it back into a number. If
  // the data object cannot be created, the link is still recorded, without an id.
  Link link{start, end, kind, {}};
  if (BaseData::CreateData(link.data.Put()) && link.data)
    (void)link.data->SetStr(u"key", BaseData::Wide(QString::number(id)));
  m_links.push_back(std::move(link));
}

// The anchors stay in the document, so a press on one is still notified, but OnLinkNotify finds no
// entry and opens nothing.
void CTipRichView::ClearLinks() { m_links.clear(); }

// Searches the block at the position for the anchor fragment holding it and reports that
// fragment's range. Returns true once a link is found, even without a parent to tell.
bool CTipRichView::NotifyLink(UINT message, int position) {
  const QTextBlock block = m_browser->document()->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid() || !fragment.charFormat().isAnchor()) continue;
    const int first = fragment.position();
    const int last = first + fragment.length();
    // The end counts as inside, since a press on the right half of the last character can give the
    // position behind it: for a link at 3 to 5, position 5 still matches.
    if (position < first || position > last) continue;
    ENLINK notify;
    notify.nmhdr.hwndFrom = m_hWnd;
    notify.nmhdr.idFrom = UINT_PTR(GetDlgCtrlID());
    notify.nmhdr.code = EN_LINK;
    notify.msg = message;
    notify.chrg = {first, last};
    // Sent synchronously: the structure lives on this stack, so the parent may use the pointer
    // only during the call.
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notify));
    return true;
  }
  return false;
}

void CTipRichView::OnLinkNotify(const ENLINK& notify) {
  if (notify.msg != WM_LBUTTONDOWN) return;
  // A copy: the dialogs opened below may change the list.
  const std::vector<Link> links = m_links;
  for (const Link& link : links) {
    // Takes only links lying wholly within the range: with 3 to 5 notified, a link at 3 to 5
    // passes and one at 5 to 8 does not.
    if (link.start < notify.chrg.cpMin || link.end > notify.chrg.cpMax) continue;
    QString key;
    (void)BaseData::GetStr(link.data.get(), u"key", key);
    const DWORD id = key.toUInt();
    if (link.kind == kGroupLink) {
      if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
        (void)homedeck->ShowGroupOption(3, id, 0, QString(), QString(), 0);
    } else if (link.kind == kContactLink) {
      // A link to the signed-in user opens nothing.
      if (id == ContactUtil::GetSelfUin(m_services)) continue;
      if (const auto homedeck = FindService<IHomedeckMgr>(m_services)) (void)homedeck->ShowContactInfo(id, 0);
    }
  }
}

}  // namespace sundrix::notices
