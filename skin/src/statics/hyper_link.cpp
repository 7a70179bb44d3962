/*
 * Turns an existing window into a clickable link without replacing the window object. Attach
 * installs an event filter on the widget, and from then on painting, hovering and left clicks go
 * to this class, while other events pass through. Hover changes request a repaint, and Paint picks
 * font underline and colour from that state. A click opens the address or sends the parent a
 * message, depending on the notify setting. Detach undoes the attachment and clears the text and
 * address, so SetLink belongs after Attach.
 */
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "lookkit/drawing.h"
#include "lookkit/statics.h"
#include "lookkit/url_open.h"

using namespace Qt::StringLiterals;

namespace {

constexpr DWORD SS_NOTIFY = 0x100;

}  // namespace

// Stands in front of the attached window's own handling, as a replaced window procedure.
class CHyperLink::Filter : public QObject {
 public:
  explicit Filter(CHyperLink* link) : m_link(link) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != m_link->m_widget) return false;
    switch (event->type()) {
      case QEvent::Paint:
        m_link->Paint(widget);
        // Returning true keeps the widget from painting itself over the link.
        return true;
      case QEvent::MouseMove:
        m_link->SetHovering(true);
        return true;
      case QEvent::Leave:
        m_link->SetHovering(false);
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // Left presses are consumed here and the action waits for the release; other buttons go on
        // to the widget.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        m_link->Click();
        return true;
      default:
        return false;
    }
  }

 private:
  CHyperLink* m_link;
};

CHyperLink::CHyperLink() = default;

CHyperLink::~CHyperLink() { Detach(); }

BOOL CHyperLink::Attach(HWND window, int underline) {
  CWnd* wnd = CWnd::FromHandle(window);
  // One object serves one window at a time, so a second Attach fails until Detach has run.
  if (!window || !wnd || !wnd->Widget() || m_hWnd) return FALSE;
  wnd->ModifyStyle(0, SS_NOTIFY);
  m_hWnd = window;
  m_widget = wnd->Widget();
  m_filter = std::make_unique<Filter>(this);
  m_widget->installEventFilter(m_filter.get());
  m_widget->setCursor(Qt::PointingHandCursor);
  // The filter is the connection's context object, so destroying it in Detach also cuts this
  // connection.
  QObject::connect(m_widget, &QObject::destroyed, m_filter.get(), [this] { Detach(); });
  CWnd* parent = wnd->GetParent();
  const CFont* source = parent && parent->GetFont() ? parent->GetFont() : g_DefaultFont.GetFont();
  m_font = *source;
  // 1 underlines the text at rest and under the pointer, -1 only under the pointer, and other
  // values not at all.
  m_underline = underline;
  RebuildFont(underline == 1);
  m_widget->update();
  return TRUE;
}

HWND CHyperLink::Detach() {
  // A repeated call, such as the one from the destructor, ends here and returns null.
  if (!m_hWnd) return nullptr;
  if (m_widget) {
    m_widget->removeEventFilter(m_filter.get());
    m_widget->unsetCursor();
    m_widget->update();
  }
  m_filter.reset();
  m_widget = nullptr;
  m_font.DeleteObject();
  m_hovering = false;
  m_text.clear();
  m_url.clear();
  return std::exchange(m_hWnd, nullptr);
}

// Starts from the current font's description, so a height of 0 or an empty face keeps what was
// there. Paint relies on this when it changes just the underline.
void CHyperLink::RebuildFont(bool underline, int height, const QString& face) {
  LOGFONTW log;
  if (!m_font.GetLogFont(&log)) g_DefaultFont.GetFont()->GetLogFont(&log);
  log.lfUnderline = underline ? 1 : 0;
  if (height) log.lfHeight = height;
  if (!face.isEmpty()) {
    std::fill(std::begin(log.lfFaceName), std::end(log.lfFaceName), WCHAR(0));
    // At most 31 characters are copied, which leaves the last of the 32 places as the terminating
    // zero.
    std::copy_n(reinterpret_cast<const WCHAR*>(face.utf16()), std::min<qsizetype>(face.size(), 31), log.lfFaceName);
  }
  m_font.CreateFontIndirect(&log);
}

void CHyperLink::SetCorlor(COLORREF normal, COLORREF hover, COLORREF background) {
  m_normalColour = normal;
  m_hoverColour = hover;
  m_bkColour = background;
}

void CHyperLink::SetBkBmp(const QString& path) {
  CBitmap bitmap;
  if (bitmap.LoadFromFile(path, std::nullopt)) m_bkBitmap = bitmap;
}

void CHyperLink::SetFont() {
  LOGFONTW log;
  // Keeps the current underline while changing height and face.
  RebuildFont(m_font.GetLogFont(&log) && log.lfUnderline, 12, u"宋体"_s);
}

void CHyperLink::SetNotify(int notify, UINT message, UINT wParam) {
  m_notify = notify;
  m_notifyMessage = message;
  m_notifyWParam = wParam;
}

BOOL CHyperLink::SetLink(const QString& text, const QString& url, int redraw) {
  // Both lengths are checked before either value is stored, so a refused call leaves the old link
  // intact.
  if (text.size() >= kMaxText || url.size() >= kMaxText) return FALSE;
  m_text = text;
  m_url = url;
  if (redraw && m_widget) m_widget->update();
  return TRUE;
}

void CHyperLink::SetHovering(bool hovering) {
  // Mouse moves arrive in quick succession; repaints are requested just when the state flips.
  if (m_hovering == hovering) return;
  m_hovering = hovering;
  if (m_widget) m_widget->update();
}

void CHyperLink::Paint(QWidget* widget) {
  CWnd* wnd = CWnd::FromHandle(m_hWnd);
  const bool enabled = widget->isEnabled();
  if (m_hovering)
    RebuildFont((m_underline == 1 || m_underline == -1) && enabled);
  else if (m_underline != 1)
    RebuildFont(false);
  QImage buffer = port::ui::PaintBuffer(widget);
  {
    // The inner block ends the drawing context before the finished buffer is copied to the widget.
    CDC dc(&buffer);
    const CRect client(0, 0, widget->width(), widget->height());
    if (!m_bkBitmap.IsNull())
      dc.DrawBitmap(client, m_bkBitmap);
    else if (m_bkColour != 0)
      dc.FillSolidRect(client, m_bkColour);
    // Without a text from SetLink, the window's own caption is shown, cut to the length SetLink
    // would accept.
    const QString text = m_text.isEmpty() && wnd ? wnd->GetWindowText().left(kMaxText - 1) : m_text;
    dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(!enabled ? RGB(192, 192, 192) : (m_hovering ? m_hoverColour : m_normalColour));
    dc.DrawText(text, client, DT_WORDBREAK | DT_VCENTER | DT_WORD_ELLIPSIS);
  }
  QPainter painter(widget);
  painter.drawImage(0, 0, buffer);
}

void CHyperLink::Click() {
  CWnd* wnd = CWnd::FromHandle(m_hWnd);
  CWnd* parent = wnd ? wnd->GetParent() : nullptr;
  if (!m_url.isEmpty()) {
    // With an address, notify mode sends the message instead of opening it, and wParam is 0. The
    // stored wParam is sent when there is no address.
    if (m_notify) {
      if (parent) parent->SendMessage(m_notifyMessage, 0, 0);
    } else {
      lookkit::OpenUrl(m_url);
    }
  } else if (m_notify && parent) {
    parent->SendMessage(m_notifyMessage, m_notifyWParam, 0);
  }
}
