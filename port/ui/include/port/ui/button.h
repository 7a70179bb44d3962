// The push button, check box and radio button window: a click (left button pressed and
// released inside, Space, BM_CLICK) sends WM_COMMAND BN_CLICKED to the parent; an owner-drawn
// button (BS_OWNERDRAW) paints through DrawItem, the others draw themselves with a normal,
// hot (mouse over) and pushed look, over the background their parent gives
// (WM_CTLCOLORSTATIC for check boxes and radio buttons, WM_CTLCOLORBTN for push buttons).
#pragma once

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace port::ui {

enum class ButtonLook { Normal, Hot, Pushed, Disabled };

// The box of a check box (`check` BST_UNCHECKED, BST_CHECKED with a tick, BST_INDETERMINATE
// with a filled square) or the circle of a radio button (a dot when checked) in `box`, in
// the colours of the look. Lists with check boxes in their cells draw them the same.
ZV_API void DrawCheckMark(CDC* dc, const RECT& box, int check, bool radio, ButtonLook look);

}  // namespace port::ui

class ZV_API CButton : public CWnd {
 public:
  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (BM_GETCHECK / BM_SETCHECK).
  int GetCheck();
  void SetCheck(int check);
  // BS_* type bits (BM_SETSTYLE).
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  // Whether the left button (or Space) is down on the button.
  BOOL IsPushed() const { return m_pushed; }
  // Whether the mouse is over the button.
  BOOL IsHot() const { return m_hot; }
  // The size that shows the whole text in the button's font (BCM_GETIDEALSIZE): a check box or
  // radio button its mark and text, any other button its text.
  CSize GetIdealSize();

  // Owner drawing: the paint context and state (ODS_SELECTED while pushed, ODS_DISABLED,
  // ODS_FOCUS).
  virtual void DrawItem(DRAWITEMSTRUCT* item) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void PaintPlain(CDC* dc);
  // The font the text is drawn in: the button's, else its parent's.
  ZV_LOCAL CFont* TextFont();
  ZV_LOCAL void SetHot(bool hot);
  bool m_pushed = false;
  bool m_hot = false;
  int m_check = BST_UNCHECKED;
};
