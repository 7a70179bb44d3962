// The skinned column header above the question list: seven fixed columns over a skin
// background, the column under the mouse and the one pressed last marked, a sort arrow beside
// the sorted column's title; a click asks the list to sort by the column, the direction
// flipping on each click.
#pragma once

#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CQuestionList;

class ZV_TEST_API CListHeader : public CWnd {
 public:
  struct Column {
    int sortDirection = 0;
    QString title;
    QString description;
    QString spare;
    WORD index = 0;
    WORD width = 0;
    DWORD format = 0x8024;
    QString label;
    CRect rect;
  };

  CListHeader();
  ~CListHeader() override;

  void SetQuestionList(CQuestionList* list) { m_list = list; }
  void ShowFirstColumn(bool show);
  // Clears the sorted column (no arrow).
  void ClearSortColumn() { m_sorted = -1; }

  // The column under the point; -1 when none.
  int HitTest(POINT point);
  bool FullyVisible(int column);
  // The columns placed in the header's present size.
  const std::vector<Column>& Columns();
  int PressedColumn() const { return m_pressed; }
  int HoverColumn() const { return m_hover; }
  int MarkedColumn() const { return m_marked; }
  int SortedColumn() const { return m_sorted; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LayOut();
  void Paint(CDC* dc);

  std::vector<Column> m_columns;
  CQuestionList* m_list = nullptr;
  int m_pressed = -1;
  int m_hover = -1;
  int m_marked = -1;
  int m_sorted = -1;
  CFont m_font;
  bool m_showFirst = true;
  bool m_tracking = false;
};
