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

  LRESULT answer(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void OnButtonDown(bool right, WPARAM keys, POINT point);
  void onButtonUp(bool right, POINT point);
  void onDoubleClick(POINT point);
  void onMouseMove(POINT point);
  void onVScroll(UINT code, int position);
  void onHScroll(UINT code, int position);
  void onKeyDown(WPARAM key);

  CListCtrl& m_list;
};
