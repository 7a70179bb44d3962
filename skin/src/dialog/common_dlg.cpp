/*
 * Supplies two dialog bases. CCommonDlg is a skinned dialog without a maximize button that loads
 * its frame from the skin's dialog folder and can be dragged by its client area. CCorlorDlg is a
 * plain dialog that fills its background with one colour and gives static controls a matching
 * brush and text colour.
 */
#include "lookkit/common_dlg.h"

#include "lookkit/drawing.h"

using namespace Qt::StringLiterals;

CCommonDlg::CCommonDlg(UINT nIDTemplate, CWnd* pParentWnd) : CBaseDlg(nIDTemplate, pParentWnd) { m_bEnableMax = FALSE; }

CCommonDlg::~CCommonDlg() = default;

BOOL CCommonDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  SetBitMapPath(lookkit::SkinPath(u"dialog\\"_s));
  return TRUE;
}

LRESULT CCommonDlg::OnNcHitTest(CPoint point) {
  // The coordinates are packed again as 16-bit values that keep their sign. This replaces the base
  // class's border zones, so the resize edges are whatever DefWindowProc reports.
  const LRESULT hit = DefWindowProc(WM_NCHITTEST, 0, MAKELPARAM(WORD(SHORT(point.x)), WORD(SHORT(point.y))));
  return hit == HTCLIENT ? HTCAPTION : hit;
}

LRESULT CCommonDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  return CBaseDlg::WindowProc(message, wParam, lParam);
}

CCorlorDlg::CCorlorDlg(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CCorlorDlg::~CCorlorDlg() = default;

BOOL CCorlorDlg::OnEraseBkgnd(CDC* pDC) {
  if (!pDC) return FALSE;
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(client, m_crBk);
  return TRUE;
}

CBrush* CCorlorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC) return nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crText);
  // A read-only or disabled edit box keeps the default background.
  if (pWnd && pWnd->GetClassName().left(100).compare(u"Edit"_s, Qt::CaseInsensitive) == 0) return nullptr;
  return &m_hBrush;
}

LRESULT CCorlorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
  return CDialog::WindowProc(message, wParam, lParam);
}
