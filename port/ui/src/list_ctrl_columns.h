// The report list's answers to its column messages: adding, removing, reading and changing
// columns, their widths (fitted to the texts on request) and their display order. The columns'
// headings and widths live in the list's header control; format, image and sub-item here.
#pragma once

#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CListCtrl::Columns {
 public:
  explicit Columns(CListCtrl& list) : m_list(list) {}

  LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT InsertColumn(int at, const LVCOLUMNW* description);
  LRESULT DeleteColumn(int column);
  LRESULT ReadColumn(int column, LVCOLUMNW* description);
  LRESULT WriteColumn(int column, const LVCOLUMNW* description);
  LRESULT WriteColumnWidth(int column, int width);
  LRESULT ReadColumnOrder(int capacity, int* out);
  LRESULT WriteColumnOrder(int count, int* in);
  int AutoWidth(int column, bool withHeader);

  CListCtrl& m_list;
};
