// The question the main window asks the first time its close button is pressed: hide to the
// tray or quit, and whether to remember the answer.
#pragma once

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "port/ui/button.h"
#include "port/visibility.h"

namespace homedeck::dialogs {

inline constexpr int kIdExitPicture = 6316;
inline constexpr int kIdHideRadio = 6320;
inline constexpr int kIdQuitRadio = 6321;
inline constexpr int kIdRememberBox = 6322;

// Answers of the dialog.
inline constexpr int kChoiceNone = 0;
inline constexpr int kChoiceHide = 1;
inline constexpr int kChoiceQuit = 2;

}  // namespace homedeck::dialogs

class ZV_TEST_API CCloseMsgDlg : public CCommonDlg {
 public:
  CCloseMsgDlg();
  ~CCloseMsgDlg() override;

  // Set by OK: 1 hide, 2 quit (0 when neither was selected); 1 when the box was ticked.
  int m_nChoice = homedeck::dialogs::kChoiceNone;
  int m_nRemember = 0;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { OnCancel(); }

 private:
  void Layout();

  CButtonEx m_ok;
  CButtonEx m_cancel;
  CButtonEx m_picture;
  CButton m_hide;
  CButton m_quit;
  CButton m_remember;
};
