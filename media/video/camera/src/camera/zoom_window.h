// The zoom window: a free top-level window that shows the lecture pictures larger while it is
// open. It cannot be made smaller than 260x240; closing it goes through the manager's CloseZoom.
#pragma once

#include <vector>

#include "port/ui/dialog.h"
#include "port/visibility.h"

struct IFauxcamMgr;

namespace fauxcam {

class ZV_TEST_API CDlgVirtualZoom final : public CDialog {
 public:
  static constexpr UINT kTemplateId = 9508;
  static constexpr CSize kMinimumSize{260, 240};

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

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Show(std::vector<BYTE> picture);

  IFauxcamMgr* m_manager;
  int m_mode = 1;
  std::vector<BYTE> m_picture;
};

}  // namespace fauxcam
