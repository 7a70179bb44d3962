// The right panel's gift strip: one skinned gift button on a stretched background. The panel
// makes it hidden and gives it no behaviour beyond its looks.
#pragma once

#include "lookkit/button_ex.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

namespace lecture {
inline constexpr UINT kGiftStripTemplate = 652;
inline constexpr UINT kGiftStripButtonId = 677;
}  // namespace lecture

class ZV_TEST_API CChannelRightGiftDlg : public CDialog {
 public:
  CChannelRightGiftDlg();
  ~CChannelRightGiftDlg() override;

  // Creates the strip as a hidden child of the panel.
  BOOL CreateStrip(CWnd* panel);
  CButtonEx& GiftButton() { return m_button; }

  BOOL OnInitDialog() override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CButtonEx m_button;
  CBrush m_buttonBrush;
  CBitmap m_background;
};
