// The audio and video pages of the side bar: one button each that hands its command to the
// chat session of the window.
#pragma once

#include <memory>

#include "module/talkpane_service.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CButton;

namespace talkpane {
inline constexpr UINT kAudioDlgTemplate = 641;
inline constexpr UINT kVideoDlgTemplate = 624;
inline constexpr UINT kAudioButtonId = 620;
inline constexpr UINT kVideoButtonId = 619;
}  // namespace talkpane

// A child dialog of the side bar with one push button, painted in the panels' dark colour.
class ZV_TEST_API CMediaPanel : public CDialog {
 public:
  CMediaPanel(UINT templateId, UINT buttonId, ServiceSource services = talkpane::PlatformService);
  ~CMediaPanel() override;
  void SetSession(DWORD key, LONG type);
  // Creates the panel in the side bar.
  BOOL CreatePanel(CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Hands the button's command to the session of (key, type); nothing without one.
  virtual void OnButton() = 0;
  // The session's window event with "bDropDownMenu" false and, when `controlId` is not 0,
  // "dwControlID".
  void NotifySession(int event, DWORD controlId) const;

 private:
  UINT m_buttonId;
  std::unique_ptr<CButton> m_button;
  DWORD m_key = 0;
  LONG m_type = 0;
  ServiceSource m_services;  // where the chat sessions are found
};

class ZV_TEST_API CAudioDlg : public CMediaPanel {
 public:
  CAudioDlg();

 protected:
  void OnButton() override;
};

class ZV_TEST_API CVideoDlg : public CMediaPanel {
 public:
  CVideoDlg();

 protected:
  void OnButton() override;
};
