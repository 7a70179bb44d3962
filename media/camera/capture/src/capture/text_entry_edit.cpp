/*
 * Runs the text tool's edit box from creation to commit. Showing it, or a marked repaint, fetches
 * font height and colour from the owner's toolbar. A press followed by mouse moves drags it within
 * m_bounds and reports the new rectangle to the owner; with empty bounds no drag takes place.
 * Losing the focus leads to CommitAndHide, which calls the owner while the text is still in the
 * box and empties it last.
 */
#include "capture/text_entry_edit.h"

#include <QLineEdit>
#include <QPalette>

#include "capture/capture_dlg.h"
#include "capture/capture_ids.h"
#include "capture/capture_toolbar.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;

namespace camera {

CRect KeptInside(CRect rect, const CRect& bounds) {
  if (bounds.IsRectEmpty()) return rect;
  if (rect.left < bounds.left) rect.OffsetRect(bounds.left - rect.left, 0);
  if (rect.top < bounds.top) rect.OffsetRect(0, bounds.top - rect.top);
  // Right and bottom come last and so win: (0, 0, 50, 20) in bounds (10, 10, 40, 40) first moves
  // to (10, 10, 60, 30), then to (-10, 10, 40, 30).
  if (rect.right > bounds.right) rect.OffsetRect(bounds.right - rect.right, 0);
  if (rect.bottom > bounds.bottom) rect.OffsetRect(0, bounds.bottom - rect.bottom);
  return rect;
}

BOOL CTextEntryEdit::CreateBox(CWnd* parent) {
  if (!Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), parent, kTextBoxId)) return FALSE;
  if (QLineEdit* line = GetLineEdit()) {
    // The picture under the box shows through; the frame is the owner's dash-dot outline.
    line->setFrame(false);
    line->setAutoFillBackground(false);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    line->setPalette(palette);
  }
  return TRUE;
}

// Drag compares the bounds with screen positions, so they are screen coordinates.
void CTextEntryEdit::SetBounds(int left, int top, int right, int bottom) {
  m_bounds = CRect(left, top, right, bottom);
  m_bounds.DeflateRect(1, 1);
}

void CTextEntryEdit::ApplyFont() {
  CCaptureToolBarDlg* toolbar = m_owner ? &m_owner->Toolbar() : nullptr;
  CFont font;
  font.CreateFont(toolbar ? toolbar->Panel().GetFontHeight() : 12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  if (QLineEdit* line = GetLineEdit()) {
    line->setFont(font.GetQFont());
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, ToQColor(toolbar ? toolbar->GetCurrentColour() : RGB(0, 0, 0)));
    line->setPalette(palette);
  }
}

// Typing anywhere but at the end of the text redraws the whole box, so the text behind the
// caret moves over the picture cleanly.
BOOL CTextEntryEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    bool refresh = msg->wParam == VK_BACK || msg->wParam == VK_RETURN || msg->wParam == VK_UP || msg->wParam == VK_DOWN;
    if (!refresh) {
      int start = 0, end = 0;
      GetSel(start, end);
      // With the caret at 2 in a text of 4 the box refreshes, at 4 it does not.
      refresh = start == end && start < GetWindowText().size();
    }
    if (refresh) {
      m_repaint = true;
      Invalidate(TRUE);
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

void CTextEntryEdit::Drag(CPoint screenPoint) {
  // A pointer outside the bounds leaves m_lastCursor alone, so on its return the box makes up the
  // whole distance.
  if (!m_bounds.PtInRect(screenPoint)) return;
  const LONG dx = screenPoint.x - m_lastCursor.x, dy = screenPoint.y - m_lastCursor.y;
  CRect rect;
  GetWindowRect(&rect);
  rect.OffsetRect(dx, dy);
  rect = KeptInside(rect, m_bounds);
  MoveWindow(rect, TRUE);
  if (m_owner) {
    m_owner->SetTextRect(rect);
    m_owner->RefreshOverlay();
  }
  m_lastCursor = screenPoint;
}

void CTextEntryEdit::CommitAndHide() {
  // Hiding the box can take its focus and bring WM_KILLFOCUS again; the flag ends that inner call.
  if (m_committing) return;
  m_committing = true;
  ShowWindow(SW_HIDE);
  if (m_owner) {
    m_owner->SetTextEditing(false);
    m_owner->CommitText();
    m_owner->ShowText();
    m_owner->ClearTextFrame();
  }
  SetWindowText(QString());
  m_committing = false;
}

LRESULT CTextEntryEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] { ApplyFont(); });
    case WM_PAINT:
      if (m_repaint) {
        m_repaint = false;
        ApplyFont();
      }
      break;
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON) {
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Screen coordinates, since client ones shift as the box moves under the pointer.
        ClientToScreen(&point);
        Drag(point);
      }
      break;
    case WM_LBUTTONDOWN: {
      CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(&point);
      m_lastCursor = point;
      break;
    }
    case WM_LBUTTONUP:
      m_lastCursor = CPoint();
      break;
    case WM_RBUTTONUP:
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_IBEAM));
      return TRUE;
    case WM_KILLFOCUS:
      // The base call is an argument and so is finished before the commit starts.
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] { CommitAndHide(); });
    default:
      break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

}  // namespace camera
