// The text tool's box: an edit control shown over the selection where the user clicked. It
// shows the picture under it, types in the panel's colour and font height and may be
// dragged inside the selection. When it loses the focus its text goes into the picture and
// the box empties and hides.
#pragma once

#include "port/ui/edit.h"
#include "port/visibility.h"

namespace camera {

class CCaptureDlg;

// `rect` moved inside `bounds`, left, top, right and bottom in this order; empty bounds set
// no limit. A rectangle larger than the bounds ends on their right and bottom edges.
ZV_TEST_API CRect KeptInside(CRect rect, const CRect& bounds);

class ZV_TEST_API CTextEntryEdit : public CEdit {
 public:
  explicit CTextEntryEdit(CCaptureDlg* owner) : m_owner(owner) {}

  BOOL CreateBox(CWnd* parent);
  // The selection the box may move in; it keeps 1 pixel inside it.
  void SetBounds(int left, int top, int right, int bottom);
  void ClearBounds() { m_bounds = CRect(); }
  const CRect& Bounds() const { return m_bounds; }
  // The next paint refreshes the whole box.
  void MarkForRepaint() { m_repaint = true; }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyFont();
  void Drag(CPoint screenPoint);
  void CommitAndHide();

  CCaptureDlg* m_owner;
  CRect m_bounds;
  CPoint m_lastCursor;
  bool m_repaint = false;
  bool m_committing = false;
};

}  // namespace camera
