/*
 * Shows tip texts for windows or rectangles within them, drawn by QToolTip while the control's own
 * window is created without being shown. AddTool records a tool and hangs one shared event filter
 * on its window's widget; when Qt sends a tool tip event there, the filter asks TipTextAt for the
 * text under the pointer and shows or hides the tip. Create must come first, since AddTool fails
 * without a handle.
 */
#include "port/ui/tooltip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

class CToolTipCtrl::Filter : public QObject {
 public:
  explicit Filter(CToolTipCtrl* control) : m_control(control) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    CWnd* window = port::ui::WindowOf(static_cast<QWidget*>(object));
    const QString text = window ? m_control->TipTextAt(window, POINT{help->pos().x(), help->pos().y()}) : QString();
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), port::ui::PlainTipText(text), static_cast<QWidget*>(object));
    // The event ends here even without a text; passed on, it could bring up a tip of the widget
    // itself or of its parents.
    return true;
  }

 private:
  CToolTipCtrl* m_control;
};

namespace port::ui {

// Tip texts are plain text, as on every desktop the system was written for: names and
// remarks from other users must never turn into markup.
QString PlainTipText(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace port::ui

CToolTipCtrl::~CToolTipCtrl() { delete m_filter; }

BOOL CToolTipCtrl::Create(CWnd* owner, DWORD) {
  if (m_hWnd) return FALSE;
  if (!m_filter) m_filter = new Filter(this);
  return CreateEx(WS_EX_TOOLWINDOW, QStringLiteral("tooltips_class32"), {}, WS_POPUP, RECT{}, owner, 0);
}

BOOL CToolTipCtrl::DestroyWindow() {
  // The tools hold plain window pointers; after a new Create they have to be added again.
  m_tools.clear();
  delete m_filter;
  m_filter = nullptr;
  return CWnd::DestroyWindow();
}

void CToolTipCtrl::Activate(BOOL active) {
  m_active = active != FALSE;
  if (!m_active) QToolTip::hideText();
}

void CToolTipCtrl::Watch(CWnd* window) {
  if (!m_filter || !window || !window->Widget()) return;
  window->Widget()->installEventFilter(m_filter);
  // Tips show over windows that are not active too, as the system's tooltips do.
  window->Widget()->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const QString& text, const RECT* rect, UINT_PTR id) {
  if (!m_hWnd || !window) return FALSE;
  // Window and id together name one tool, so adding it again replaces the old one and moves it to
  // the end of the search order.
  DelTool(window, id);
  m_tools.push_back(Tool{window, id, rect == nullptr, rect ? *rect : RECT{}, text});
  Watch(window);
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
  std::erase_if(m_tools, [&](const Tool& t) { return t.window == window && t.id == id; });
}

void CToolTipCtrl::UpdateTipText(const QString& text, CWnd* window, UINT_PTR id) {
  for (Tool& t : m_tools)
    if (t.window == window && t.id == id) t.text = text;
}

QString CToolTipCtrl::GetToolText(CWnd* window, UINT_PTR id) const {
  for (const Tool& t : m_tools)
    if (t.window == window && t.id == id) return t.text;
  return {};
}

int CToolTipCtrl::SetMaxTipWidth(int width) { return std::exchange(m_maxWidth, width); }

void CToolTipCtrl::SetDelayTime(UINT, int) {}

QString CToolTipCtrl::TipTextAt(CWnd* window, POINT point) const {
  if (!m_active) return {};
  for (const Tool& t : m_tools) {
    if (t.window != window) continue;
    // The first match in order of adding wins: a whole-window tool added before a rectangle of the
    // same window hides that rectangle's text.
    if (t.wholeWindow || CRect(t.rect).PtInRect(point)) return t.text;
  }
  return {};
}
