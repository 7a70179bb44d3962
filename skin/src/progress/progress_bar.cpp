/*
 * Draws a progress bar from two drawables that it owns: the background fills the client area on
 * erase, the foreground covers the done part on paint. SetPos turns the position into
 * m_foregroundRect, which WM_PAINT uses as it is, so a new range or size shows in the fill after
 * the next SetPos.
 */
#include "lookkit/progress_bar.h"

#include "lookkit/texture.h"

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<CGFDraw> TextureFor(const QString& path) {
  auto texture = std::make_unique<CTexture>();
  (void)texture->put_file(path);
  (void)texture->put_trans(TRUE);
  return texture;
}

}  // namespace

CProgressBar::CProgressBar() = default;

CProgressBar::~CProgressBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL CProgressBar::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"ProgressBar"_s, u"ProgressBar"_s, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// A drawable put before is dropped rather than kept: holding on to it would only leak it.
HRESULT CProgressBar::put_foreground(CGFDraw* draw) {
  // Takes ownership. The test matters: reset with the pointer already held would delete the object
  // and keep its address.
  if (draw != m_foreground.get()) m_foreground.reset(draw);
  return S_OK;
}

HRESULT CProgressBar::put_background(CGFDraw* draw) {
  if (draw != m_background.get()) m_background.reset(draw);
  return S_OK;
}

HRESULT CProgressBar::get_foreground(CGFDraw** draw) const {
  // Lends the pointer; the bar still owns the drawable and deletes it when another one is put.
  if (draw) *draw = m_foreground.get();
  return S_OK;
}

HRESULT CProgressBar::get_background(CGFDraw** draw) const {
  if (draw) *draw = m_background.get();
  return S_OK;
}

HRESULT CProgressBar::put_foreground_file(const QString& path) {
  m_foreground = TextureFor(path);
  return S_OK;
}

HRESULT CProgressBar::put_background_file(const QString& path) {
  m_background = TextureFor(path);
  return S_OK;
}

HRESULT CProgressBar::SetRange(DWORD minimum, DWORD maximum) {
  m_min = minimum;
  m_max = maximum;
  return S_OK;
}

HRESULT CProgressBar::GetRange(DWORD* minimum, DWORD* maximum) const {
  if (minimum) *minimum = m_min;
  if (maximum) *maximum = m_max;
  return S_OK;
}

HRESULT CProgressBar::SetPos(DWORD position) {
  if (position < m_min) position = m_min;
  if (position > m_max) position = m_max;
  m_pos = position;
  CRect client;
  GetClientRect(&client);
  const std::int64_t span = std::int64_t(m_max) - std::int64_t(m_min);
  std::int64_t width = 0;
  // In a client 300 wide with range 0 to 200, position 50 gives 300 * 50 / 200 = 75 pixels. The
  // product is taken in 64 bits so that large ranges do not overflow, and an empty or reversed
  // range leaves the width at 0.
  if (span > 0) width = std::int64_t(client.Width()) * (std::int64_t(m_pos) - std::int64_t(m_min)) / span;
  width = std::clamp<std::int64_t>(width, 0, client.Width());
  m_foregroundRect = client;
  m_foregroundRect.right = client.left + LONG(width);
  Invalidate(TRUE);
  return S_OK;
}

HRESULT CProgressBar::GetPos(DWORD* position) const {
  if (position) *position = m_pos;
  return S_OK;
}

LRESULT CProgressBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      if (m_background) {
        CRect client;
        GetClientRect(&client);
        (void)m_background->Draw(reinterpret_cast<CDC*>(wParam), client);
      }
      // TRUE even without a background, so no default erasing takes place.
      return TRUE;
    }
    case WM_PAINT:
      if (m_foreground && !m_foregroundRect.IsRectEmpty())
        (void)m_foreground->Draw(reinterpret_cast<CDC*>(wParam), m_foregroundRect);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
