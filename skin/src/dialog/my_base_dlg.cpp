/*
 * Implements a skinned dialog that draws its own bitmap background and caption and cuts its
 * outline from a colour key. OnInitDialog creates the minimise and close buttons and requests a
 * new region, which the next Paint builds before it draws anything. DrawBmp and DrawTextW do not
 * draw directly: they queue closures in m_clientDraws, and Paint runs these once, after the
 * background and caption and before OnPaint. WindowProc routes the messages, taking the device
 * context for painting from wParam.
 */
#include "lookkit/my_base_dlg.h"

#include <QRandomGenerator>

#include "lookkit/base_dlg.h"
#include "lookkit/drawing.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

CMyBaseDlg::CMyBaseDlg(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_strAppDir(PathUtil::GetProgramDir()) {
  m_templateStyle = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
  m_fontCaption.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0x20, u"宋体"_s);
}

CMyBaseDlg::~CMyBaseDlg() {
  // The window is destroyed here, while the buttons, the font and this class's message handling
  // still exist.
  if (m_hWnd) DestroyWindow();
}

BOOL CMyBaseDlg::OnInitDialog() {
  // A caption given to SetCaption before the window existed is applied now.
  if (m_bHasCaption) SetWindowText(m_strCaption);
  m_bNeedRgn = TRUE;
  m_rcRgnMargin = CRect();
  m_ptRgnOffset = CPoint();
  DrawButton();
  CenterWindow(nullptr);
  return TRUE;
}

void CMyBaseDlg::DrawButton() {
  CRect client;
  GetClientRect(&client);
  // Both buttons are 34 wide and 21 high and touch each other. In a client area 400 wide, close
  // covers 361 to 395 and minimise 327 to 361.
  CRect rc(client.right - 39, 2, client.right - 5, 23);
  m_btnClose.Create(QString(), WS_CHILD | WS_VISIBLE, rc, this, kIdMyBaseClose);
  rc.OffsetRect(-34, 0);
  m_btnMin.Create(QString(), WS_CHILD | WS_VISIBLE, rc, this, kIdMyBaseMin);
  m_btnMin.SetBitmaps(lookkit::SkinPath(u"dialog\\MinimizeNormal.bmp"_s),
                      lookkit::SkinPath(u"dialog\\MinimizeHover.bmp"_s),
                      lookkit::SkinPath(u"dialog\\MinimizeDown.bmp"_s), {}, {});
  m_btnMin.SetToolTip(u"最小化"_s);
  m_btnClose.SetBitmaps(lookkit::SkinPath(u"dialog\\CloseNormal.bmp"_s), lookkit::SkinPath(u"dialog\\CloseHover.bmp"_s),
                        lookkit::SkinPath(u"dialog\\Closedown.bmp"_s), {}, {});
  m_btnClose.SetToolTip(u"关闭"_s);
}

void CMyBaseDlg::SetCaption(const QString& str, BOOL bRedraw) {
  m_bHasCaption = TRUE;
  m_strCaption = str;
  if (bRedraw && m_hWnd) {
    SetWindowText(str);
    Invalidate(TRUE);
  }
}

// Replaces the background bitmap and, on request, fits the window to it. The old bitmap is dropped
// first, so a failed load leaves no background, while the stored path and id keep their old
// values. Resizing also moves the window to 0,0.
void CMyBaseDlg::SetWindowSize(const QString& strFile, BOOL bResize) {
  m_hBkBmp.DeleteObject();
  if (!m_hBkBmp.LoadFromFile(strFile, std::nullopt)) return;
  // An id of -1 marks a background that came from a file; SetupRegion then reads m_strBkBmpPath
  // again.
  m_nBkBmpID = -1;
  m_strBkBmpPath = strFile;
  if (bResize && m_hWnd) MoveWindow(0, 0, m_hBkBmp.Width(), m_hBkBmp.Height(), TRUE);
}

// Starts from the full window rectangle and removes one pixel for each bitmap pixel that matches
// the key. The bitmap is used unscaled, so window parts beyond its edges stay in the region.
// Without any bitmap the current region is left alone.
void CMyBaseDlg::SetupRegion(CDC*, COLORREF clrKey) {
  CBitmap bitmap;
  if (m_nBkBmpID != -1 || !bitmap.LoadFromFile(m_strBkBmpPath, std::nullopt)) bitmap = m_hBkBmp;
  if (bitmap.IsNull()) return;
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width();
  const int H = window.Height();
  const int ml = m_rcRgnMargin.left;
  const int mt = m_rcRgnMargin.top;
  const int mr = m_rcRgnMargin.right;
  const int mb = m_rcRgnMargin.bottom;
  const int ox = m_ptRgnOffset.x;
  const int oy = m_ptRgnOffset.y;
  const QImage& image = bitmap.GetImage();
  // The alpha byte is masked off here because the loop tests it separately: a pixel must be fully
  // opaque and match the key's red, green and blue exactly.
  const QRgb key = qRgb(GetRValue(clrKey), GetGValue(clrKey), GetBValue(clrKey)) & 0xFFFFFF;
  QRegion region(0, 0, W, H);
  for (int x = ml + ox; x <= W - mr - ox; ++x)
    for (int y = mt + oy; y <= H - mb - ox; ++y) {
      // Window position back to bitmap position: with left margin 4 and offset 2, x = 6 reads
      // bitmap column 0.
      const int bx = x - ml - ox;
      const int by = y - mt - oy;
      if (bx < 0 || by < 0 || bx >= image.width() || by >= image.height()) continue;
      const QRgb pixel = image.pixel(bx, by);
      if (qAlpha(pixel) == 255 && (pixel & 0xFFFFFF) == key) region -= QRect(x, y, 1, 1);
    }
  SetWindowRgn(region, TRUE);
}

void CMyBaseDlg::HideButtons() {
  if (m_btnClose.m_hWnd) m_btnClose.ShowWindow(SW_HIDE);
  if (m_btnMin.m_hWnd) m_btnMin.ShowWindow(SW_HIDE);
}

void CMyBaseDlg::DrawBmp(int x, int y, const QString& strFile) {
  int cx = 0;
  int cy = 0;
  DrawBmp(x, y, strFile, cx, cy);
}

// Queues the image for the next Paint and reports its size. If loading fails, cx and cy keep the
// caller's values and nothing is queued.
void CMyBaseDlg::DrawBmp(int x, int y, const QString& strFile, int& cx, int& cy) {
  const QImage image = port::ui::LoadImage(strFile);
  if (image.isNull()) return;
  cx = image.width();
  cy = image.height();
  // The closure holds its own QImage, so it does not depend on this call's variables when Paint
  // runs it.
  m_clientDraws.push_back([image, x, y](CDC* dc) {
    dc->DrawImage(RECT{x, y, x + image.width(), y + image.height()}, image);
  });
  if (m_hWnd) Invalidate(FALSE);
}

CSize CMyBaseDlg::DrawTextW(int x, int y, const QString& str, COLORREF clr) {
  // Measuring needs a device context but no visible surface, so a one-pixel image is enough. The
  // size can thus be returned before the text is painted.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  CDC measure(&scratch);
  if (GetFont()) measure.SelectObject(GetFont());
  const CSize size = measure.GetTextExtent(str);
  // Only the text, position and colour are fixed now; the font is looked up when Paint runs the
  // closure.
  m_clientDraws.push_back([this, x, y, str, clr](CDC* dc) {
    if (GetFont()) dc->SelectObject(GetFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(clr);
    dc->TextOut(x, y, str);
  });
  if (m_hWnd) Invalidate(FALSE);
  return size;
}

// Creates an owner-drawn button from the bitmap ids; pIDs must hold at least three. The button
// starts with an empty rectangle because its size is known only after the bitmaps are loaded, and
// it ends up at 0,0. The result is TRUE even when a null pointer makes it do nothing.
BOOL CMyBaseDlg::LoadButton(CButtonEx* pBtn, const int* pIDs, int nID, const QString&) {
  if (!pBtn || !pIDs) return TRUE;
  pBtn->Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{}, this, UINT(nID));
  pBtn->LoadBitmaps(UINT(pIDs[0]), UINT(pIDs[1]), UINT(pIDs[2]));
  const CRect tile = pBtn->GetTile();
  pBtn->MoveWindow(0, 0, tile.Width(), tile.Height(), TRUE);
  return TRUE;
}

QString CMyBaseDlg::CodeBuilder() {
  // A verification code must not be predictable: the digits come from the system's
  // cryptographic source.
  QString code;
  // Each digit is appended as text, so leading zeros survive and the code always has six
  // characters, as in 004217.
  for (int i = 0; i < 6; ++i) code += QString::number(QRandomGenerator::system()->bounded(10));
  return code;
}

BOOL CMyBaseDlg::PreTranslateMessage(MSG* pMsg) {
  // Escape reaches the focused control as an ordinary key and does not close the dialog.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Reports the top m_nCaptionHeight pixels of the client area as caption, which lets the user drag
// a window that has no title bar. Other hit results pass unchanged. It asks DefWindowProc because
// WindowProc would lead straight back here.
LRESULT CMyBaseDlg::OnNcHitTest(CPoint point) {
  // The coordinates are screen positions and can be negative on a monitor left of or above the
  // main one; the casts keep their low 16 bits.
  const LRESULT hit = DefWindowProc(WM_NCHITTEST, 0, MAKELPARAM(WORD(SHORT(point.x)), WORD(SHORT(point.y))));
  CRect band;
  GetWindowRect(&band);
  band.bottom = band.top + m_nCaptionHeight;
  return hit == HTCLIENT && band.PtInRect(point) ? HTCAPTION : hit;
}

CBrush* CMyBaseDlg::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor) {
  // Static, because the caller uses the returned pointer after this function has ended.
  static CBrush hollow;  // never created: paints nothing
  switch (nCtlColor) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_STATIC:
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(72, 93, 122));
      return &hollow;
    default:
      return nullptr;
  }
}

void CMyBaseDlg::Paint(CDC* dc) {
  // Done once per request, since SetupRegion walks the bitmap pixel by pixel.
  if (m_bNeedRgn) {
    SetupRegion(dc, RGB(255, 0, 228));
    m_bNeedRgn = FALSE;
  }
  if (!m_hBkBmp.IsNull()) dc->DrawBitmap(RECT{0, 0, m_hBkBmp.Width(), m_hBkBmp.Height()}, m_hBkBmp);
  if (m_bHasCaption) {
    CRect client;
    GetClientRect(&client);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(19, 85, 190));
    CFont* previous = dc->SelectObject(&m_fontCaption);
    dc->DrawText(m_strCaption, CRect(25, 7, client.right - 50, 22), 0);
    dc->SelectObject(previous);
  }
  for (const auto& draw : m_clientDraws) draw(dc);
  // Queued draws last for one paint only; content that must survive a repaint has to be queued
  // again or drawn in OnPaint.
  m_clientDraws.clear();
  OnPaint(*dc);
}

LRESULT CMyBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class goes first, and its -1 is passed on because that result aborts window
      // creation.
      if (CDialog::WindowProc(message, wParam, lParam) == -1) return -1;
      ModifyStyle(WS_CAPTION, WS_SYSMENU | WS_MINIMIZEBOX);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased; Paint covers it with the bitmap, which avoids flicker.
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_COMMAND:
      if (HIWORD(DWORD(wParam)) == BN_CLICKED && LOWORD(DWORD(wParam)) == kIdMyBaseMin) {
        OnBnClickedButtonMin();
        return 0;
      }
      if (HIWORD(DWORD(wParam)) == BN_CLICKED && LOWORD(DWORD(wParam)) == kIdMyBaseClose) {
        OnBnClickedButtonClose();
        return 0;
      }
      return CDialog::WindowProc(message, wParam, lParam);
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}
