// The column header control: items with width, text, format, image and a display order,
// painted in the button face colours (sort arrows for HDF_SORTUP / HDF_SORTDOWN). Dragging a
// divider sends HDN_BEGINTRACKW, HDN_ITEMCHANGINGW (a TRUE answer refuses the width),
// HDN_ITEMCHANGEDW and HDN_ENDTRACKW; a click HDN_ITEMCLICKW; a double click on a divider
// HDN_DIVIDERDBLCLICKW; all to the parent as WM_NOTIFY. WM_CONTEXTMENU goes on to the parent.
// The HDM_* messages are answered by the base WindowProc, so a derived class changes the
// control by handling them first.
#pragma once

#include <vector>

#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CBitmap;
class CImageList;

class ZV_API CHeaderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetItemCount() { return int(SendMessage(HDM_GETITEMCOUNT)); }
  int InsertItem(int index, HDITEMW* item) { return int(SendMessage(HDM_INSERTITEMW, WPARAM(index), LPARAM(item))); }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(HDM_DELETEITEM, WPARAM(index))); }
  BOOL GetItem(int index, HDITEMW* item) { return BOOL(SendMessage(HDM_GETITEMW, WPARAM(index), LPARAM(item))); }
  BOOL SetItem(int index, HDITEMW* item) { return BOOL(SendMessage(HDM_SETITEMW, WPARAM(index), LPARAM(item))); }
  BOOL GetItemRect(int index, RECT* rect) { return BOOL(SendMessage(HDM_GETITEMRECT, WPARAM(index), LPARAM(rect))); }
  int OrderToIndex(int order) { return int(SendMessage(HDM_ORDERTOINDEX, WPARAM(order))); }
  BOOL GetOrderArray(int* indexes, int count) {
    return BOOL(SendMessage(HDM_GETORDERARRAY, WPARAM(count), LPARAM(indexes)));
  }
  BOOL SetOrderArray(int count, int* indexes) {
    return BOOL(SendMessage(HDM_SETORDERARRAY, WPARAM(count), LPARAM(indexes)));
  }
  CImageList* SetImageList(CImageList* list) {
    return reinterpret_cast<CImageList*>(SendMessage(HDM_SETIMAGELIST, 0, LPARAM(list)));
  }
  CImageList* GetImageList() { return reinterpret_cast<CImageList*>(SendMessage(HDM_GETIMAGELIST)); }
  // The text of an item (no message; for drawing code and tests).
  QString ItemText(int index) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Owner drawing of HDF_OWNERDRAW items.
  virtual void DrawItem(DRAWITEMSTRUCT*) {}

 protected:
  // The base painting of one item into its rectangle.
  ZV_LOCAL void PaintItem(CDC* dc, int index, const RECT& rect);

 private:
  struct Item {
    int width = 0;
    int format = HDF_LEFT | HDF_STRING;
    QString text;
    int image = 0;
    LPARAM data = 0;
    CBitmap* bitmap = nullptr;
  };
  ZV_LOCAL LRESULT Notify(UINT code, int item, HDITEMW* record = nullptr);
  bool ValidItem(int index) const { return index >= 0 && index < int(m_items.size()); }
  // One handler each for the messages that do more than read or set a field.
  ZV_LOCAL LRESULT OnInsertItem(int at, const HDITEMW* record);
  ZV_LOCAL LRESULT OnDeleteItem(int index);
  ZV_LOCAL LRESULT ReadItem(int index, HDITEMW* record) const;
  ZV_LOCAL LRESULT WriteItem(int index, const HDITEMW* record);
  ZV_LOCAL LRESULT WriteOrder(int count, const int* in);
  ZV_LOCAL LRESULT LayOut(HDLAYOUT* layout) const;
  ZV_LOCAL void OnButtonDown(POINT point);
  ZV_LOCAL void TrackTo(POINT point);
  ZV_LOCAL void OnButtonUp(POINT point);
  ZV_LOCAL int ItemAt(POINT point, UINT* flags) const;
  ZV_LOCAL RECT RectOf(int index) const;
  ZV_LOCAL void Paint(CDC* dc);

  std::vector<Item> m_items;
  std::vector<int> m_order;  // display position → index
  CImageList* m_images = nullptr;
  int m_tracking = -1;
  int m_pressed = -1;
};
