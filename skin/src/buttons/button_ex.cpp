/*
 * Paints a push button from one vertical strip of five tiles: normal, hover, pressed, fourth and
 * disabled. Picture files are recorded first and turned into a strip when Paint first asks Strip
 * for it. Mouse messages set the hover and pressed flags and invalidate the window; WM_ERASEBKGND
 * then runs Paint, which turns the flags into a tile offset and draws the caption on top. A second
 * strip can be held and chosen with SetBitmapStatus, but m_tile is shared, so the set taken last
 * gives the tile size for both.
 */
#include "lookkit/button_ex.h"

#include <QFileInfo>

#include "lookkit/drawing.h"
#include "port/ui/image_size.h"

namespace {

constexpr COLORREF kNoImageFill = 0xF1BE8F;
constexpr COLORREF kDisabledText = 0x565656;
constexpr int kEnd = 10;  // fixed ends of three-slice drawing

std::function<QImage(UINT)>& ResourceLoader() {
  static std::function<QImage(UINT)> loader;
  return loader;
}

// The window's rectangle in its parent's client coordinates (screen for top-level windows).
CRect PlaceOf(const CWnd& window) {
  CRect r;
  window.GetWindowRect(&r);
  if (window.GetParent() && (window.GetStyle() & WS_CHILD)) window.GetParent()->ScreenToClient(&r);
  return r;
}

bool FileExists(const QString& path) {
  if (path.isNull()) return false;
  QString file = path;
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(file).isFile();
}

}  // namespace

CButtonEx::CButtonEx() {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("宋体"));
}

CButtonEx::~CButtonEx() = default;

void CButtonEx::SetResourceLoader(std::function<QImage(UINT)> loader) { ResourceLoader() = std::move(loader); }

// CWnd::SetFont is named in full because the two-argument SetFont of this class hides it.
void CButtonEx::PreSubclassWindow() {
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  // The window's font is the caption's, so that measuring the window's text sees the drawn font.
  CWnd::SetFont(&m_font, FALSE);
}

void CButtonEx::SetDefaultBitmaps() {
  // The fourth picture is null, so Paint falls back to the second tile for a hovered button.
  SetBitmaps(lookkit::SkinPath(QStringLiteral("public\\button\\btn-n.bmp")),
             lookkit::SkinPath(QStringLiteral("public\\button\\btn-h.bmp")),
             lookkit::SkinPath(QStringLiteral("public\\button\\btn-d.bmp")), QString(),
             lookkit::SkinPath(QStringLiteral("public\\button\\btn-u.bmp")));
}

void CButtonEx::SetInSideDefaultBitmaps() {
  // Must be set before SetBitmaps, which reads it to keep the window's present width; the picture
  // is then fitted to that width in three slices.
  m_drawStyle = true;
  SetBitmaps(lookkit::SkinPath(QStringLiteral("public\\button\\btnin-n.bmp")),
             lookkit::SkinPath(QStringLiteral("public\\button\\btnin-h.bmp")),
             lookkit::SkinPath(QStringLiteral("public\\button\\btnin-d.bmp")), QString(),
             lookkit::SkinPath(QStringLiteral("public\\button\\btnin-u.bmp")));
}

// Drops the old strip and any waiting record, then notes the new files for Strip to build. If the
// size is empty nothing is left to build, so Strip returns a null bitmap and DrawBitmapEx fills
// the button with kNoImageFill.
bool CButtonEx::TakeStrip(const QString (&paths)[5], int set) {
  (set == 0 ? m_strip : m_stripEx).DeleteObject();
  m_pending[set].reset();
  for (int i = 0; i < 5; ++i) m_exists[set][i] = FileExists(paths[i]) ? TRUE : FALSE;
  // Without a normal path the size comes from "Button_up.bmp" of the current folder.
  const QSize size = port::ui::ImageFileSize(paths[0].isNull() ? QStringLiteral("Button_up.bmp") : paths[0]);
  m_tile = CRect(0, 0, size.width(), size.height());
  if (size.isEmpty()) return false;
  m_pending[set] = PendingStrip{{paths[0], paths[1], paths[2], paths[3], paths[4]}, size.width(), size.height()};
  return true;
}

CBitmap& CButtonEx::Strip(int set) {
  CBitmap& strip = set == 0 ? m_strip : m_stripEx;
  // The record is cleared after building, so later paints reuse the bitmap, and a set that is not
  // shown never has its pictures drawn.
  if (m_pending[set]) {
    BuildStrip(*m_pending[set], strip);
    m_pending[set].reset();
  }
  return strip;
}

void CButtonEx::BuildStrip(const PendingStrip& files, CBitmap& strip) {
  const int w = files.width;
  const int h = files.height;
  // The strip starts in the key colour, so a tile without a picture becomes transparent in
  // ApplyKeyColour. With tiles 24 high the strip is 120 high and the pressed picture goes to y =
  // 48.
  strip.CreateBitmap(w, 5 * h, kKeyColour);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  memory.SelectObject(&strip);
  for (int i = 0; i < 5; ++i)
    if (!files.paths[std::size_t(i)].isNull()) DrawPicture(files.paths[std::size_t(i)], &memory, 0, i * h, w, h);
  memory.SelectObject(static_cast<CBitmap*>(nullptr));
  // The key colour becomes alpha once, here, not at every paint.
  port::ui::ApplyKeyColour(strip.GetImage(), kKeyColour);
}

bool CButtonEx::SetBitmaps(const QString& normal, const QString& hover, const QString& pressed, const QString& fourth,
                           const QString& disabled) {
  const QString paths[5] = {normal, hover, pressed, fourth, disabled};
  const bool loaded = TakeStrip(paths, 0);
  if (loaded && m_hWnd) {
    const CRect window = PlaceOf(*this);
    // Three-slice drawing keeps the window's width, otherwise the window takes the tile's. A
    // button 200 wide with a 60 × 24 picture becomes 200 × 24 in the first case and 60 × 24 in the
    // second.
    MoveWindow(window.left, window.top, m_drawStyle ? window.Width() : m_tile.Width(), m_tile.Height(), TRUE);
  }
  SetButtonStyle(BS_OWNERDRAW, TRUE);
  return true;
}

bool CButtonEx::SetBitmapsEx(const QString& normal, const QString& hover, const QString& pressed, const QString& fourth,
                             const QString& disabled) {
  const QString paths[5] = {normal, hover, pressed, fourth, disabled};
  TakeStrip(paths, 1);
  m_hasSecondSet = TRUE;
  SetButtonStyle(BS_OWNERDRAW, TRUE);
  return true;
}

bool CButtonEx::LoadBitmaps(UINT normal, UINT hover, UINT pressed) {
  const auto& loader = ResourceLoader();
  // The hover image is loaded twice, because Paint prefers the fourth tile for a hovered button
  // when that tile exists.
  const QImage images[4] = {loader ? loader(normal) : QImage(), loader ? loader(hover) : QImage(),
                            loader ? loader(pressed) : QImage(), loader ? loader(hover) : QImage()};
  m_strip.DeleteObject();
  // A file set still waiting to be built must go, or the next call of Strip would build it over
  // this strip.
  m_pending[0].reset();
  const int w = images[0].width();
  const int h = images[0].height();
  m_tile = CRect(0, 0, w, h);
  // Each image goes to its own tile and its existence to the first set, which this strip
  // belongs to.
  for (int i = 0; i < 4; ++i) m_exists[0][i] = images[i].isNull() ? FALSE : TRUE;
  m_exists[0][4] = FALSE;
  if (w > 0 && h > 0) {
    m_strip.CreateBitmap(w, 5 * h, kKeyColour);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    memory.SelectObject(&m_strip);
    for (int i = 0; i < 4; ++i)
      if (!images[i].isNull()) memory.DrawImage(RECT{0, i * h, w, (i + 1) * h}, images[i], RECT{0, 0, w, h});
    memory.SelectObject(static_cast<CBitmap*>(nullptr));
    port::ui::ApplyKeyColour(m_strip.GetImage(), kKeyColour);
  }
  SetButtonStyle(BS_OWNERDRAW, TRUE);
  return true;
}

void CButtonEx::SetBitmapStatus(int status) {
  m_bitmapStatus = status;
  Invalidate();
}

void CButtonEx::SetDefaultFont() {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("宋体"));
}

void CButtonEx::SetFont(int height, int weight) {
  m_font.DeleteObject();
  m_font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("宋体"));
}

void CButtonEx::EnsureTip() {
  if (!m_tip.m_hWnd) m_tip.Create(this, TTS_ALWAYSTIP);
}

void CButtonEx::SetToolTip(const QString& text) {
  EnsureTip();
  m_tip.Activate(TRUE);
  m_tip.AddTool(this, text);
  // Kept because WM_MOUSELEAVE removes the tool and adds it again from this text.
  m_tipText = text;
}

void CButtonEx::SetToolTipMaxWide(int width) {
  EnsureTip();
  m_tip.SetMaxTipWidth(width);
}

void CButtonEx::SetTipBkColor(COLORREF colour) {
  // Ignored until the tip window exists, so call it after SetToolTip or SetToolTipMaxWide.
  if (m_tip.m_hWnd) m_tip.SetTipBkColor(colour);
}

void CButtonEx::MoveTo(int x, int y) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  MoveWindow(x, y, client.Width(), client.Height(), TRUE);
}

void CButtonEx::MoveToX(int x) {
  if (!m_hWnd) return;
  MoveTo(x, PlaceOf(*this).top);
}

void CButtonEx::MoveToY(int y) {
  if (!m_hWnd) return;
  MoveTo(PlaceOf(*this).left, y);
}

void CButtonEx::GetPoint(CPoint* point) const {
  if (point) *point = m_mousePos;
}

BOOL CButtonEx::EnableWindow(BOOL enable) {
  const BOOL previous = CWnd::EnableWindow(enable);
  Invalidate();
  return previous;
}

void CButtonEx::DrawBitmap(CDC* dc, CBitmap* bitmap, CRect* rect) {
  if (!dc || !bitmap || bitmap->IsNull() || !rect) return;
  CRect source(0, 0, bitmap->Width(), bitmap->Height());
  DrawBitmapEx(dc, bitmap, rect, &source);
}

// Pictures are drawn from the origin of the DC, and dest gives their width and height only. Pass a
// rectangle that starts at 0, 0, as Paint does with the client rectangle.
void CButtonEx::DrawBitmapEx(CDC* dc, CBitmap* bitmap, CRect* dest, CRect* source) {
  if (!dc || !dest || !source) return;
  if (!bitmap || bitmap->IsNull()) {
    dc->FillSolidRect(*dest, kNoImageFill);
    return;
  }
  const CRect& s = *source;
  const int dW = dest->Width();
  const int dH = dest->Height();
  const int sW = s.Width();
  // Three slices need a middle: images of 20 pixels or less are stretched whole.
  if (!m_drawStyle || sW <= 2 * kEnd) {
    dc->DrawBitmapKeyed(CRect(0, 0, dW, dH), *bitmap, s, kKeyColour);
    return;
  }
  // The three slices are not stretched vertically; a button lower than the picture cuts it off at
  // the bottom.
  const int h = std::min<int>(s.Height(), dH);
  dc->DrawBitmapKeyed(CRect(0, 0, kEnd, h), *bitmap, CRect(s.left, s.top, s.left + kEnd, s.top + h), kKeyColour);
  // The middle is repeated, not stretched, and its last piece is cut to fit. A source 50 wide has
  // a middle of 30, so on a button 100 wide the pieces cover 10 to 40, 40 to 70 and 70 to 90,
  // leaving 90 to 100 for the right end.
  for (int x = kEnd; x < dW - kEnd;) {
    int next = x + sW - 2 * kEnd;
    if (next < 0) break;
    next = std::min(next, dW - kEnd);
    dc->DrawBitmapKeyed(CRect(x, 0, next, h), *bitmap,
                        CRect(s.left + kEnd, s.top, s.left + kEnd + (next - x), s.top + h), kKeyColour);
    x = next;
  }
  dc->DrawBitmapKeyed(CRect(dW - kEnd, 0, dW, h), *bitmap, CRect(s.right - kEnd, s.top, s.right, s.top + h),
                      kKeyColour);
}

void CButtonEx::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CRect textRect = client;
  CRect source = m_tile;
  const int set = m_bitmapStatus == 0 ? 0 : 1;
  CBitmap& strip = this->Strip(set);
  const LONG h = m_tile.Height();
  COLORREF textColour = m_textColor;
  // Disabled wins over pressed, and pressed over hover. With tiles 24 high the source starts at 96
  // for disabled, 48 for pressed, and 72 or 24 for hover, with or without a fourth picture.
  // Without a disabled picture the normal tile stays, with the grey text.
  if (!IsWindowEnabled()) {
    if (m_exists[set][4]) source.OffsetRect(0, 4 * h);
    textColour = kDisabledText;
  } else if (m_pressed) {
    textRect.OffsetRect(1, 1);
    source.OffsetRect(0, 2 * h);
  } else if (m_hover) {
    source.OffsetRect(0, m_exists[set][3] ? 3 * h : h);
  }
  DrawBitmapEx(dc, &strip, &client, &source);

  CFont* oldFont = dc->SelectObject(&m_font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(textColour);
  dc->DrawText(GetWindowText(), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

BOOL CButtonEx::PreTranslateMessage(MSG* msg) {
  m_tip.RelayEvent(msg);
  POINT p = msg->pt;
  ScreenToClient(&p);
  m_mousePos = p;
  return CButton::PreTranslateMessage(msg);
}

LRESULT CButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ModifyStyle(0, WS_CLIPSIBLINGS);
      return CButton::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
      // The whole button, caption included, is painted in the erase step; wParam carries a CDC
      // pointer.
      Paint(reinterpret_cast<CDC*>(wParam));
      return TRUE;
    case WM_MOUSEMOVE: {
      m_mousePos = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      TRACKMOUSEEVENT track;
      // A hover or leave report ends the tracking, so it is requested again on every move. The
      // hover look appears once the pointer has rested for 50 ms, not on entry.
      track.dwFlags = TME_HOVER | TME_LEAVE;
      track.hwndTrack = m_hWnd;
      track.dwHoverTime = 50;
      m_tracking = TrackMouseEvent(&track);
      return CButton::WindowProc(message, wParam, lParam);
    }
    case WM_MOUSEHOVER:
      m_hover = TRUE;
      Invalidate();
      if (m_tip.m_hWnd) m_tip.Activate(TRUE);
      return 0;
    case WM_MOUSELEAVE:
      m_hover = m_tracking = m_pressed = FALSE;
      Invalidate();
      if (m_tip.m_hWnd) {
        m_tip.DelTool(this);
        if (!m_tipText.isEmpty()) {
          m_tip.Activate(TRUE);
          m_tip.AddTool(this, m_tipText);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
      m_pressed = TRUE;
      Invalidate();
      return CButton::WindowProc(message, wParam, lParam);
    case WM_LBUTTONUP:
      // Cleared before the base class runs, since a button reports its click while handling this
      // message and the handler should find it up again.
      m_pressed = FALSE;
      Invalidate();
      return CButton::WindowProc(message, wParam, lParam);
    case WM_SETCURSOR:
      if (m_hasHand)
        ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      else
        CButton::WindowProc(message, wParam, lParam);
      return TRUE;
    default:
      return CButton::WindowProc(message, wParam, lParam);
  }
}
