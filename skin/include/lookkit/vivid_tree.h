// The owner-painted tree: a flat light background, skin pictures for expanded and collapsed
// groups (root items and items with children), image-list icons for leaves, a coloured band
// behind selected items.
#pragma once

#include "port/ui/gdi.h"
#include "port/ui/tree_ctrl.h"
#include "port/visibility.h"

class ZV_API VividTree : public CTreeCtrl {
 public:
  enum BkMode { BK_MODE_BMP = 0, BK_MODE_GRADIENT = 1, BK_MODE_FILL = 2 };

  void SetBkGradients(COLORREF from, COLORREF to) {
    m_gradientFrom = from;
    m_gradientTo = to;
  }
  COLORREF GetBkGradientFrom() const { return m_gradientFrom; }
  COLORREF GetBkGradientTo() const { return m_gradientTo; }
  void SetBkMode(BkMode mode) { m_bkMode = mode; }
  BkMode GetBkMode() const { return m_bkMode; }
  void SetBitmapTiledMode(bool tiled) { m_tiled = tiled; }
  bool GetBitmapTiledMode() const { return m_tiled; }
  void SetGradientHorz(bool horizontal) { m_horizontal = horizontal; }
  bool GetGradientHorz() const { return m_horizontal; }
  ZV_LOCAL void SetImage(CBitmap& bitmap, const QString& path);
  virtual void SetItemIcon(HICON icon) { m_itemIcon = icon; }
  // An icon of the item's image in the normal image list (the caller destroys it).
  ZV_LOCAL virtual HICON GetItemIcon(HTREEITEM item);
  ZV_LOCAL bool ItemIsVisible(HTREEITEM item);

  ZV_LOCAL BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The tree paints its group pictures and leaf icons 29 pixels left of the text, so the
  // icon room is kept with or without an image list; the button column lies left of it.
  int ImageSlotWidth() const override { return 19; }

 private:
  ZV_LOCAL void DrawBackGround(CDC* dc);
  ZV_LOCAL void DrawItems(CDC* dc);

  CBitmap m_background;
  COLORREF m_gradientFrom = RGB(255, 255, 255);
  COLORREF m_gradientTo = RGB(213, 213, 224);
  BkMode m_bkMode = BK_MODE_GRADIENT;
  bool m_tiled = false;
  bool m_horizontal = true;
  HICON m_itemIcon = nullptr;
};
