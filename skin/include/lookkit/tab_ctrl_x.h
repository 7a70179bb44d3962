// Skinned tab strips: a row (or column) of equal tab buttons drawn from skin bitmaps, each
// with a text or an image-list icon. The control sizes itself to its tabs and tells its
// parent of a new selection with WM_NOTIFY (code 101) and then WM_COMMAND (the tab's id).
// CHallTabCtrl draws icon-only tabs whose icon follows the hover and selection state.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CXInfoTip;

// The selection-change notification code of NM_TAB_X.
inline constexpr UINT TCX_SELCHANGED = 101;
// Sent to the parent when the mouse reaches a tab with tip information: wParam points to the
// tip text (NUL-terminated UTF-16, valid during the call), lParam 0.
inline constexpr UINT WM_TABX_TIP = WM_USER + 109;

// Tip information given with a tab; the two values are kept for the caller.
struct SToolTipInfo {
  QString strTip;
  int nValue1 = 0;
  int nValue2 = 0;
};

struct __TAB_X_ITEM {
  int nImage = -1;  // negative: the tab shows its text
  int nID = 0;
  QString strText;
  RECT rect{};
  bool bHasTip = false;
  QString strTip;
  int nTipValue[2] = {0, 0};
};

// WM_NOTIFY record of a selection change: the selected tab's image, id and text.
struct NM_TAB_X {
  NMHDR hdr;
  int nImage = -1;
  int nID = 0;
  QString strText;
};

class ZV_API CTabCtrlX : public CWnd {
 public:
  CTabCtrlX();
  ~CTabCtrlX() override;

  BOOL Create(CWnd* parent, const CRect& rect, UINT id);

  // 1: a horizontal row; any other value: a column.
  void SetTabType(int type) { m_tabType = type; }
  void SetButtonWidth(int width) { m_buttonWidth = width; }
  // The gap between tabs.
  void SetIndent(int gap) { m_gap = gap; }
  // Whether the control's length follows its tabs.
  void SetLockLength(int fit) { m_fitLength = fit != 0; }
  // Nonzero: centred texts (rows only).
  void SetFontType(int centred) { m_centred = centred != 0; }
  void SetHasLine(int line) { m_hasLine = line != 0; }
  void SetBkColor(COLORREF colour) { m_bkColour = colour; }
  void SetLineColor(COLORREF colour) { m_lineColour = colour; }
  // A background bitmap stretched over the control; a file that does not load keeps the old.
  void SetBkBmp(const QString& path);
  // Normal, hover, selected and a fourth bitmap (null: not given); the item height becomes
  // the tallest loaded one (25 when none). False when a given file does not load.
  bool SetBitmap(const QString& normal, const QString& hover, const QString& selected, const QString& fourth);
  // Icons of `width` × `height` cut from the file, magenta transparent.
  bool SetImageList(const QString& path, int width, int height, COLORREF unused);

  int AddItem(int id, const QString& text, int image, const SToolTipInfo* tip);
  bool DeleteItem(int id);
  void DeleteAllItem();
  void SetItemText(int index, const QString& text);
  int GetItemCount() const { return int(m_items.size()); }
  int GetItemIndex(int id) const;
  int GetItemID(int index) const;
  int GetSelectedItem() const { return m_selected; }
  int GetSelectedItemID() const;
  bool SelectItemByID(int id);
  bool SelectItemByIndex(int index);
  // The tab's place in client coordinates (empty for a bad index).
  CRect GetItemRect(int index) const;
  int GetHotItem() const { return m_hot; }
  int GetItemHeight() const { return m_itemHeight; }

  void LockUpdate() { m_locked = true; }
  ZV_LOCAL void UnlockUpdate(bool update);
  ZV_LOCAL void Update();

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Paints the whole control.
  ZV_LOCAL virtual void DrawControl(CDC* dc);
  // The bitmap of a tab in its state (null when none).
  const CBitmap* BitmapFor(int index) const;
  // The left part of the bitmap, 1:1, over `rect`.
  ZV_LOCAL void DrawTabBitmap(CDC* dc, int index, const CRect& rect) const;
  void DrawBackground(CDC* dc, const CRect& client, COLORREF fill) const;

  std::vector<__TAB_X_ITEM> m_items;
  int m_selected = 0;
  int m_hot = -1;
  int m_tabType = 1;
  int m_buttonWidth = 70;
  int m_itemHeight = 29;
  int m_gap = 0;
  CImageList m_imageList;
  CSize m_imageSize;
  CFont* m_font = nullptr;

 private:
  ZV_LOCAL int HitTest(POINT point) const;
  ZV_LOCAL void Layout();
  ZV_LOCAL void Changed();
  ZV_LOCAL void NotifySelection();
  ZV_LOCAL void OnMouseMove(POINT point);

  bool m_fitLength = true;
  bool m_centred = false;
  bool m_hasLine = true;
  bool m_locked = false;
  COLORREF m_bkColour = RGB(236, 239, 244);
  COLORREF m_lineColour = RGB(179, 195, 220);
  CBitmap m_bkBitmap;
  CBitmap m_bitmaps[4];  // normal, hover, selected, fourth
  std::unique_ptr<CXInfoTip> m_tip;
};

class ZV_API CHallTabCtrl : public CTabCtrlX {
 protected:
  ZV_LOCAL void DrawControl(CDC* dc) override;
};
