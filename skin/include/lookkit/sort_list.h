// A report list whose rows the user sorts by clicking a column (numbers, day/month/year
// dates, else text), keeping a copy of every cell's text, and its header, which paints
// skinned captions with a sort arrow and saves the column widths.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "port/ui/header_ctrl.h"
#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class CSortHeaderCtrl : public CHeaderCtrl {
 public:
  // Stores both; repaints unless the column is -1.
  void SetSortArrow(int column, BOOL ascending);
  int GetSortColumn() const { return m_sortColumn; }
  BOOL IsAscending() const { return m_ascending; }
  // Storing writes the column-width record (a 32-bit count, then one 32-bit width per
  // column, little-endian); loading sets the widths when the count matches the columns.
  void Serialize(QByteArray& record, bool storing);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PaintHeader(CDC* dc);
  int m_sortColumn = -1;
  BOOL m_ascending = TRUE;
};

class ZV_API CSortListCtrl : public CListCtrl {
 public:
  CSortListCtrl();
  ~CSortListCtrl() override;

  // Pairs "caption,width" separated by ';'; FALSE when a column cannot be inserted.
  BOOL SetHeadings(const QString& headings);
  // Appends a row: image and texts[0] in column 0, the other texts in the next columns.
  int AddItem(int image, const QStringList& texts);
  ZV_LOCAL BOOL SetItemText(int row, int column, const QString& text);
  BOOL SetItemData(int row, DWORD_PTR value);
  DWORD_PTR GetItemData(int row);
  ZV_LOCAL BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  void Sort(int column, BOOL ascending);
  void SetSort(int enabled) { m_sortEnabled = enabled; }
  void LoadColumnInfo();
  ZV_LOCAL void SaveColumnInfo();

  int SortColumn() const { return m_sortColumn; }
  BOOL Ascending() const { return m_ascending; }
  CSortHeaderCtrl& Header() { return m_header; }

  ZV_LOCAL BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  ZV_LOCAL BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The order of two rows' texts for a sort (negative, 0, positive).
  ZV_LOCAL static int CompareTexts(const QString& first, const QString& second, bool ascending);

 protected:
  struct RowRecord {
    QStringList texts;
    DWORD_PTR user = 0;
  };
  ZV_LOCAL BOOL SetTextArray(int row, const QStringList& texts);
  ZV_LOCAL RowRecord* GetTextArray(int row);
  ZV_LOCAL void FreeItemMemory(int row);

 private:
  ZV_LOCAL static int CALLBACK_Compare(LPARAM first, LPARAM second, LPARAM list);
  int m_columnCount = 0;
  CSortHeaderCtrl m_header;
  int m_sortColumn = 2;
  BOOL m_ascending = TRUE;
  int m_sortEnabled = 1;
};
