/*
 * Draws or measures a text with one font, colour and format, and looks up transitions in a state
 * table.
 */
#include "lookkit/texture.h"

#include "lookkit/drawing.h"
#include "port/ui/winuser.h"

// The font is borrowed from g_DefaultFont, which must be constructed earlier and stay alive while
// this object uses it.
CGFTextDraw::CGFTextDraw() : m_font(g_DefaultFont.GetFont()) {}

HRESULT CGFTextDraw::put_text(const QString& text) {
  m_text = text;
  return S_OK;
}

HRESULT CGFTextDraw::Draw(CDC* dc, CRect rect) {
  if (!m_font || !dc) return E_FAIL;
  CFont* old = dc->SelectObject(m_font);
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF colour = dc->SetTextColor(m_colour);
  dc->DrawText(m_text, &rect, m_format);
  // The caller's colour, background mode and font are put back, so drawing leaves the context's
  // settings unchanged.
  dc->SetTextColor(colour);
  dc->SetBkMode(mode);
  dc->SelectObject(old);
  return S_OK;
}

HRESULT CGFTextDraw::Measure(SIZE* size, int width, int height) const {
  if (!m_font) return E_FAIL;
  if (!size) return E_POINTER;
  if (width >= 0 && height >= 0) {
    *size = SIZE{width, height};
    return S_OK;
  }
  if (m_text.isEmpty()) {
    *size = SIZE{std::max(width, 0), std::max(height, 0)};
    return S_OK;
  }
  CDC dc;
  dc.SelectObject(m_font);
  // A positive width makes the text wrap within it; otherwise the virtual screen's width is the
  // limit.
  CRect r(0, 0, width > 0 ? width : GetSystemMetrics(SM_CXVIRTUALSCREEN), 0);
  dc.DrawText(m_text, &r, m_format | DT_CALCRECT);
  *size = SIZE{r.Width(), r.Height()};
  return S_OK;
}

HRESULT CFiniteStateMachine::SetState(BYTE state) {
  if (!HasState(state)) return E_INVALIDARG;
  m_current = state;
  return S_OK;
}

// This looks up without changing the state; the caller applies `next` through SetState. A missing
// transition also returns S_OK, so `found` must be checked.
HRESULT CFiniteStateMachine::Fire(BYTE event, int* found, BYTE* next) const {
  if (!found) return E_FAIL;
  const auto it = m_transitions.find({m_current, event});
  *found = it != m_transitions.end() ? 1 : 0;
  if (next) *next = it != m_transitions.end() ? it->second : 0;
  return S_OK;
}
