// The capture window's mouse, keyboard and menu handling, and the placement of the toolbar,
// its options panel and the size label beside the selection.
#include <QPainter>

#include "capture/capture_dlg.h"
#include "capture/capture_info_dlg.h"
#include "capture/capture_toolbar.h"
#include "capture/rect_util.h"
#include "capture/sel_size_label.h"
#include "capture/text_entry_edit.h"
#include "port/ui/button.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace camera {
namespace {

struct MenuEntry {
  UINT id;
  const char16_t* key;
  bool separatorAfter;
};
constexpr MenuEntry kMenu[] = {{kMenuRectangle, u"PopMenuRectangle", false},
                               {kMenuEllipse, u"PopMenuCircle", false},
                               {kMenuText, u"PopMenuText", false},
                               {kMenuArrow, u"PopMenuArrow", false},
                               {kMenuUndo, u"PopMenuUndo", true},
                               {kMenuReset, u"PopMenuReset", false},
                               {kMenuCopy, u"PopMenuCopy", false},
                               {kMenuSave, u"PopMenuSave", true},
                               {kMenuToolBar, nullptr, false},
                               {kMenuExit, u"PopMenuExit", false}};

}  // namespace

void CCaptureDlg::FocusAwayFromTextBox(CPoint point) {
  if (!m_textBox || !m_textBox->IsWindowVisible()) return;
  CRect box;
  m_textBox->GetWindowRect(&box);
  ScreenToClient(&box);
  if (!box.PtInRect(point) && m_focusTarget && m_focusTarget->m_hWnd) m_focusTarget->SetFocus();
}

void CCaptureDlg::OnLButtonDown(CPoint point) {
  m_toolTip.Activate(FALSE);
  if (m_drawTool != kNoTool) m_shapeStart = point;
  if (m_drawTool == kTextTool) m_textClick = point;
  if (m_menuShown) m_menuShown = false;
  FocusAwayFromTextBox(point);
  if (!m_tracker.drawn()) {
    m_info->SetStage(CCaptureInfoDlg::kSelecting);
    m_tracker.Reset();
    if (m_textBox) m_textBox->ClearBounds();
    m_tracker.BeginResize(point.x, point.y);
    SetCapture();
    UpdateSizeLabel();
    PlaceSizeLabel(m_tracker.anchor().x, m_tracker.anchor().y);
    m_sizeLabel->ShowWindow(SW_SHOWNOACTIVATE);
    return;
  }
  if (m_annotated) return;
  const int hit = m_tracker.HitTest(point.x, point.y);
  if (hit == kHitInside) {
    if (m_drawTool == kNoTool) {
      m_tracker.BeginMove(point.x, point.y);
      SetCapture();
    }
  } else if (hit == kHitHandle || hit == kHitEdge) {
    m_tracker.BeginResize(point.x, point.y);
    SetCapture();
    UpdateSizeLabel();
    PlaceSizeLabel(m_tracker.anchor().x, m_tracker.anchor().y);
    m_sizeLabel->ShowWindow(SW_SHOWNOACTIVATE);
  }
}

void CCaptureDlg::OnMouseMove(CPoint point, bool leftDown) {
  if (point.x != m_lastPointer.x || point.y != m_lastPointer.y) m_lastPointer = point;
  if (m_surface.valid(point.x, point.y)) m_info->SetColour(fromQColor(QColor(m_surface.pixel(point.x, point.y))));
  if (m_tracker.resizing() && !m_annotated) {
    m_rubberBand = Normalized(CRect(m_tracker.anchor().x, m_tracker.anchor().y, point.x, point.y));
    if (m_toolbar->m_hWnd && m_toolbar->IsWindowVisible()) HideToolBar();
    m_tracker.setIncludeRect(true);
    m_tracker.ResizeTo(point.x, point.y);
    m_tracker.setIncludeRect(false);
    UpdateSizeLabel();
    // A drag from a screen corner keeps the label in that corner.
    const CPoint anchor = m_tracker.anchor();
    const LONG w = m_picture.width() - 1, h = m_picture.height() - 1;
    if ((anchor.x == 0 || anchor.x == w) && (anchor.y == 0 || anchor.y == h))
      PlaceSizeLabel(anchor.x, anchor.y);
    else
      PlaceSizeLabel(m_tracker.rect().left, m_tracker.rect().top);
  } else if (m_tracker.moving() && !m_annotated) {
    m_tracker.MoveTo(point.x, point.y);
    m_sizeLabel->ShowWindow(SW_HIDE);
    if (m_toolbar->m_hWnd && m_toolbar->IsWindowVisible()) PlaceToolBar(true);
  }
  if (m_info->m_hWnd) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_info->JumpCorner(screen);
  }
  if (leftDown && m_tracker.drawn() && m_tracker.HitTest(point.x, point.y) == kHitInside) {
    m_shapeCurrent = point;
    DrawShapeOnPicture();
    DrawShapeOnScreen();
    if (m_drawTool == kTextTool) m_textClickToggle = false;
  }
}

void CCaptureDlg::OnLButtonUp(CPoint point) {
  if (m_tracker.resizing() && !m_annotated) {
    m_info->SetStage(CCaptureInfoDlg::kSelected);
    m_tracker.ResizeTo(point.x, point.y);
    m_tracker.EndResize(TRUE);
    m_sizeLabel->ShowWindow(SW_HIDE);
    PlaceToolBar(true);
  } else if (m_tracker.moving() && !m_annotated) {
    m_tracker.EndMove(TRUE);
    m_sizeLabel->ShowWindow(SW_HIDE);
  }
  if (m_tracker.drawn()) {
    if (m_drawTool == kTextTool) {
      if (m_textClickToggle) {
        OpenTextBoxAtClick();
        m_textClickToggle = false;
      } else {
        m_textClickToggle = true;
      }
    } else if (!m_textClickToggle) {
      m_textClickToggle = true;
    }
    m_savedSelection = m_tracker.rect();
    if (m_drawTool == kTextTool) OpenTextBoxOverFrame();
  }
  m_screenShapeDrawing = false;
  m_pictureShapeDrawing = false;
}

void CCaptureDlg::OnRButtonUp(CPoint point) {
  m_toolTip.Activate(TRUE);
  FocusAwayFromTextBox(point);
  if (m_tracker.drawn() && m_tracker.rect().PtInRect(point)) {
    m_menuShown = true;
    ShowMenu();
    return;
  }
  if (m_tracker.drawn()) {
    m_menuShown = false;
    Reset();
  } else {
    m_toolTip.Activate(TRUE);
    if (m_toolTipCount > 0) m_toolTip.DelTool(this, UINT_PTR(--m_toolTipCount));
    ClearUndo();
    EndCapture(IDCANCEL);
  }
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
}

void CCaptureDlg::ShowMenu() {
  m_menu.DestroyMenu();
  if (!m_menu.CreatePopupMenu()) return;
  for (const MenuEntry& entry : kMenu) {
    const QString text = entry.key ? DOR::LoadStringW(QString::fromUtf16(entry.key))
                                   : DOR::LoadStringW(m_toolBarEnabled ? u"PopMenuHideTB"_s : u"PopMenuShowTB"_s);
    m_menu.AppendMenu(MF_STRING, entry.id, text);
    if (entry.separatorAfter) m_menu.AppendMenu(MF_SEPARATOR);
  }
  const bool drawing = m_drawingEnabled;
  m_drawingEnabled = false;
  POINT cursor{};
  GetCursorPos(&cursor);
  (void)m_menu.TrackPopupMenu(0, cursor.x, cursor.y, this);
  m_drawingEnabled = drawing;
  m_menu.DestroyMenu();
}

void CCaptureDlg::ToolCommand(UINT command) {
  m_toolbar->setCurrentTool(-1);
  m_toolbar->OnToolCommand(command);
  const bool tool = command >= kToolRectangle && command <= kToolArrow;
  if (tool && !m_toolBarEnabled) PlaceOptionsPanel();
}

void CCaptureDlg::OnMenuCommand(UINT id) {
  if (id != kMenuToolBar) m_menuShown = false;
  switch (id) {
    case kMenuRectangle:
      ToolCommand(kToolRectangle);
      break;
    case kMenuEllipse:
      ToolCommand(kToolEllipse);
      break;
    case kMenuText:
      m_overlayRefresh = true;
      ToolCommand(kToolText);
      break;
    case kMenuArrow:
      ToolCommand(kToolArrow);
      break;
    case kMenuUndo:
      ToolCommand(kToolUndo);
      break;
    case kMenuReset:
      Reset();
      break;
    case kMenuCopy:
      Finish();
      break;
    case kMenuSave:
      ToolCommand(kToolSave);
      break;
    case kMenuToolBar:
      if (m_toolBarEnabled) {
        HideToolBar();
        m_toolBarEnabled = false;
      } else {
        m_toolBarEnabled = true;
        PlaceToolBar(true);
      }
      break;
    case kMenuExit:
      Exit();
      break;
    default:
      break;
  }
}

BOOL CCaptureDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= kMenuRectangle && id <= kMenuExit) {
    OnMenuCommand(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CCaptureDlg::DropSelection() {
  HideToolBar();
  m_tracker.Reset();
  if (m_textBox) m_textBox->ClearBounds();
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
  m_sizeLabel->ShowWindow(SW_HIDE);
  ClearUndo();
}

// Keys while a selection exists; false leaves the key to the dialog.
bool CCaptureDlg::OnKeyDown(UINT key) {
  if (!m_tracker.drawn()) return false;
  switch (key) {
    case VK_RETURN:
      if (m_textEditing) return false;
      OnOK();
      return true;
    case VK_ESCAPE:
      OnCancel();
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (m_annotated || m_textEditing) return false;
      Nudge(key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0);
      return true;
    case VK_DELETE:
      if (m_textEditing) return false;
      DropSelection();
      return true;
    default:
      return false;
  }
}

BOOL CCaptureDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && OnKeyDown(UINT(msg->wParam))) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

void CCaptureDlg::Nudge(int dx, int dy) {
  m_tracker.MoveBy(dx, dy);
  UpdateSizeLabel();
  PlaceSizeLabel(m_tracker.rect().left + dx, m_tracker.rect().top + dy);
  if (m_toolbar->m_hWnd && m_toolbar->IsWindowVisible())
    PlaceToolBar(false);
  else if (m_toolbar->panelShown())
    PlaceOptionsPanel();
}

void CCaptureDlg::PlaceToolBar(bool resetTool) {
  if (!m_toolBarEnabled || !m_toolbar->m_hWnd) return;
  const CPoint bottomRight = m_tracker.HandlePoint(4);
  const CPoint topRight = m_tracker.HandlePoint(2);
  const int screenWidth = m_picture.width(), screenHeight = m_picture.height();
  const bool panel = m_toolbar->panelShown();
  const bool fitsBelow = bottomRight.y + (panel ? 71 : 37) <= screenHeight - 1;
  int x = 0, y = 0;
  if (fitsBelow) {
    x = bottomRight.x - 181;
    y = bottomRight.y + 5;
    m_toolbar->setPlacedAbove(false);
  } else {
    x = topRight.x - 181;
    y = topRight.y - (panel ? 67 : 33);
    m_toolbar->setPlacedAbove(!panel);
  }
  if (x <= 0) x = 5;
  const bool textPanel = panel && m_toolbar->panel().textMode();
  if (x >= screenWidth - (textPanel ? 246 : 183)) x = screenWidth - 188;
  m_toolbar->SetWindowPos(static_cast<const CWnd*>(nullptr), x, y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (resetTool) {
    m_toolbar->setCurrentTool(-1);
    setDrawingTool(kNoTool, false);
  }
  if (panel) m_toolbar->ShowOptionsPanel(resetTool);
  m_toolbar->Invalidate(FALSE);
}

void CCaptureDlg::PlaceOptionsPanel() {
  const CPoint bottomRight = m_tracker.HandlePoint(4);
  const CPoint topRight = m_tracker.HandlePoint(2);
  const int screenWidth = m_picture.width();
  CPoint at = bottomRight.y + 37 > m_picture.height() - 1 ? CPoint(topRight.x - 162, topRight.y - 37)
                                                          : CPoint(bottomRight.x - 162, bottomRight.y + 5);
  m_toolbar->setPlacedAbove(false);
  if (at.x <= 0) at.x = 5;
  if (m_toolbar->panel().textMode()) {
    if (at.x >= screenWidth - 246) at.x = screenWidth - 251;
  } else if (at.x >= screenWidth - 164) {
    at.x = screenWidth - 169;
  }
  m_toolbar->ShowOptionsPanelAt(at.x, at.y);
  if (m_toolbar->m_hWnd) m_toolbar->Invalidate(FALSE);
}

void CCaptureDlg::UpdateSizeLabel() { m_sizeLabel->SetSizeText(m_tracker.GetSizeText()); }

void CCaptureDlg::PlaceSizeLabel(int x, int y) {
  if (!m_sizeLabel->m_hWnd) return;
  CRect label;
  m_sizeLabel->GetWindowRect(&label);
  const int w = label.Width(), h = label.Height();
  const int left = x + 3 + w >= m_picture.width() ? x - w - 3 : x + 3;
  const int top = y - h - 3 <= 0 ? y + 3 : y - h - 3;
  m_sizeLabel->MoveWindow(left, top, w, h, TRUE);
}

}  // namespace camera
