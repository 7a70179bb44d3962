// The report list's answers to the mouse, the keyboard, focus and the scroll messages:
// selecting, checking, hot tracking, starting a label edit and scrolling the rows.
#pragma once

#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CListCtrl::Input {
 public:
  // answer's result for a message that is not input.
  static constexpr LRESULT kNotInput = LRESULT(0x7EADBEEF);

  explicit Input(CListCtrl& list) : m_list(list) {}

  LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void OnButtonDown(bool right, WPARAM keys, POINT point);
  void OnButtonUp(bool right, POINT point);
  void OnDoubleClick(POINT point);
  void OnMouseMove(POINT point);
  void OnVScroll(UINT code, int position);
  void OnHScroll(UINT code, int position);
  void OnKeyDown(WPARAM key);
  // The click notice for the item and sub-item at `point`; `hit` gets the hit test's answer.
  NMLISTVIEW ClickAt(POINT point, LVHITTESTINFO& hit);

  CListCtrl& m_list;
};
