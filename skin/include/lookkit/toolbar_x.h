// The item toolbar: a row of items with an image, a text, a checked look, an optional menu
// arrow and an optional info tip, drawn from up to four three-slice state bitmaps. Clicks
// and moves reach the parent as WM_NOTIFY (NM_TB_X).
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CImageList;
class CXInfoTip;

inline constexpr UINT TBXN_LBUTTONDOWN = 101;
inline constexpr UINT TBXN_MOUSEMOVE = 103;

struct SToolTipInfo {
  QString strTip;
  HICON hIcon = nullptr;
  int nReserved = 200;
};

struct __TB_X_ITEM {
  int nImage = -1;
  int nID = -1;
  QString strText;
  bool bChecked = false;
  bool bMenu = false;
  bool bEnabled = true;
  RECT rect{};
  BOOL bHasTip = 0;
  SToolTipInfo tip;
};

struct NM_TB_X {
  NMHDR hdr;
  __TB_X_ITEM item;
  int nPart = 0;
};

class ZV_TEST_API CToolBarX : public CWnd {
 public:
  CToolBarX();
  ~CToolBarX() override;
  using CWnd::Create;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id, DWORD unused = 0);
  // A strip of cx x cy images from a bitmap file, magenta transparent; false when the file
  // does not load.
  bool SetImageList(const QString& file, int cx, int cy, DWORD unused = 0);
  void SetImageList(CImageList*) {}
  // Normal, hot, checked, checked-and-hot state bitmaps (empty names skipped); the bar
  // height becomes the tallest loaded one, 24 when none; false when a named file failed.
  bool SetBitmap(const QString& normal, const QString& hot = {}, const QString& checked = {},
                 const QString& checkedHot = {});
  bool SetStateBitmap(const QString& file);
  void SetBkColor(COLORREF colour) { m_crBk = colour; }
  void SetLineColor(COLORREF colour) { m_crLine = colour; }
  void ShowText(BOOL show) { m_bShowText = show != 0; }

  int AddItem(int id, const QString& text, int image, const SToolTipInfo* tip = nullptr);
  bool DeleteItem(int id);
  void DeleteAllItem();
  bool CheckItem(int id, bool check);
  bool EnableItemMenu(int id, bool menu);
  bool EnableItem(int id, bool enable);
  bool SetToolTip(int id, const QString& text);
  int GetItemIndex(int id) const;
  int GetItemID(int index) const;
  bool GetItemRect(int id, RECT* rect) const;
  CSize GetIdealSize() const;
  int GetItemCount() const { return int(m_items.size()); }
  int GetBarHeight() const { return m_nBarHeight; }
  int GetHotItem() const { return m_nHotItem; }
  CXInfoTip* GetInfoTip() const { return m_tip.get(); }

  void LockUpdate() { m_bLocked = true; }
  void UnlockUpdate(BOOL update);
  void Update();
  void __Update();
  __TB_X_ITEM* __FindItem(int id);
  int __LoadBitmap(CBitmap& bitmap, const QString& file);
  static int __GetImageWidth(const CBitmap& bitmap) { return bitmap.Width(); }
  static CSize __GetImageSize(const CBitmap& bitmap) { return bitmap.GetSize(); }
  void __UpdateLayout();
  // The item under a point and whether its menu-arrow part was hit; -1 when none.
  int Hittest(POINT point, int* part) const;
  // Gray copy of an image: g = (30 r + 59 g + 11 b) / 100 for every unmasked pixel.
  bool __DrawIconGray(CDC* dc, const CImageList* list, int index, POINT point);
  void SendNotify(UINT code, int index, int part);
  // How many layouts ran (for tests of the update lock).
  int LayoutCount() const { return m_layoutCount; }

  BOOL PreTranslateMessage(MSG* msg) override { return CWnd::PreTranslateMessage(msg); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint(CDC* dc);
  void OnMouseMove(CPoint point);
  void OnLButtonDown(CPoint point);
  void PaintItem(CDC* dc, const __TB_X_ITEM& item, int index);
  const CBitmap& StateBitmap(bool hot, bool checked) const;
  void Changed();

  COLORREF m_crBk = RGB(236, 239, 244);
  COLORREF m_crLine = RGB(179, 195, 220);
  std::vector<__TB_X_ITEM> m_items;
  bool m_bLocked = false;
  int m_nBarHeight = 20;
  CBitmap m_bmpNormal;
  CBitmap m_bmpHot;
  CBitmap m_bmpChecked;
  CBitmap m_bmpCheckedHot;
  std::unique_ptr<CImageList> m_imageList;
  CBitmap m_bmpArrow;
  int m_nHotItem = -1;
  bool m_bShowText = true;
  std::unique_ptr<CXInfoTip> m_tip;
  int m_layoutCount = 0;
};
