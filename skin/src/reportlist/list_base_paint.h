// The report list's drawing: the custom drawing answers (the tinted sort column, the icon
// area drawn again after each sub-item), a whole owner-drawn row, and the column separators.
#pragma once

#include "lookkit/list_base.h"
#include "port/visibility.h"

class ZV_LOCAL CListBase::Painter {
 public:
  explicit Painter(CListBase& base) : m_base(base), m_list(base.m_list) {}

  LRESULT CustomDraw(NMHDR* header);
  void DrawItem(DRAWITEMSTRUCT* draw);
  void DrawSeparators(CDC* dc);

 private:
  LRESULT SubItemPostPaint(NMLVCUSTOMDRAW* draw);

  CListBase& m_base;
  CListCtrl* m_list;
};
