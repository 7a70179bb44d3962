/*
 * Draws a text label with optional background, bold or underlined font and link behaviour. Style
 * setters store values that Paint reads; the font is derived from them at the first paint and then
 * kept, so set bold and underline before the label is shown. A link opens its address on button
 * down. With auto-delete on, destroying the window also schedules deletion of the object, so such
 * a label must live on the heap.
 */
#include <QObject>

#include "lookkit/drawing.h"
#include "lookkit/statics.h"
#include "lookkit/url_open.h"
#include "port/post_to_main.h"

using namespace Qt::StringLiterals;

CStaticText::CStaticText(BOOL autoDelete) : m_autoDelete(autoDelete), m_deleteGuard(std::make_unique<QObject>()) {}

CStaticText::~CStaticText() {
  m_deleteGuard.reset();  // drops a pending self-deletion
  if (m_hWnd) DestroyWindow();
}

BOOL CStaticText::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"Static"_s, text, style, rect, parent, id);
}

void CStaticText::SetStyle(COLORREF text, COLORREF, BOOL bold, BOOL underline) {
  m_textColour = text;
  m_bold = bold;
  m_underline = underline;
}

void CStaticText::SetDefaultADStyle() {
  m_textColour = RGB(51, 51, 51);
  m_bold = FALSE;
  m_underline = FALSE;
}

void CStaticText::SetDefaultBrush(COLORREF colour) {
  m_bkColour = colour;
  // Repaints at once instead of waiting for the next paint message.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CStaticText::SetLink(const QString& url) {
  m_link = TRUE;
  m_url = url;
}

void CStaticText::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // Without a colour of its own the label lies on its parent's background.
  if (m_bkColour)
    dc->FillSolidRect(client, *m_bkColour);
  else
    (void)PaintParentColours(dc, CTLCOLOR_STATIC);
  if (!m_derived) {
    // Derived once; later style changes keep it.
    const CFont* source = GetFont() ? GetFont() : g_DefaultFont.GetFont();
    LOGFONTW log;
    source->GetLogFont(&log);
    if (m_bold) log.lfWeight = FW_BOLD;
    // Multiplying first matters in integer arithmetic: -12 * 8 / 6 gives -16, while 8 / 6 alone
    // would be 1.
    if (m_bigFont) log.lfHeight = log.lfHeight * 8 / 6;
    if (m_underline) log.lfUnderline = 1;
    m_derived = std::make_unique<CFont>();
    m_derived->CreateFontIndirect(&log);
  }
  CFont* previous = dc->SelectObject(m_derived.get());
  dc->SetTextColor(m_textColour);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(GetWindowText(), client, m_format);
  // The context belongs to the caller, so its earlier font is put back.
  if (previous) dc->SelectObject(previous);
}

LRESULT CStaticText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_SETCURSOR:
      if (m_link || m_handCursor) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      if (m_link) lookkit::OpenUrl(m_url);
      break;
    case WM_DESTROY:
      // A window created later for the same object derives its font afresh.
      m_derived.reset();
      // Deletion is posted, not done here, because the base call below still uses this object.
      if (m_autoDelete) port::PostToMain(m_deleteGuard.get(), [this](QObject&) { delete this; });
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
