// The contact list's answers to the mouse, the keyboard and the scroll bar: selecting, hovering,
// dragging an item onto another row, folding rows and scrolling. The list's window hands these
// messages over; the state they change is the list's, which its panels read.
#pragma once

#include "port/types.h"

class CContactListCtrl;

namespace homedeck::list {

class ContactListInput {
 public:
  // The list owns its input and outlives it.
  explicit ContactListInput(CContactListCtrl& list) : m_list(list) {}

  void OnLButtonDown(POINT point);
  void OnLButtonDblClk(POINT point);
  void OnLButtonUp(POINT point);
  void OnRButtonUp(POINT point);
  void OnMouseMove(WPARAM keys, POINT point);
  void OnMouseHover(POINT point);
  void OnMouseLeave();
  // Enter, Up and Down; true when the key was taken.
  bool OnKey(UINT key);
  void OnVScroll(UINT code, int position);
  void OnWheel(int delta);

 private:
  void DragMove(POINT point);
  void ScrollBy(int delta);
  void InvalidateHovered();

  CContactListCtrl& m_list;
};

}  // namespace homedeck::list
