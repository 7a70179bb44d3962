/*
 * Implements a horizontal slider drawn from pictures, with a track, an active part left of the
 * thumb, a level strip and the thumb itself. CentreOf and ValueAt convert between values and
 * pixels, and the mouse code, the keys and the painting all rest on m_value. User input posts
 * messages to the parent, while SetPos, SetRange and SetLevel change the state silently. The
 * pictures also give the size: the track's if there is one, else the client area's once a thumb is
 * loaded.
 */
#include "widgetry/volume_slider.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

#include "widgetry/paint_messages.h"

using namespace widgetry;

namespace {

// How a picture's see-through colour is chosen: none, a given colour, or with kMaskFromPixel
// the colour of the pixel at the mask point.
struct PieceMask {
  BOOL transparent;
  COLORREF colour;
  int x;
  int y;
};

// Loads a picture with the skin's key colour see-through, as every skin picture marks its
// see-through pixels with it; a transparent piece also loses its mask colour, or the colour of
// the pixel at the mask point.
bool LoadPiece(CBitmap& target, const QString& file, const PieceMask& mask) {
  QImage image = port::ui::LoadImage(file, std::nullopt);
  if (image.isNull()) return false;
  COLORREF key = CLR_INVALID;
  if (mask.transparent) {
    key = mask.colour;
    if (mask.colour == kMaskFromPixel && image.valid(mask.x, mask.y)) {
      const QRgb pixel = image.pixel(mask.x, mask.y);
      key = RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
    }
    port::ui::ApplyKeyColour(image, key);
  }
  // Skipped when the mask colour was already the skin's key colour, as a second pass would change
  // nothing.
  if (key != kKeyColour) port::ui::ApplyKeyColour(image, kKeyColour);
  target.Attach(std::move(image));
  return true;
}

enum class PairLoad { Cleared, Loaded, Failed };

// Loads a picture and its optional second form (the active track, the pressed thumb). An empty
// first file clears both; when the second form does not load, the first picture is dropped too
// and the second keeps what it held.
PairLoad LoadPair(CBitmap& first, CBitmap& second, const QString& firstFile, const QString& secondFile,
                  const PieceMask& mask) {
  if (firstFile.isEmpty()) {
    first.DeleteObject();
    second.DeleteObject();
    return PairLoad::Cleared;
  }
  // Loaded into locals first, so a first picture that fails to load leaves both old pictures in
  // place.
  CBitmap loadedFirst;
  if (!LoadPiece(loadedFirst, firstFile, mask)) return PairLoad::Failed;
  CBitmap loadedSecond;
  if (!secondFile.isEmpty() && !LoadPiece(loadedSecond, secondFile, mask)) {
    first.DeleteObject();
    return PairLoad::Failed;
  }
  first = loadedFirst;
  second = loadedSecond;
  return PairLoad::Loaded;
}

}  // namespace

BOOL CVolumeSlider::SetChannelImages(const QString& track, const QString& active, BOOL transparent, COLORREF maskColour,
                                     int maskX, int maskY) {
  const PairLoad load = LoadPair(m_track, m_active, track, active, {transparent, maskColour, maskX, maskY});
  // Clearing counts as success but returns before the size is touched, so the slider keeps its
  // last width and height.
  if (load != PairLoad::Loaded) return load == PairLoad::Cleared ? TRUE : FALSE;
  m_width = m_track.Width();
  m_height = m_track.Height();
  // The window takes the track's size, so that pixels in the picture and mouse positions agree;
  // its place and z-order stay.
  if (m_hWnd) (void)SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
  return TRUE;
}

BOOL CVolumeSlider::SetThumbImages(const QString& thumb, const QString& pressed, BOOL transparent, COLORREF maskColour,
                                   int maskX, int maskY) {
  const PairLoad load = LoadPair(m_thumb, m_pressed, thumb, pressed, {transparent, maskColour, maskX, maskY});
  if (load != PairLoad::Loaded) return load == PairLoad::Cleared ? TRUE : FALSE;
  // A track picture's size has priority; without one the thumb runs over the client area.
  if (m_track.IsNull()) TakeClientSize();
  return TRUE;
}

BOOL CVolumeSlider::SetLevelImage(const QString& file) {
  (void)m_levelImage.LoadFromFile(file);
  return TRUE;
}

BOOL CVolumeSlider::SetSpareImage(const QString& file) {
  (void)m_spare.LoadFromFile(file);
  return TRUE;
}

void CVolumeSlider::TakeClientSize() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_width = client.Width();
  m_height = client.Height();
}

void CVolumeSlider::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  // Setting the old value again brings it into the new range.
  SetPos(m_value);
}

void CVolumeSlider::SetPos(int value) {
  // The maximum is applied first and the minimum last, so with reversed limits the result is the
  // minimum. std::clamp would be undefined there.
  m_value = std::max(std::min(value, m_maximum), m_minimum);
  if (m_hWnd) Invalidate();
}

void CVolumeSlider::SetLevel(int level) {
  m_level = level;
  if (m_hWnd) Invalidate();
}

void CVolumeSlider::SetEnabled(bool enabled) {
  m_enabled = enabled;
  // Ends a running drag, so mouse moves after enabling again do not pull the thumb without a new
  // press.
  if (!enabled) m_dragging = false;
}

// Gives the x of the thumb's centre. A width of 120 with a thumb of 20 leaves a run of 100, so
// value 50 in 0 to 100 lies at 10 + 50 = 60. An empty range or a slider no wider than its thumb
// puts it at the left end.
int CVolumeSlider::CentreOf(int value) const {
  const int half = ThumbWidth() / 2;
  const int run = m_width - ThumbWidth();
  if (m_maximum <= m_minimum || run <= 0) return half;
  return half + int(std::trunc(double(run) * (value - m_minimum) / double(m_maximum - m_minimum)));
}

// The reverse of CentreOf: with the same sizes, centre 60 gives 50 again. On a run of 200 pixels,
// centre 61 gives 25.5, cut to 25, so neighbouring pixels can share a value.
int CVolumeSlider::ValueAt(int centre) const {
  const int half = ThumbWidth() / 2;  // whole pixels, as CentreOf places the thumb
  const int run = m_width - ThumbWidth();
  if (m_maximum <= m_minimum || run <= 0) return m_minimum;
  return int(std::trunc(double(centre - half) / run * (m_maximum - m_minimum) + m_minimum));
}

void CVolumeSlider::Notify(UINT message) {
  // The value travels in the message, so the parent gets the one that held at posting, even if it
  // changes before the message is read.
  if (CWnd* parent = GetParent()) (void)parent->PostMessage(message, WPARAM(GetDlgCtrlID()), LPARAM(m_value));
}

void CVolumeSlider::OnPress(int x) {
  (void)SetCapture();
  (void)SetFocus();
  m_dragging = true;
  const int centre = CentreOf(m_value);
  // A press beside the thumb brings the thumb's centre to the mouse.
  m_dragOffset = std::abs(x - centre) > ThumbWidth() / 2 ? 0 : x - centre;
  OnMove(x);
  Invalidate();
}

void CVolumeSlider::OnMove(int x) {
  const int half = ThumbWidth() / 2;
  // Keeps the thumb wholly inside the slider. The inner max keeps the bounds in order, as
  // std::clamp requires, when the thumb is wider than the slider.
  const int target = std::clamp(x - m_dragOffset, half, std::max(half, m_width - half));
  // Compares pixels, not values, so a move that leaves the thumb in place posts nothing. On a long
  // run the same value may still be posted again.
  if (target == CentreOf(m_value)) return;
  m_value = std::max(std::min(ValueAt(target), m_maximum), m_minimum);
  Invalidate();
  Notify(kMsgSliderMoving);
}

// Closes the series of kMsgSliderMoving notices with one kMsgSliderMoved that carries the final
// value.
void CVolumeSlider::OnRelease() {
  m_dragging = false;
  Invalidate();
  Notify(kMsgSliderMoved);
}

// Page Up, Left and Up lower the value. Each handled key posts kMsgSliderMoved at once, without a
// moving notice, even when the value is already at its limit.
bool CVolumeSlider::OnKey(UINT key) {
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
      return false;
  }
  // SetPos clamps, so the steps above may run past either end.
  SetPos(value);
  Notify(kMsgSliderMoved);
  return true;
}

void CVolumeSlider::Paint(CDC* dc) {
  const int centre = CentreOf(m_value);
  if (!m_track.IsNull()) {
    // The active picture fills the part left of the thumb's centre and the track the part right of
    // it. When disabled, or without an active picture, the whole track is drawn instead.
    if (!m_active.IsNull() && m_enabled) {
      dc->DrawBitmap(CRect(centre, 0, m_width, m_height), m_track, CRect(centre, 0, m_width, m_height));
      if (centre > 0) dc->DrawBitmap(CRect(0, 0, centre, m_height), m_active, CRect(0, 0, centre, m_height));
      // Cut off at the thumb, so the level strip stays inside the active part, on top of which it
      // is drawn.
      const int level = std::min(m_level, centre);
      if (level > 0 && !m_levelImage.IsNull())
        dc->DrawBitmap(CRect(0, 0, level, m_height), m_levelImage, CRect(0, 0, level, m_height));
    } else {
      dc->DrawBitmap(CRect(0, 0, m_track.Width(), m_track.Height()), m_track);
    }
  }
  // A disabled slider shows no thumb.
  if (!m_thumb.IsNull() && m_enabled) {
    const CBitmap& thumb = !m_pressed.IsNull() && m_dragging ? m_pressed : m_thumb;
    // Half the thumb's width is cut to whole pixels exactly as in CentreOf, so the picture sits
    // where OnPress expects it.
    const int left = centre - ThumbWidth() / 2;
    dc->DrawBitmap(CRect(left, 0, left + thumb.Width(), thumb.Height()), thumb);
  }
}

LRESULT CVolumeSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Paint messages are answered first and do not reach the base class.
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  const int x = GET_X_LPARAM(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (m_enabled) OnPress(x);
      break;
    case WM_MOUSEMOVE:
      if (m_enabled && m_dragging) OnMove(x);
      break;
    case WM_LBUTTONUP:
      if (m_enabled) OnRelease();
      break;
    case WM_KEYDOWN:
      // A key the slider used stops here. Other keys, and the mouse messages, go on to CStatic.
      if (m_enabled && OnKey(UINT(wParam))) return 0;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_focused = message == WM_SETFOCUS;
      Invalidate();
      break;
    default:
      break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}
