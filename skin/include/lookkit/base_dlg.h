// The skinned dialog base: a frameless dialog painted from nine frame bitmaps of a skin
// folder, with a caption icon and text, its own minimize, maximize and close buttons,
// stepped corners, its own hit zones for moving and resizing, and a process-wide set of
// top-level instances that can be hidden, made translucent or re-shadowed at once.
#pragma once

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/dialog_frame.h"
#include "lookkit/drop_shadow.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

// The message a dialog posts to itself when it becomes maximized.
inline constexpr UINT WM_BASEDLG_MAXIMIZED = 0x10E5;

// A caption button with its own corner cuts.
class CCornerButton : public CButtonEx {
 public:
  ~CCornerButton() override;
  tagCornerShape m_cornerShape;
};

class ZV_API CBaseDlg : public CDialog {
 public:
  CBaseDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CBaseDlg() override;

  virtual void DrawBackImage(CDC* pDC, CRect rc);
  // Takes the nine frame pictures of the folder: their sizes from the files' headers now,
  // their pixels at the first paint.
  virtual void SetBitMapPath(QString strPath);
  virtual void OnBnClickedButtonMin();
  virtual void OnBnClickedButtonClose() {}
  virtual void OnBnClickedButtonMax();
  virtual void DrawButton();
  virtual void CrtlChannelDlg() {}

  void EnableMax(BOOL enable) { m_bEnableMax = enable; }
  void EnableMin(BOOL enable) { m_bEnableMin = enable; }
  void EnableClose(BOOL enable) { m_bEnableClose = enable; }
  void SetCaption(const QString& str, BOOL bRedraw);
  // Loads a bitmap file into bmp; on failure bmp stays as it was and a log line is written.
  void SetImage(CBitmap& bmp, const QString& strFile);
  ZV_LOCAL void SetImageSize(const CBitmap* pBmp, CSize& size);
  // A picture file's size from its header alone; a file that does not read is logged as
  // SetImage logs it and gives an empty size.
  CSize PictureFileSize(const QString& strFile);
  // "BackgroundM.bmp" of the bitmap path, the middle of the signed-out view: read on first use
  // after SetBitMapPath, then kept (null when it did not load).
  const CBitmap& MiddleImage();
  void DrawCornerImage(const CBitmap* pBmp, CDC* pDC, CRect rc);
  // Draws a bitmap file at (x, y), magenta transparent; -1 for cx or cy means its own size.
  ZV_LOCAL void DrawBmp(int x, int y, const QString& strFile, int cx, int cy);
  ZV_LOCAL void SetupRegion();
  // Removes from pRgn every pixel of the bitmap selected into pDC (within rc) of colour clr.
  ZV_LOCAL BOOL CreateRegion(RECT rc, CRgn* pRgn, CDC* pDC, COLORREF clr);
  ZV_LOCAL void SetCornerShape(CDC* pDC, COLORREF clr, const QString& strFile, CRgn& rgn, int nCorner, CRect rc);
  ZV_LOCAL void SetMainRect();
  // A region of the dialog's size without the children of hWnd; the caller owns it.
  ZV_LOCAL CRgn* GetNCPaintRegion(HWND hWnd);
  // The stepped corners of `shape` on `window` (unless its switch keeps it rectangular).
  ZV_LOCAL static void ApplyCornerShape(tagCornerShape& shape, CWnd* window);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDataExchange(void*) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  ZV_LOCAL int OnCreate();
  ZV_LOCAL void OnSize(UINT nType, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* pDC);
  ZV_LOCAL LRESULT OnNcHitTest(CPoint point);
  // Returns the brush the control is painted with, null for the default.
  CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  ZV_LOCAL void OnLButtonDblClk(UINT nFlags, CPoint point);
  ZV_LOCAL void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  BOOL OnNcActivate(BOOL) { return TRUE; }
  void OnNcPaint() {}
  // The work area a maximized dialog keeps to.
  ZV_LOCAL static CRect WorkArea();

  static BOOL HideWnd_All();
  // Translucency and shadow (all dialogs share the parameters).
  ZV_LOCAL void AlphaUpdateWnd(UINT uPerAlpha);
  ZV_LOCAL static BOOL AlphaUpdateWnd_All(UINT uPerAlpha);
  ZV_LOCAL void UpdateShadow();
  ZV_LOCAL BOOL UpdateShadowDarkness(UINT n);
  ZV_LOCAL BOOL _UpdateShadowDarkness(UINT n);
  ZV_LOCAL static BOOL UpdateShadowDarkness_All(UINT n);
  ZV_LOCAL void _TryCreateShadow();
  ZV_LOCAL static BOOL InitializeShadowWnd(HINSTANCE hInst);

  ZV_LOCAL static int m_nSize;
  ZV_LOCAL static int m_nSharpness;
  ZV_LOCAL static int m_nDarkness;
  ZV_LOCAL static UINT m_uPerAlpha;
  ZV_LOCAL static int m_nColorR;
  ZV_LOCAL static int m_nColorG;
  ZV_LOCAL static int m_nColorB;
  ZV_LOCAL static int m_nPosX;
  ZV_LOCAL static int m_nPosY;
  // The process-wide switches that keep dialogs without shadow and translucency.
  ZV_LOCAL static bool s_bNoShadow;
  ZV_LOCAL static bool s_bNoAlpha;
  // Every top-level dialog between its initialisation and its destruction.
  static const std::set<CBaseDlg*>& Dialogs();

  tagCornerShape m_cornerShape;
  BOOL m_bShadow = TRUE;
  BOOL m_bAlpha = TRUE;
  CBrush m_hBkBrush{RGB(240, 250, 252)};
  std::array<CBitmap, 21> m_bmpFrame;
  std::array<CSize, 21> m_szFrame{};
  BOOL m_bSizeGrip = TRUE;
  BOOL m_bMiddleImage = FALSE;
  QString m_strBitmapPath;
  CBitmap m_bmpMiddle;
  bool m_middleRead = false;
  BOOL m_bEnableMax = TRUE;
  BOOL m_bEnableMin = TRUE;
  BOOL m_bEnableClose = TRUE;
  CCornerButton m_btnMin;
  CCornerButton m_btnMax;
  CCornerButton m_btnClose;
  BOOL m_bHasCaption = FALSE;
  QString m_strCaption;
  CFont m_fontCaption;
  BOOL m_bCornerShape = TRUE;
  CRect m_rcContent;
  CDropShadow m_shadow;

 protected:
  // Takes `strFile` to be read into `bmp` (a member of this dialog) at the first paint, in
  // place of the file taken for it before; an empty file leaves nothing pending for `bmp`.
  void ReadAtFirstPaint(CBitmap& bmp, const QString& strFile);
  // Reads every picture taken for the first paint; painting calls it first, so a dialog built
  // hidden decodes its pictures only when it is first shown.
  void ReadPendingPictures();

 private:
  ZV_LOCAL void PlaceCaptionButtons(bool create);
  // Pictures drawn "into the client area" outside painting: shown by the next paint, over
  // the frame, until the one after.
  std::vector<std::pair<CRect, QImage>> m_clientDraws;
  // The files taken for bitmaps of this dialog and not read yet.
  std::map<CBitmap*, QString> m_pendingPictures;
};
