/*
 * Draws windows, buttons and a progress bar from bitmaps in place of the standard look. A dialog
 * gets its background first, which fixes its size; the first paint then cuts the window to the
 * picture's outline, and each paint draws the picture before the derived class draws over it.
 * Buttons hold one bitmap per state and pick one at draw time, stretching it sideways by slices.
 * Paint messages here carry a CDC pointer in wParam, and a null one draws nothing.
 */
#include "skinned_dialog.h"

#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "skin_images.h"

namespace renewkit {

namespace {

constexpr COLORREF kButtonText = RGB(74, 86, 100);
constexpr COLORREF kNoBitmapFill = RGB(143, 190, 241);
constexpr UINT kCaptureChanged = 0x0215;

}  // namespace

CMyBaseDlg::CMyBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  m_templateStyle = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
}

void CMyBaseDlg::SetBackground(int bitmapId) {
  m_background = SkinBitmap(bitmapId);
  // A new picture may have another outline, so the next paint must build the window region again.
  m_needRegion = true;
  if (!m_background.isNull()) {
    m_templateSize = CSize(m_background.width(), m_background.height());
    // Before the window exists only m_templateSize is set; an existing window is resized at once.
    if (m_hWnd) MoveWindow(0, 0, m_background.width(), m_background.height(), TRUE);
  }
}

void CMyBaseDlg::AddCaptionButtons() {
  CRect client;
  GetClientRect(&client);
  m_close.Create(QString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(client.right - 25, 3, client.right - 4, 23), this,
                 kCloseButton);
  m_close.SetBitmaps(149, 151, 150);
  // Created without WS_VISIBLE, so it stays hidden until something shows it.
  m_minimise.Create(QString(), WS_CHILD, CRect(client.right - 44, 5, client.right - 27, 21), this, kMinimiseButton);
  m_minimise.SetBitmaps(146, 147, 148);
}

BOOL CMyBaseDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(DWORD(wParam))) {
    case kCloseButton:
      // The call is virtual, so a derived dialog's own OnCancel, with any question it asks, also
      // answers the caption's close button.
      OnCancel();
      return TRUE;
    case kMinimiseButton:
      ShowWindow(SW_MINIMIZE);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CMyBaseDlg::Paint(CDC* dc) {
  // The region waits for painting because it needs the real window size. Without a background the
  // flag stays set, so a picture loaded later still shapes the window.
  if (m_needRegion && !m_background.isNull()) {
    CRect window;
    GetWindowRect(&window);
    SetWindowRgn(RegionOutsideKey(m_background, kRegionKey, window.Width(), window.Height()), TRUE);
    m_needRegion = false;
  }
  if (!m_background.isNull()) dc->DrawImage(RECT{0, 0, m_background.width(), m_background.height()}, m_background);
  PaintOver(dc);
}

const CBrush* CMyBaseDlg::OnCtlColor(CDC* dc, CWnd*, UINT kind) {
  static const CBrush hollow;  // never created: paints nothing, the background shows
  switch (kind) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    case CTLCOLOR_STATIC:
      dc->SetBkMode(TRANSPARENT);
      return &hollow;
    default:
      return nullptr;
  }
}

LRESULT CMyBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erase as done, since Paint covers the window with the picture and a separate
      // erase would flicker.
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_NCHITTEST: {
      const LRESULT hit = CDialog::WindowProc(message, wParam, lParam);
      CRect window;
      GetWindowRect(&window);
      // Client hits in the top 25 pixels are reported as caption, which lets the system drag the
      // window: with the top at 200, y = 224 drags and y = 225 does not. Other hits pass
      // unchanged.
      const bool inBand = GET_Y_LPARAM(lParam) - window.top < kCaptionBand;
      return hit == HTCLIENT && inBand ? HTCAPTION : hit;
    }
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

BOOL CButtonEx::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The low four style bits hold the button type and must be cleared first: a leftover 0x4 would
  // turn BS_OWNERDRAW (0xB) into 0xF.
  return CButton::Create(text, (style & ~0xFUL) | BS_OWNERDRAW, rect, parent, id);
}

void CButtonEx::SetBitmaps(int normal, int hover, int pressed, int focused, int pressedFocused) {
  const std::array<int, kSlots> ids = {normal, hover, pressed, focused, pressedFocused};
  for (std::size_t i = 0; i < ids.size(); ++i) m_bitmaps[i] = ids[i] ? KeyedSkinBitmap(ids[i], kButtonKey) : QImage();
  if (m_hWnd) Invalidate(FALSE);
}

// Later tests override earlier ones: hover beats focus, pressed beats both, and disabled beats
// everything. A slot without a bitmap falls back to kNormal, which may itself be empty. With only
// normal, hover and pressed loaded, a focused button draws kNormal and a pressed one kPressed.
CButtonEx::Slot CButtonEx::ChooseSlot(UINT state, bool hover) const {
  const bool focused = (state & (ODS_FOCUS | ODS_SELECTED | ODS_DEFAULT)) != 0;
  Slot slot = kNormal;
  if (hover) {
    slot = kHover;
  } else if (focused && !m_bitmaps[kFocused].isNull()) {
    slot = kFocused;
  }
  if (state & ODS_SELECTED) slot = m_bitmaps[kPressedFocused].isNull() ? kPressed : kPressedFocused;
  if (state & ODS_DISABLED) slot = kNormal;
  return m_bitmaps[slot].isNull() ? kNormal : slot;
}

void CButtonEx::DrawItem(DRAWITEMSTRUCT* item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  const QImage& bitmap = m_bitmaps[ChooseSlot(item->itemState, IsHot() != 0)];
  // Moves both picture and caption one pixel right and down while pressed.
  if (item->itemState & ODS_SELECTED) rect.OffsetRect(1, 1);
  if (bitmap.isNull()) {
    dc->FillSolidRect(item->rcItem, kNoBitmapFill);
  } else {
    // Only the width is fitted by slices; the height is cropped to the button and not stretched,
    // so a taller button keeps its lower part undrawn.
    const int height = std::min(bitmap.height(), rect.Height());
    for (const Slice& s : ThreeSlices(bitmap.width(), rect.Width())) {
      dc->DrawImage(RECT{rect.left + s.destX, rect.top, rect.left + s.destX + s.width, rect.top + height}, bitmap,
                    RECT{s.sourceX, 0, s.sourceX + s.width, height});
    }
  }
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor((item->itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : kButtonText);
  dc->DrawText(GetWindowText(), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    // Returning TRUE here keeps the base class from setting its own cursor over the hand.
    return TRUE;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

LRESULT CBitmapBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS || message == kCaptureChanged) {
    m_hover = false;
    Invalidate(FALSE);
  }
  return CButton::WindowProc(message, wParam, lParam);
}

CBitmapProgress::CBitmapProgress()
    : m_background(KeyedSkinBitmap(194, kRegionKey)), m_fill(KeyedSkinBitmap(195, kRegionKey)) {}

void CBitmapProgress::SetPos(int position) {
  if (position == m_position) return;
  // Keeps m_position within 0 to 100, so the painted fill can't be wider than its bitmap.
  m_position = std::clamp(position, 0, 100);
  if (m_hWnd) Invalidate(FALSE);
}

LRESULT CBitmapProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        dc->DrawImage(RECT{0, 0, m_background.width(), m_background.height()}, m_background);
        const int filled = ProgressFillWidth(m_position, m_fill.width());
        // Source and target rectangles are equal, so the fill is uncovered from the left and not
        // stretched. Rounding down can give 0 columns, for example position 1 of a 50-wide fill,
        // and then nothing is drawn.
        if (filled > 0) dc->DrawImage(RECT{0, 0, filled, m_fill.height()}, m_fill, RECT{0, 0, filled, m_fill.height()});
      }
      return 0;
    // Mouse presses and moves end here, so the button base class does not react to them.
    case WM_LBUTTONDOWN:
      Invalidate(FALSE);
      return 0;
    case WM_MOUSEMOVE:
      return 0;
    default:
      return CBitmapBtn::WindowProc(message, wParam, lParam);
  }
}

}  // namespace renewkit
