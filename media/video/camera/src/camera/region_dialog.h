// The region dialog: the teacher chooses between the fixed-size region in the middle of the
// screen and a window of the desktop, picked with the finder: a click on the finder starts
// picking, the window under the pointer is framed while the pointer moves, and the next left
// button release ends it. Confirming sets the virtual camera to the picked window at 504x376
// and stores mode 3 as the main window's video size.
#pragma once

#include <memory>

#include <QtGui/qwindowdefs.h>

#include "camera/picked_window_frame.h"
#include "lookkit/button_ex.h"
#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace fauxcam {

class VirtualCamera;

class ZV_TEST_API CDlgVirualVideoSetting final : public CDialog {
 public:
  static constexpr UINT kTemplateId = 9502;
  static constexpr UINT kKindList = 9503;
  static constexpr UINT kSizeList = 9504;
  static constexpr UINT kFinder = 9506;
  static constexpr UINT kOk = 9507;
  static constexpr UINT kCancel = 9508;
  // The main window's video size once a window was picked.
  static constexpr DWORD kPickedWindowMode = 3;

  // OK sets `camera` to the picked window.
  CDlgVirualVideoSetting(ServiceSource services, std::shared_ptr<VirtualCamera> camera, CWnd* parent = nullptr);
  ~CDlgVirualVideoSetting() override;

  // The window the camera is set to by OK: the last one picked in any run; 0 before.
  [[nodiscard]] static WId PickedWindow();
  [[nodiscard]] bool IsPicking() const { return m_picking; }
  [[nodiscard]] const PickedWindowFrame& Frame() const { return m_frame; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowKindControls();
  void StartPicking();
  void PickUnderPointer();
  void StopPicking();
  // True for this dialog's own window (or a window inside it).
  bool IsOwnWindow(WId window) const;
  void Confirm();

  ServiceSource m_services;
  std::shared_ptr<VirtualCamera> m_camera;
  CComboBox m_kinds;
  CComboBox m_sizes;
  CButton m_finder;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  bool m_picking = false;
  PickedWindowFrame m_frame;
};

}  // namespace fauxcam
