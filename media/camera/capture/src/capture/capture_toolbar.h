// The floating toolbar of a capture: four drawing tools (rectangle, ellipse, text, arrow) and
// four actions (undo, save, exit, finish). A tool opens the drawing-options panel beside the
// toolbar. Its command handler also serves the capture window's right-click menu.
#pragma once

#include <memory>

#include "capture/draw_options_dlg.h"
#include "port/ui/dialog.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

namespace camera {

class CCaptureDlg;

// The row of buttons: draws them in code and sends WM_COMMAND of a clicked one to its parent.
// The four tools form one radio group that a click checks and nothing unchecks.
class ZV_TEST_API CCaptureToolBar : public CWnd {
 public:
  static constexpr int kButtonCount = 10;

  BOOL CreateBar(CWnd* parent, const CRect& rect);
  // The button's rectangle in the bar's client area.
  CRect ButtonRect(int position) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);
  int ButtonAt(CPoint point) const;

  CToolTipCtrl m_tips;
  int m_checked = -1;
  int m_pressed = -1;
};

class ZV_TEST_API CCaptureToolBarDlg : public CDialog {
 public:
  static constexpr int kWidth = 182;
  static constexpr int kHeight = 28;

  CCaptureToolBarDlg();
  ~CCaptureToolBarDlg() override;

  // Creates the hidden toolbar window owned by `parent`, and the panel's window.
  BOOL CreateToolBar(CWnd* parent);
  void SetOwner(CCaptureDlg* owner);

  // The handler of the toolbar's and the menu's commands 34001 to 34010.
  void OnToolCommand(UINT command);
  // Shows the panel beside the toolbar; with `resetColour` the colour becomes red.
  void ShowOptionsPanel(bool resetColour);
  // Shows the panel alone at the screen point.
  void ShowOptionsPanelAt(int x, int y);
  void HideOptionsPanel();
  COLORREF GetCurrentColour() const { return m_panel->GetCurrentColour(); }
  // Asks for a file and saves the selection there (always TRUE).
  BOOL RunSaveDialog();

  int CurrentTool() const { return m_currentTool; }
  void SetCurrentTool(int tool) { m_currentTool = tool; }
  bool PlacedAbove() const { return m_placedAbove; }
  void SetPlacedAbove(bool above) { m_placedAbove = above; }
  bool PanelShown() const { return m_panelShown; }
  CDrawOptionsDlg& Panel() { return *m_panel; }
  CCaptureToolBar& Bar() { return m_bar; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OpenTool(int tool);
  void CloseTool();

  CCaptureToolBar m_bar;
  std::unique_ptr<CDrawOptionsDlg> m_panel;
  CCaptureDlg* m_owner = nullptr;
  int m_currentTool = -1;
  bool m_placedAbove = false;
  bool m_panelShown = false;
};

}  // namespace camera
