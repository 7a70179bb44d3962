// An owner-drawn virtual list: items of one height except the selected one, one selection
// and one focus item; it scrolls through a shared ListScrollState while attached to it.
#pragma once

#include <set>

#include "port/ui/wnd.h"
#include "port/visibility.h"

struct DRAWITEMSTRUCT;

namespace homedeck::stock {

struct ListScrollState;

class ZV_TEST_API CMyBaseList : public CWnd {
 public:
  CMyBaseList() = default;

  // The state this list scrolls through while it is the state's view; null detaches it.
  void Attach(ListScrollState* state);
  ListScrollState* State() const { return m_state; }

  void SetItemCount(int count);
  int GetItemCount() const { return m_count; }
  void SetItemHeights(int normal, int selected);
  int GetSelectedItem() const { return m_selected; }
  int GetFocusItem() const { return m_focus; }

  // Client rectangle of an item; false (and an empty rectangle) outside the items.
  bool GetItemRect(int index, CRect* rect) const;
  // First and last item meeting a client rectangle (the client area when null).
  bool GetVisibleRange(int* first, int* last, const CRect* rect = nullptr) const;
  int HitTest(POINT point) const;
  // Flags with bit 0 or 1 select the item; 0 removes it from the selection.
  void SelectItem(int index, UINT flags);
  virtual void EnsureVisible(int index, bool partial);
  void MoveFocus(int index);
  void InvalidateItems(int a, int b);
  // Walks the selection with a 1-based cursor; -1 (and the cursor reset) at the end.
  int NextSelected(int& cursor) const;
  int ContentHeight() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  virtual void DrawItem(DRAWITEMSTRUCT* item) = 0;
  virtual void DrawBackground(CDC* dc, const CRect& clip) {}
  virtual void DrawForeground(CDC* dc, const CRect& clip) {}

 private:
  int ItemTop(int index) const;
  int ItemHeight(int index) const;
  int ScrollY() const;
  void UpdateContent();
  void Paint(CDC* dc);

  int m_count = 0;
  int m_itemHeight = 10;
  int m_selectedHeight = 20;
  int m_selected = -1;
  int m_focus = -1;
  std::set<int> m_selection;
  ListScrollState* m_state = nullptr;
};

}  // namespace homedeck::stock
