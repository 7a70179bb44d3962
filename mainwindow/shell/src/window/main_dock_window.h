// What the edge docking reads of and does to the main window: the window's own rectangle,
// the work area of its screen, the mouse, focus and capture, and the top-most setting.
#pragma once

#include "docking/edge_dock.h"

class CWnd;

namespace homedeck {

class MainServices;

class MainDockWindow final : public DockWindow {
 public:
  MainDockWindow(CWnd& window, MainServices& services) : m_window(window), m_services(services) {}

  CRect WindowRect() const override;
  // The available area of the window's screen; (0, 0, 1024, 768) when there is no screen.
  CRect WorkArea() const override;
  CPoint CursorPos() const override;
  int ScreenWidth() const override;
  bool IsShownNormally() const override;
  bool HasFocus() const override;
  bool HasMouseCapture() const override;
  void MoveTo(const CRect& rect) override;
  void SetEnabled(bool enabled) override;
  void SetTopMost(bool topMost) override;
  void Refresh() override;
  void StartDockTimer(UINT periodMs) override;
  bool ReadTopMostSetting() const override;

 private:
  CWnd& m_window;
  MainServices& m_services;
};

}  // namespace homedeck
