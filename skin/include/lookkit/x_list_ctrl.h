// The cell list: a report list that keeps a record for every cell (text and background
// colours, bold, image, check state, tool-tip text), an enabled flag and a user value per row.
// Cells take their colours through custom drawing, a click toggles a cell's check state and
// tells the parent ("WM_XLISTCTRL_CHECKBOX_CLICKED", wParam row, lParam column), each column
// header may carry a check state for its whole column, cells show their own tool tips, and an
// empty list prints a notice. Its header paints 3-D captions with images, bitmaps and blue
// texts.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

namespace lookkit {
class ListTipWindow;
}

// Registered window messages of the cell list (numbers from RegisterWindowMessage).
ZV_TEST_API UINT XListCheckboxClickedMessage();  // "WM_XLISTCTRL_CHECKBOX_CLICKED"
UINT XListComboSelectionMessage();               // "WM_XLISTCTRL_COMBO_SELECTION"; never sent

class ZV_TEST_API CXHeaderCtrl : public CHeaderCtrl {
 public:
  CXHeaderCtrl();
  ~CXHeaderCtrl() override;

  // 1 spacing; 2 the two stored 16-bit values (low word, high word); 3 the widen-layout flag;
  // 4 the further stored value. Repaints and answers TRUE; other properties FALSE.
  BOOL ModifyProperty(WPARAM property, LPARAM value);
  int GetSpacing() const { return m_nSpace; }
  // Draws one caption: the header image at the left, a bitmap (HDF_BITMAP) at the right, the
  // text in blue centred between them.
  using CHeaderCtrl::DrawItem;
  virtual int DrawItem(CDC* dc, RECT rect, HDITEMW* item);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeColours();
  void Paint(CDC* dc);

  int m_nSpace = 6;
  CSize m_sizeImage;
  WORD m_storedLow = 8;
  WORD m_storedHigh = 8;
  int m_bWidenLayout = 0;
  LPARAM m_storedValue = 0;
  COLORREF m_cr3DHighLight = 0;
  COLORREF m_cr3DShadow = 0;
  COLORREF m_cr3DFace = 0;
  COLORREF m_crBtnText = 0;
};

class ZV_TEST_API CXListCtrl : public CListCtrl {
 public:
  CXListCtrl();
  ~CXListCtrl() override;

  int InsertItem(const LVITEMW* item);
  int InsertItem(int row, const QString& text, COLORREF textColour = COLORREF(-1), COLORREF bkColour = COLORREF(-1));
  BOOL SetItem(const LVITEMW* item);
  BOOL SetItemImage(int row, int column, int image);
  // A null text keeps the cell's text; -1 colours are the window text and window colours.
  BOOL SetItemText(int row, int column, const QString& text, COLORREF textColour = COLORREF(-1),
                   COLORREF bkColour = COLORREF(-1));
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();

  BOOL SetEnabled(int row, BOOL enabled);
  BOOL GetEnabled(int row);
  BOOL SetBold(int row, int column, BOOL bold);
  BOOL GetBold(int row, int column);
  BOOL SetItemData(int row, DWORD_PTR value);
  DWORD_PTR GetItemData(int row);
  BOOL SetCurSel(int row);
  int GetCurSel();
  // A cell's check state: -1 no check box, 0 unchecked, 1 checked.
  BOOL SetCheckbox(int row, int column, int state);
  int GetCheckbox(int row, int column);
  // A column header's check state: 0 none, 1 unchecked, 2 checked (-1 for a bad column).
  BOOL SetHeaderCheckedState(int column, int state);
  int GetHeaderCheckedState(int column);
  int CountCheckedItems(int column);
  BOOL SetItemToolTipText(int row, int column, const QString& text);
  QString GetItemToolTipText(int row, int column);
  void DeleteAllToolTips();
  void UpdateSubItem(int row, int column);
  // Column 0 of a list with two or more columns ends where column 1 starts.
  BOOL GetSubItemRect(int row, int column, int code, RECT& rect);
  int GetColumns();
  DWORD SetExtendedStyleX(DWORD style);
  DWORD GetExtendedStyleX() const { return m_dwExtendedStyleX; }

  CXHeaderCtrl& Header() { return m_HeaderCtrl; }
  // The tool whose tip is pending or shown (row × 1000 + column + 1), 0 for none.
  int ToolId() const { return m_toolId; }
  lookkit::ListTipWindow* TipWindow() const { return m_tip.get(); }

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Drawing operations for derived classes: a cell's selection colours, its image (centred
  // vertically after the header spacing) and its text on its colours.
  void GetDrawColors(int row, int column, COLORREF& text, COLORREF& bk);
  int DrawImage(int row, int column, CDC* dc, COLORREF textColour, COLORREF bkColour, CRect rect);
  void DrawTextW(int row, int column, CRect& rect, CDC* dc, COLORREF textColour, COLORREF bkColour);
  // The tool under a client point: row × 1000 + column + 1 over a cell's label, else -1.
  int OnToolHitTest(POINT point) const;

 private:
  // One cell; the first of a row also holds the row's enabled flag and user value.
  struct Cell {
    int enabled = 1;
    int bold = 0;
    int image = -1;
    QString toolTip;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int checkState = -1;
    DWORD_PTR userValue = 0;
  };
  using Row = std::vector<Cell>;

  Row* RowOf(int row);
  Cell* CellOf(int row, int column);
  // Sets one field of a cell and repaints the cell; FALSE when there is no such cell.
  template <typename Value>
  BOOL SetCellField(int row, int column, Value Cell::*field, Value value);
  Row* AttachRow(int row, COLORREF textColour, COLORREF bkColour);
  void FreeRow(int row);
  void FreeAllRows();
  void TakeColours();
  LRESULT CustomDraw(NMLVCUSTOMDRAW* draw);
  BOOL OnButtonDown(POINT point);
  void OnHeaderClick(int column);
  void PaintEmptyNotice(CDC* dc);
  // A cell with a check box: the box after the header spacing, then the text.
  void PaintCheckCell(CDC* dc, int row, int column, const RECT& rect, bool enabled);
  void MakeHeaderCheckImages();
  void RelayTip(POINT point);
  BOOL OnToolTipText(NMHDR* header, LRESULT* result);

  CXHeaderCtrl m_HeaderCtrl;
  CImageList m_checkImages;
  std::map<const Row*, std::unique_ptr<Row>> m_rowRecords;  // every row record
  std::unique_ptr<lookkit::ListTipWindow> m_tip;
  POINT m_lastPoint{-1, -1};
  int m_toolId = 0;
  DWORD m_dwExtendedStyleX = 0;
  COLORREF m_cr3DFace = 0;
  COLORREF m_crBtnFace = 0;
  COLORREF m_cr3DHighLight = 0;
  COLORREF m_cr3DShadow = 0;
  COLORREF m_crBtnShadow = 0;
  COLORREF m_crBtnText = 0;
  COLORREF m_crGrayText = 0;
  COLORREF m_crHighLight = 0;
  COLORREF m_crHighLightText = 0;
  COLORREF m_crWindow = 0;
  COLORREF m_crWindowText = 0;
};
