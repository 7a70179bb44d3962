// The push button, check box and radio button window: a click (left button pressed and
// released inside, Space, BM_CLICK) sends WM_COMMAND BN_CLICKED to the parent; an owner-drawn
// button (BS_OWNERDRAW) paints through DrawItem, the others paint a plain face.
#pragma once

#include "port/ui/wnd.h"

class CButton : public CWnd {
 public:
  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (BM_GETCHECK / BM_SETCHECK).
  int GetCheck();
  void SetCheck(int check);
  // BS_* type bits (BM_SETSTYLE).
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  // Whether the left button is down on the button.
  BOOL IsPushed() const { return m_pushed; }

  // Owner drawing: the paint context and state (ODS_SELECTED while pushed, ODS_DISABLED,
  // ODS_FOCUS).
  virtual void DrawItem(DRAWITEMSTRUCT* item) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void paintPlain(CDC* dc);
  bool m_pushed = false;
  int m_check = BST_UNCHECKED;
};
