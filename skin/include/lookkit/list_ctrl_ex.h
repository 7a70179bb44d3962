// The report list that puts CListBase to work: its messages go to the CListBase handlers,
// its header is a CSortHeaderCtrl that shows the sort arrow, its vertical scroll bar is
// painted from the scroll-bar skin.
#pragma once

#include "lookkit/list_base.h"
#include "lookkit/sort_list.h"
#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ZV_API CListCtrlEx : public CListCtrl, public CListBase {
 public:
  CListCtrlEx();
  ~CListCtrlEx() override;

  CSortHeaderCtrl& Header() { return m_header; }
  void DrawExtendIcon(int, CDC*, int, int) override {}
  void DrawItem(DRAWITEMSTRUCT* draw) override { CListBase::DrawItem(draw); }

  // For derived classes: line up and down move by 50, page, top and bottom step once first.
  ZV_LOCAL void OnVScroll(UINT code, UINT position);
  // A forward turn acts as line up, a backward one as line down.
  ZV_LOCAL BOOL OnMouseWheel(short delta);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  QScrollBar* CreateVerticalScrollBar(QWidget* parent) override;

 private:
  CSortHeaderCtrl m_header;
};
