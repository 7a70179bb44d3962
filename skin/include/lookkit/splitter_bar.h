// A thin bar between two sibling panes: dragged with the left button, it moves itself within
// limits on release and resizes the panes to meet it, or leaves the move to its parent
// (message 33069). A horizontal bar moves up and down, a vertical one sideways.
#pragma once

#include <QPointer>
#include <QWidget>

#include "port/ui/wnd.h"
#include "port/visibility.h"

// wParam the bar, lParam a POINT* (screen) where the drag ended; sent when the bar does not
// move itself.
inline constexpr UINT WM_SPLITTER_MOVED = 33069;
// Sent after the panes were moved when the parent is not repainted.
inline constexpr UINT WM_SPLITTER_PANES_MOVED = 33070;

class ZV_API CSplitterBar : public CWnd {
 public:
  explicit CSplitterBar(int moveOnRelease = 1);
  ~CSplitterBar() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, int horizontal);
  // Places the bar between the panes (centred on the first pane's bottom edge, or on its
  // right side) and limits it to the span of the two panes.
  void SetPanes(HWND first, HWND second);
  // The first pane ends at the bar, the second starts after it.
  ZV_LOCAL void MovePanes();
  void SetSplitterColor(COLORREF colour);
  ZV_LOCAL BOOL IsCursorOverSplitter(const CPoint& screen) const;
  // stage 0 first, 2 while moving, 1 final: draws the drag rectangle at `point` (bar client).
  ZV_LOCAL void DrawDraggingBar(CPoint point, int stage);

  // Thickness used by SetPanes; -1 means three frame widths.
  int m_nThickness = -1;
  // After moving the panes: true repaints the parent, false sends WM_SPLITTER_PANES_MOVED.
  bool m_bRepaintParent = true;

  int LowerLimit() const { return m_lower; }
  int UpperLimit() const { return m_upper; }
  bool IsDragging() const { return m_dragging; }
  // The drag rectangle drawn last, in screen coordinates.
  CRect LastDragRect() const { return m_lastDrag; }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL CRect PaneRect(HWND pane) const;
  ZV_LOCAL void OnButtonUp(POINT client);

  CRect m_dragStart;
  CRect m_lastDrag;
  bool m_dragging = false;
  HWND m_first = nullptr;
  HWND m_second = nullptr;
  int m_lower = 0;
  int m_upper = 0;
  bool m_horizontal = false;
  bool m_hasColour = false;
  COLORREF m_colour = 0;
  bool m_moveOnRelease;
  ZV_LOCAL void RemoveDragShape();
  QPointer<QWidget> m_dragShape;  // a child of the parent, which may delete it first
};
