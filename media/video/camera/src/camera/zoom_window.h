// The zoom window: a free top-level window that shows the lecture pictures larger while it is
// open, with buttons to minimise it, close it, give it back its mode's size and keep it on top.
// It cannot be made smaller than 260x240; closing it goes through the manager's CloseZoom.
#pragma once

#include <array>
#include <vector>

#include "lookkit/button_ex.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"

struct IFauxcamMgr;

namespace fauxcam {

class ZV_TEST_API CDlgVirtualZoom final : public CDialog {
 public:
  static constexpr UINT kTemplateId = 9508;
  static constexpr CSize kMinimumSize{260, 240};
  static constexpr UINT kMinimiseButton = 9511;
  static constexpr UINT kCloseButton = 9512;
  static constexpr UINT kRestoreButton = 9513;
  static constexpr UINT kTopmostButton = 9514;

  // `manager` owns the window and outlives it.
  explicit CDlgVirtualZoom(IFauxcamMgr* manager);
  ~CDlgVirtualZoom() override;

  // The window's size for a mode: 400x286 or 510x414.
  static CSize SizeOf(int mode);
  // Resizes to the mode's size, top-left kept, and forgets the picture shown.
  void SetMode(int mode);
  [[nodiscard]] int Mode() const { return m_mode; }
  // A received image; shown and recorded when it reads as a picture of the mode's size.
  void ReceiveImage(const BYTE* data, DWORD length);
  // A captured frame of the mode's size, shown and recorded.
  void ShowLocalFrame(const BYTE* data, DWORD length);
  // Where pictures are drawn: the client area less 35 pixels at the top and 3 at the sides.
  [[nodiscard]] QRect PictureRect() const;
  [[nodiscard]] bool IsTopmost() const { return m_topmost; }
  [[nodiscard]] CButtonEx& Button(UINT id) { return m_buttons[id - kMinimiseButton]; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Show(std::vector<BYTE> picture);
  void LayOutButtons();
  void ToggleTopmost();
  void CloseLater();
  // The topmost button's pictures and tip: what a click will do.
  void ShowTopmostButton();

  IFauxcamMgr* m_manager;
  int m_mode = 1;
  std::vector<BYTE> m_picture;
  bool m_topmost = false;
  std::array<CButtonEx, 4> m_buttons;
};

}  // namespace fauxcam
