// The bitmap dialog base: a dialog painted from one background bitmap whose key-colour
// pixels cut the window's shape, with a blue caption, minimize and close buttons at the top
// right, dragged by a caption band and never resized by the mouse.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "lookkit/button_ex.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

inline constexpr UINT kIdMyBaseClose = 3301;
inline constexpr UINT kIdMyBaseMin = 3303;

class ZV_API CMyBaseDlg : public CDialog {
 public:
  CMyBaseDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CMyBaseDlg() override;

  // Called at the end of every paint, for derived dialogs.
  virtual void OnPaint(CDC&) {}
  virtual void OnBnClickedButtonMin() { ShowWindow(SW_MINIMIZE); }
  virtual void OnBnClickedButtonClose() {}
  virtual void DrawButton();

  QString GetCaption() const { return m_strCaption; }
  ZV_LOCAL void SetCaption(const QString& str, BOOL bRedraw);
  void GetExePath(QString&) {}
  // Loads the background from a bitmap file; with bResize the window takes its size at (0, 0).
  void SetWindowSize(const QString& strFile, BOOL bResize);
  void SetBGColor(COLORREF clr) { m_brBk = CBrush(clr); }
  // Cuts the pixels of the key colour out of the window's shape.
  ZV_LOCAL void SetupRegion(CDC* pDC, COLORREF clrKey);
  void HideButtons();
  // Drawing into the client area outside painting: shown by the next paint.
  ZV_LOCAL void DrawBmp(int x, int y, const QString& strFile);
  ZV_LOCAL void DrawBmp(int x, int y, const QString& strFile, int& cx, int& cy);
  ZV_LOCAL CSize DrawTextW(int x, int y, const QString& str, COLORREF clr);
  // Creates the button at (0, 0) from three bitmap resources; the tip is not used.
  ZV_LOCAL BOOL LoadButton(CButtonEx* pBtn, const int* pIDs, int nID, const QString& strTip);
  // Six random decimal digits.
  ZV_LOCAL static QString CodeBuilder();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDataExchange(void*) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  ZV_LOCAL LRESULT OnNcHitTest(CPoint point);
  // The brush a control paints its background with: a hollow brush for the kinds the dialog
  // colours, null for the default.
  CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  BOOL m_bNeedRgn = FALSE;
  CRect m_rcRgnMargin;
  CPoint m_ptRgnOffset;
  QString m_strAppDir;
  CButtonEx m_btnMin;
  CButtonEx m_btnClose;
  QString m_strBkBmpPath;
  CBrush m_brBk{RGB(249, 252, 254)};
  int m_nBkBmpID = 1;
  CBitmap m_hBkBmp;
  int m_nCaptionHeight = 25;
  BOOL m_bHasCaption = FALSE;
  QString m_strCaption;
  CFont m_fontCaption;

 private:
  ZV_LOCAL void Paint(CDC* dc);
  std::vector<std::function<void(CDC*)>> m_clientDraws;
};
