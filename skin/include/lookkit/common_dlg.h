// Two ready-made dialog bases: the common skinned dialog (frame from the skin's "dialog"
// folder, minimize and close only, moved from every free point, never resized by the
// mouse, closed through CloseDialog) and a plain dialog painted in one colour.
#pragma once

#include "lookkit/base_dlg.h"
#include "port/visibility.h"

class ZV_API CCommonDlg : public CBaseDlg {
 public:
  CCommonDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CCommonDlg() override;

  BOOL OnInitDialog() override;
  void OnBnClickedButtonClose() override { CloseDialog(); }
  ZV_LOCAL LRESULT OnNcHitTest(CPoint point);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Destroys the window; derived dialogs end differently by overriding it.
  virtual void CloseDialog() { DestroyWindow(); }
};

class ZV_API CCorlorDlg : public CDialog {
 public:
  CCorlorDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CCorlorDlg() override;

  ZV_LOCAL BOOL OnEraseBkgnd(CDC* pDC);
  // The brush a control paints its background with; null for the default one.
  CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  BOOL PreTranslateMessage(MSG* pMsg) override { return CDialog::PreTranslateMessage(pMsg); }
  void DoDataExchange(void*) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  COLORREF m_crBk = RGB(240, 250, 252);
  COLORREF m_crText = RGB(72, 93, 122);
  CBrush m_hBrush{RGB(240, 250, 252)};
};
