// An owner-drawn button showing items (icon and name) grouped in open or closed folders,
// with hover and selection highlighting; the page list beside preference pages. A click
// selects the item under the mouse and then reaches the parent as the button's click.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

// 0: open (items shown); any other value: closed.
using FOLDER_STATE = DWORD;

struct tagItem {
  DWORD dwData = 0;
  bool bHover = false;
  bool bSelected = false;
  QString strName;
  QString strIcon;  // full path, or empty
  RECT rect{};
};

struct tagFolder {
  FOLDER_STATE state = 1;
  BYTE reserved = 0;
  QString strName = QStringLiteral("title");
  std::vector<tagItem*> items;
  RECT rect{};
};

class ZV_API CFolderList : public CButton {
 public:
  CFolderList();
  ~CFolderList() override;

  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int AddFolder(const QString& name, FOLDER_STATE state);
  // Appends to the folder (which must exist; -1 otherwise) and returns the global index.
  int AddItem(const QString& name, int folder, const QString& icon);
  DWORD GetItemData(int index) const;
  void SetItemData(int index, DWORD data);
  // Clears the current mark; a valid index becomes current, otherwise the index stays.
  void SetCurSel(int index);
  int GetCurSel() const { return m_current; }
  void ClearAll();
  // Background, selection fill, text colour, and a nonzero fourth replacing the fill.
  void SetCorlor(COLORREF background, COLORREF selection, COLORREF text, COLORREF selection2);
  void SetTextFont(DWORD weight, int height);
  void SetTextPos(CPoint offset) { m_textOffset = offset; }
  void SetItemHeight(int height) { m_itemHeight = height; }
  ZV_LOCAL const tagItem* GetItem(int index) const;
  int GetItemCount() const { return int(m_items.size()); }

  ZV_LOCAL void DrawItem(DRAWITEMSTRUCT* item) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void UpdateHover(POINT point);
  ZV_LOCAL int GlobalIndex(const tagItem* item) const;

  std::vector<std::unique_ptr<tagFolder>> m_folders;
  std::vector<std::unique_ptr<tagItem>> m_items;  // every item, in the order added
  int m_itemHeight = 26;
  CPoint m_textOffset;
  int m_textHeight = 0;
  COLORREF m_bkColour = RGB(225, 242, 249);
  COLORREF m_selectionColour = RGB(69, 164, 212);
  COLORREF m_textColour = RGB(9, 22, 47);
  COLORREF m_hoverTextColour = RGB(9, 102, 190);
  COLORREF m_selectedTextColour = RGB(255, 255, 255);
  std::unique_ptr<CFont> m_font;
  int m_current = -1;
};
