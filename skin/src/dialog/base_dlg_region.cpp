// Window shapes of the skinned dialog base: small corners, colour-key regions, corner
// bitmaps, and the region without the children.
#include <QWidget>

#include "lookkit/base_dlg.h"

using namespace Qt::StringLiterals;

// Shapes the dialog's window with pixel regions. SetMainRect starts from the full window rectangle
// and hands it to SetCornerShape once for each of four corner pictures; that method has
// CreateRegion find the key-coloured pixels, moves them to their corner and subtracts them.
// SetupRegion cuts small fixed corners instead, and SetCornerShape calls it on the way, so that
// shape holds until SetMainRect sets the final one. GetNCPaintRegion works apart from these and
// returns the window area its child widgets leave free.
void CBaseDlg::SetupRegion() {
  CRect window;
  GetWindowRect(&window);
  SetWindowRgn(lookkit::smallCornerRegion(window.Width(), window.Height()), TRUE);
}

BOOL CBaseDlg::CreateRegion(RECT rcIn, CRgn* pRgn, CDC* pDC, COLORREF clr) {
  if (!pDC || !pRgn) return FALSE;
  const CRect rc(rcIn);
  pRgn->CreateRectRgn(0, 0, rc.Width(), rc.Height());
  const CBitmap* bitmap = pDC->GetCurrentBitmap();
  if (!bitmap || bitmap->IsNull()) return FALSE;
  const QImage& image = bitmap->image();
  // The rectangle must lie inside the picture, since the loop below reads pixels without further
  // checks.
  if (rc.left < 0 || rc.top < 0 || rc.right > image.width() || rc.bottom > image.height() || rc.left > rc.right ||
      rc.top > rc.bottom)
    return FALSE;
  const QRgb key = qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr)) & 0xFFFFFF;
  QRegion cut;
  for (int y = 0; y < rc.Height(); ++y)
    for (int x = 0; x < rc.Width(); ++x) {
      const QRgb pixel = image.pixel(rc.left + x, rc.top + y);
      if (qAlpha(pixel) == 255 && (pixel & 0xFFFFFF) == key) cut += QRect(x, y, 1, 1);
    }
  if (cut.isEmpty()) return FALSE;
  *pRgn = CRgn(pRgn->region() - cut);
  return TRUE;
}

void CBaseDlg::SetCornerShape(CDC* pDC, COLORREF clr, const QString& strFile, CRgn& rgn, int nCorner, CRect rc) {
  CBitmap corner;
  // A picture that can't be read leaves rgn unchanged, so that corner stays square while the
  // others are still cut.
  if (!corner.LoadFromFile(strFile, std::nullopt)) return;
  SetupRegion();
  // The corner's shape is its pixels of the key colour: those are cut from the window.
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  memory.SelectObject(&corner);
  CRgn kept;
  if (!CreateRegion(CRect(0, 0, corner.Width(), corner.Height()), &kept, &memory, clr)) return;
  QRegion cut = QRegion(0, 0, corner.Width(), corner.Height()) - kept.region();
  switch (nCorner) {
    case 1:
      cut.translate(rc.Width() - corner.Width(), 0);
      break;
    case 2:
      cut.translate(0, rc.Height() - 3);
      break;
    case 3:
      cut.translate(rc.Width() - 3, rc.Height() - 3);
      break;
    default:
      break;
  }
  rgn = CRgn(rgn.region() - cut);
}

void CBaseDlg::SetMainRect() {
  if (m_strBitmapPath.isEmpty()) return;
  CRect window;
  GetWindowRect(&window);
  CRgn region;
  region.CreateRectRgn(0, 0, window.Width(), window.Height());
  CDC dc;
  const QString names[] = {u"left_top.bmp"_s, u"right_top.bmp"_s, u"left_bottom.bmp"_s, u"right_bottom.bmp"_s};
  for (int corner = 0; corner < 4; ++corner)
    SetCornerShape(&dc, RGB(255, 0, 255), m_strBitmapPath + names[corner], region, corner, window);
  SetWindowRgn(&region, TRUE);
}

CRgn* CBaseDlg::GetNCPaintRegion(HWND hWnd) {
  CRect window;
  GetWindowRect(&window);
  QRegion region(0, 0, window.Width(), window.Height());
  if (CWnd* owner = CWnd::FromHandle(hWnd); owner && owner->widget()) {
    for (QWidget* child : owner->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Children that are windows of their own take no room in the dialog. Hidden children are not
      // filtered out, so their area is removed too.
      if (child->isWindow()) continue;
      const QPoint topLeft = child->mapTo(owner->widget()->window(), QPoint(0, 0));
      region -= QRect(topLeft, child->size());
    }
  }
  return new CRgn(region);
}
