/*
 * Paints a column header and takes its colours from the system. WM_PAINT reaches Paint with the
 * CDC in wParam; Paint fills the background, walks the items in display order and passes those
 * inside the clip box to one of two DrawItem overloads, chosen by HDF_OWNERDRAW. The system
 * colours are cached in members, so TakeColours has to run again on WM_SYSCOLORCHANGE. The item
 * spacing and the widening of the layout are set through ModifyProperty.
 */
#include <algorithm>

#include "lookkit/x_list_ctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"

namespace {

constexpr int kBorderWidth = 1;  // one border of a window frame
constexpr COLORREF kCaptionColour = RGB(0, 0, 255);

}  // namespace

CXHeaderCtrl::CXHeaderCtrl() { TakeColours(); }

CXHeaderCtrl::~CXHeaderCtrl() {
  // Destroy the window while the object is still a CXHeaderCtrl: once this destructor has ended,
  // virtual calls no longer reach its WindowProc.
  if (m_hWnd) DestroyWindow();
}

void CXHeaderCtrl::TakeColours() {
  m_cr3DHighLight = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_cr3DShadow = GetSysColor(COLOR_BTNSHADOW);
  m_cr3DFace = GetSysColor(COLOR_BTNFACE);
  m_crBtnText = GetSysColor(COLOR_BTNTEXT);
}

BOOL CXHeaderCtrl::ModifyProperty(WPARAM property, LPARAM value) {
  switch (property) {
    case 1:
      m_nSpace = int(value);
      break;
    case 2:
      m_storedLow = LOWORD(DWORD(value));
      m_storedHigh = HIWORD(DWORD(value));
      break;
    case 3:
      m_bWidenLayout = int(value);
      break;
    case 4:
      m_storedValue = value;
      break;
    default:
      // An unknown property number leaves before Invalidate, so nothing is repainted.
      return FALSE;
  }
  Invalidate();
  return TRUE;
}

int CXHeaderCtrl::DrawItem(CDC* dc, RECT rect, HDITEMW* item) {
  // Pictures take room from r and the caption is centred in the rest. With m_nSpace 4 and a column
  // from 0 to 100, Paint passes 4 to 96; a 13 pixel wide image moves r.left to 4 + 13 + 4 = 21, so
  // the text is centred between 21 and 96.
  CRect r = rect;
  const int height = r.Height();
  CImageList* images = GetImageList();
  // Index 0 counts as no image. CXListCtrl relies on this, as it stores a column's check state as
  // the image index, with 0 for no check box.
  if (images && item->iImage != 0) {
    const CSize size = images->GetImageSize();
    images->Draw(dc, item->iImage, POINT{r.left, r.top + (height - size.cy) / 2});
    r.left += size.cx + m_nSpace;
  }
  if ((item->fmt & HDF_BITMAP) && item->hbm && !item->hbm->IsNull()) {
    const CSize size = item->hbm->GetSize();
    // A bitmap wider than the remaining space is left out whole and takes no room from the
    // caption.
    if (size.cx <= r.Width()) {
      const int top = r.top + (height - size.cy) / 2;
      dc->DrawBitmap(RECT{r.right - size.cx, top, r.right, top + size.cy}, *item->hbm);
      r.right -= size.cx + m_nSpace;
    }
  }
  if ((item->fmt & HDF_STRING) && item->pszText) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kCaptionColour);
    dc->DrawText(QString::fromUtf16(item->pszText), &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  return 1;
}

void CXHeaderCtrl::Paint(CDC* dc) {
  RECT clip;
  dc->GetClipBox(&clip);
  dc->FillSolidRect(clip, m_cr3DFace);
  CFont* oldFont = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  dc->SetBkColor(m_cr3DFace);
  dc->SetTextColor(m_crBtnText);
  const int count = GetItemCount();
  int totalWidth = 0;
  CRect last;
  for (int position = 0; position < count; ++position) {
    const int index = OrderToIndex(position);
    CRect rect;
    GetItemRect(index, &rect);
    // Summed before the clip test, because the frame drawn after the loop spans the skipped items
    // too.
    totalWidth += rect.Width();
    last = rect;
    if (rect.right <= clip.left || rect.left >= clip.right || rect.bottom <= clip.top || rect.top >= clip.bottom)
      continue;
    // item.pszText points into this buffer, so it has to live until DrawItem returns.
    char16_t text[256] = {};
    HDITEMW item;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_BITMAP | HDI_LPARAM;
    item.pszText = text;
    item.cchTextMax = 256;
    GetItem(index, &item);
    if (item.fmt & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT draw;
      draw.CtlType = ODT_BUTTON;
      draw.CtlID = UINT(GetDlgCtrlID());
      draw.itemID = UINT(index);
      draw.itemAction = ODA_DRAWENTIRE;
      draw.hwndItem = m_hWnd;
      draw.hDC = dc;
      draw.rcItem = rect;
      draw.itemData = std::uintptr_t(item.lParam);
      DrawItem(&draw);
    } else {
      CRect inner = rect;
      inner.DeflateRect(m_nSpace, 0);
      DrawItem(dc, inner, &item);
    }
    // The divider is a dark line beside a light one: an item ending at x = 100 gets them at 99 and
    // 100. The last item has none, as the outer frame closes it.
    if (position < count - 1) {
      CPen shadow(PS_SOLID, 1, m_cr3DShadow);
      CPen highlight(PS_SOLID, 1, m_cr3DHighLight);
      CPen* old = dc->SelectObject(&shadow);
      dc->MoveTo(rect.right - 1, rect.top + 2);
      dc->LineTo(rect.right - 1, rect.bottom - 2);
      dc->SelectObject(&highlight);
      dc->MoveTo(rect.right, rect.top + 2);
      dc->LineTo(rect.right, rect.bottom - 2);
      dc->SelectObject(old);
    }
  }
  if (count > 0) dc->Draw3dRect(RECT{0, 0, totalWidth, last.bottom}, m_cr3DHighLight, m_cr3DShadow);
  if (oldFont) dc->SelectObject(oldFont);
}

LRESULT CXHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HDM_SETIMAGELIST:
      if (const auto* images = reinterpret_cast<const CImageList*>(lParam)) m_sizeImage = images->GetImageSize();
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      // Widened by 2 pixels before the base class runs, so that it computes the header's position
      // from the wider rectangle.
      if (m_bWidenLayout && layout && layout->prc) layout->prc->right += 2 * kBorderWidth;
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      TakeColours();
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
      // Reports the background as erased, since Paint fills the clip box itself and a separate
      // erase would add flicker.
      return TRUE;
    default:
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
  }
}
