// The owner-drawn list box: items with a text, a value and a height of their own, one selected
// item, scrolled by the wheel. The class draws its items (DrawItem) and measures each item as
// it is added (MeasureItem); a click selects, a double click and the focus are told to the
// parent (WM_COMMAND with LBN_DBLCLK, LBN_SETFOCUS).
#pragma once

#include <vector>

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;
inline constexpr UINT LBN_SETFOCUS = 4;
inline constexpr int LB_ERR = -1;

class ZV_API CListBox : public CWnd {
 public:
  CListBox();
  ~CListBox() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Appends an item (measured through MeasureItem); its index.
  int AddString(const QString& text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const { return int(m_items.size()); }
  int GetCurSel() const { return m_selected; }
  // -1 clears the selection; LB_ERR for an index beyond the items.
  int SetCurSel(int index);
  QString GetText(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
  // The item at a client point; `outside` is set when the point lies below the last item.
  UINT ItemFromPoint(POINT point, BOOL& outside) const;
  int GetItemRect(int index, RECT* rect) const;
  void SetHorizontalExtent(int extent) { m_extent = extent; }
  int GetHorizontalExtent() const { return m_extent; }

  virtual void DrawItem(DRAWITEMSTRUCT* item) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT* item) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Item {
    QString text;
    DWORD_PTR data = 0;
    int height = 16;
  };
  ZV_LOCAL void Paint(CDC* dc);
  ZV_LOCAL void TellParent(UINT code);
  std::vector<Item> m_items;
  int m_selected = -1;
  int m_top = 0;  // scrolled pixels
  int m_extent = 0;
};
