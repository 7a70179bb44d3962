// The tree control: items with text, images, item data and state (TVIS_SELECTED,
// TVIS_EXPANDED) under parents; visible items walk the expanded branches. Expanding asks the
// parent first (TVN_ITEMEXPANDINGW; a nonzero answer keeps the item as it is), selecting tells
// it (TVN_SELCHANGEDW); both are offered to the control first, as reflection. A click selects,
// a click left of the text or a double click toggles the branch. Releasing the left or right
// button tells the parent (NM_CLICK, NM_RCLICK) with an NMTREEVIEWW whose ptDrag is the point
// in the tree's client coordinates.
#pragma once

#include <memory>
#include <vector>

#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CImageList;

class ZV_API CTreeCtrl : public CWnd {
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  HTREEITEM InsertItem(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  ZV_LOCAL BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();

  HTREEITEM GetRootItem() const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  ZV_LOCAL UINT GetCount() const;

  QString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const QString& text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  ZV_LOCAL BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);

  BOOL Expand(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  // The item's row (textOnly FALSE) or the rectangle of its text; FALSE when not visible.
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly);
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr);

  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const { return which == int(TVSIL_NORMAL) ? m_images : nullptr; }
  int SetItemHeight(int height);
  ZV_LOCAL int GetItemHeight() const;
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_bkColour; }
  int GetScrollPos() const { return m_top; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The room between an item's button and its text: the image list's width and a gap, 0
  // without an image list.
  ZV_LOCAL virtual int ImageSlotWidth() const;

 private:
  struct Node;
  ZV_LOCAL Node* NodeOf(HTREEITEM item) const;
  ZV_LOCAL int LevelOf(const Node* n) const;
  ZV_LOCAL std::vector<Node*> VisibleNodes() const;
  ZV_LOCAL LRESULT Notify(NMHDR* header, UINT code);
  ZV_LOCAL void Paint(CDC* dc);
  ZV_LOCAL void ClampScroll();

  std::unique_ptr<Node> m_root;
  Node* m_selected = nullptr;
  CImageList* m_images = nullptr;
  int m_itemHeight = -1;
  COLORREF m_bkColour;
  int m_top = 0;
};
