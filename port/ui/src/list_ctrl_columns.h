// The report list's answers to its column messages: adding, removing, reading and changing
// columns, their widths (fitted to the texts on request) and their display order. The columns'
// headings and widths live in the list's header control; format, image and sub-item here.
#pragma once

#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CListCtrl::Columns {
 public:
  explicit Columns(CListCtrl& list) : m_list(list) {}

  LRESULT answer(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT insertColumn(int at, const LVCOLUMNW* description);
  LRESULT deleteColumn(int column);
  LRESULT readColumn(int column, LVCOLUMNW* description);
  LRESULT writeColumn(int column, const LVCOLUMNW* description);
  LRESULT writeColumnWidth(int column, int width);
  LRESULT readColumnOrder(int capacity, int* out);
  LRESULT writeColumnOrder(int count, int* in);
  int autoWidth(int column, bool withHeader);

  CListCtrl& m_list;
};
