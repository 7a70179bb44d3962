#include "widgetry/volume_slider.h"

#include <algorithm>

#include "port/ui/winuser.h"

BOOL CVolumeSlider::SetChannelImages(const QString& track, const QString& active) {
  CBitmap loadedTrack;
  CBitmap loadedActive;
  if (!loadedTrack.LoadFromFile(track, std::nullopt)) return FALSE;
  if (!active.isEmpty() && !loadedActive.LoadFromFile(active, std::nullopt)) return FALSE;
  m_track = loadedTrack;
  m_active = loadedActive;
  if (GetSafeHwnd()) {
    CRect frame;
    GetWindowRect(&frame);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&frame);
    MoveWindow(frame.left, frame.top, m_track.Width(), m_track.Height());
  }
  return TRUE;
}

BOOL CVolumeSlider::SetThumbImages(const QString& thumb) { return m_thumb.LoadFromFile(thumb, std::nullopt); }

BOOL CVolumeSlider::SetLevelImage(const QString& overlay) {
  (void)m_overlay.LoadFromFile(overlay, std::nullopt);
  return TRUE;
}

void CVolumeSlider::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  SetPos(m_value);
}

void CVolumeSlider::SetPos(int value) {
  m_value = std::max(std::min(value, m_maximum), m_minimum);
  Invalidate();
}

void CVolumeSlider::SetLevel(int level) {
  m_level = level;
  Invalidate();
}

void CVolumeSlider::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (!enabled) m_dragging = false;
}

int CVolumeSlider::width() const {
  CRect client;
  GetClientRect(&client);
  return m_track.IsNull() ? client.Width() : m_track.Width();
}

int CVolumeSlider::PositionOf(int value) const {
  if (m_maximum <= m_minimum) return m_thumb.Width() / 2;
  return m_thumb.Width() / 2 +
         int(double(width() - m_thumb.Width()) * (value - m_minimum) / double(m_maximum - m_minimum));
}

int CVolumeSlider::ValueAt(int x) const {
  const int length = width() - m_thumb.Width();
  if (length <= 0) return m_minimum;
  return int(double(x - m_thumb.Width() / 2) / length * (m_maximum - m_minimum) + m_minimum);
}

void CVolumeSlider::notify(UINT message) {
  if (CWnd* parent = GetParent()) (void)parent->PostMessage(message, WPARAM(GetDlgCtrlID()), LPARAM(m_value));
}

void CVolumeSlider::moveThumbTo(int mouseX) {
  const int half = m_thumb.Width() / 2;
  const int x = std::clamp(mouseX - m_dragOffset, half, std::max(half, width() - half));
  if (x == PositionOf(m_value)) return;
  m_value = std::max(std::min(ValueAt(x), m_maximum), m_minimum);
  Invalidate();
  notify(WM_SLIDER_MOVED);
}

void CVolumeSlider::keyDown(UINT key) {
  int value = m_value;
  switch (key) {
    case VK_PRIOR:
      value -= m_page;
      break;
    case VK_NEXT:
      value += m_page;
      break;
    case VK_END:
      value = m_maximum;
      break;
    case VK_HOME:
      value = m_minimum;
      break;
    case VK_LEFT:
    case VK_UP:
      value -= 1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      value += 1;
      break;
    default:
      return;
  }
  SetPos(value);
  notify(WM_SLIDER_SETTLED);
}

LRESULT CVolumeSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (!m_enabled) break;
      (void)SetFocus();
      m_dragging = true;
      {
        const int x = GET_X_LPARAM(lParam);
        const int centre = PositionOf(m_value);
        // A press on the thumb keeps its distance to the centre; beside it the thumb jumps.
        m_dragOffset = std::abs(x - centre) > m_thumb.Width() / 2 ? 0 : x - centre;
        moveThumbTo(x);
      }
      Invalidate();
      return 0;
    case WM_MOUSEMOVE:
      if (m_dragging && m_enabled) moveThumbTo(GET_X_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      if (!m_enabled) break;
      m_dragging = false;
      Invalidate();
      notify(WM_SLIDER_SETTLED);
      return 0;
    case WM_KEYDOWN:
      if (!m_enabled) break;
      keyDown(UINT(wParam));
      return 0;
    default:
      break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}

void CVolumeSlider::paint(CDC* dc) {
  if (!dc) return;
  const int height = m_track.IsNull() ? 0 : m_track.Height();
  const int centre = PositionOf(m_value);
  if (!m_track.IsNull()) {
    if (!m_active.IsNull() && m_enabled) {
      const int right = m_track.Width() - centre;
      dc->DrawBitmap(CRect(centre, 0, m_track.Width(), height), m_track, CRect(centre, 0, centre + right, height));
      dc->DrawBitmap(CRect(0, 0, centre, height), m_active, CRect(0, 0, centre, height));
      if (m_level > 0 && !m_overlay.IsNull()) {
        const int level = std::min(m_level, centre);
        dc->DrawBitmap(CRect(0, 0, level, height), m_overlay, CRect(0, 0, level, height));
      }
    } else {
      dc->DrawBitmap(CRect(0, 0, m_track.Width(), height), m_track);
    }
  }
  if (!m_thumb.IsNull() && m_enabled) {
    const int left = centre - m_thumb.Width() / 2;
    dc->DrawBitmap(CRect(left, 0, left + m_thumb.Width(), m_thumb.Height()), m_thumb);
  }
}
