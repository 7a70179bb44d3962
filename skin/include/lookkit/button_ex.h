// The skinned push button: paints itself from a vertical strip of five state images (normal,
// hover, pressed, an optional fourth, disabled) built from skin files, writes its caption
// centred over the image, shows the hand cursor, follows hover and press, and carries a
// tooltip. The button takes its size from the normal file's header at once; the strip is
// built from the files when it is first painted, so a window never shown decodes none.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QString>

#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

class ZV_API CButtonEx : public CButton {
 public:
  CButtonEx();
  ~CButtonEx() override;

  // The default push-button pictures of the skin folder ("public\button\btn-*.bmp").
  void SetDefaultBitmaps();
  // Three-slice drawing with the inner-button pictures ("public\button\btnin-*.bmp").
  void SetInSideDefaultBitmaps();
  // Takes the state strip's five files (a null string for none) and sizes the button to the
  // normal image (keeping its width in three-slice drawing).
  bool SetBitmaps(const QString& normal, const QString& hover = {}, const QString& pressed = {},
                  const QString& fourth = {}, const QString& disabled = {});
  // The second image set, drawn while the bitmap status is not 0; the button is not sized.
  ZV_LOCAL bool SetBitmapsEx(const QString& normal, const QString& hover = {}, const QString& pressed = {},
                             const QString& fourth = {}, const QString& disabled = {});
  // Builds the strip from three bitmap resources (the hover one also as the fourth image).
  ZV_LOCAL bool LoadBitmaps(UINT normal, UINT hover, UINT pressed);

  ZV_LOCAL void SetBitmapStatus(int status);
  int GetBitmapStatus() const { return m_bitmapStatus; }
  void SetDrawStyle(bool threeSlice) { m_drawStyle = threeSlice; }
  void SetHasHand(BOOL hand) { m_hasHand = hand; }
  void SetTextColor(COLORREF colour) { m_textColor = colour; }
  COLORREF GetTextColor() const { return m_textColor; }
  void SetDefaultFont();
  using CWnd::SetFont;
  ZV_LOCAL void SetFont(int height, int weight);
  void SetToolTip(const QString& text);
  void SetToolTipMaxWide(int width);
  void SetTipBkColor(COLORREF colour);
  void MoveTo(int x, int y);
  ZV_LOCAL void MoveToX(int x);
  ZV_LOCAL void MoveToY(int y);
  ZV_LOCAL void GetPoint(CPoint* point) const;
  // Enables or disables and repaints; answers the previous state as the window reports it.
  BOOL EnableWindow(BOOL enable = TRUE);

  // Draws the whole bitmap (or the source part of it) into the rectangle's size at the
  // context's origin, magenta transparent; stretched, or in three slices (10-pixel ends).
  ZV_LOCAL void DrawBitmap(CDC* dc, CBitmap* bitmap, CRect* rect);
  ZV_LOCAL void DrawBitmapEx(CDC* dc, CBitmap* bitmap, CRect* dest, CRect* source);

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(DRAWITEMSTRUCT* item) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // State, for owners and tests.
  bool IsHover() const { return m_hover; }
  bool IsPressed() const { return m_pressed; }
  const CRect& GetTile() const { return m_tile; }
  // The strip of the set (0 or 1), built now if it was not yet.
  const CBitmap& GetStrip(int set) { return Strip(set); }
  CToolTipCtrl& GetToolTipCtrl() { return m_tip; }

  // Bitmap resources by identifier for LoadBitmaps (null image when unknown); none by default.
  ZV_LOCAL static void SetResourceLoader(std::function<QImage(UINT)> loader);

 protected:
  void PreSubclassWindow() override;
  ZV_LOCAL void Paint(CDC* dc);

 private:
  // The files of a strip not built yet, and the size of one state.
  struct PendingStrip {
    std::array<QString, 5> paths;
    int width = 0;
    int height = 0;
  };
  ZV_LOCAL bool TakeStrip(const QString (&paths)[5], int set);
  CBitmap& Strip(int set);
  ZV_LOCAL static void BuildStrip(const PendingStrip& files, CBitmap& strip);
  ZV_LOCAL void EnsureTip();

  COLORREF m_textColor = 0;
  CBitmap m_strip;
  CBitmap m_stripEx;
  std::optional<PendingStrip> m_pending[2];
  CRect m_tile;
  BOOL m_exists[2][5] = {};
  QString m_tipText;
  CFont m_font;
  bool m_drawStyle = false;
  BOOL m_hover = FALSE;
  BOOL m_pressed = FALSE;
  BOOL m_tracking = FALSE;
  int m_bitmapStatus = 0;
  BOOL m_hasSecondSet = FALSE;
  BOOL m_hasHand = TRUE;
  CPoint m_mousePos;
  CToolTipCtrl m_tip;
};
