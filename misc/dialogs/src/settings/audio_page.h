// The audio page: the sound devices, the microphone and speaker levels, and two options of
// the audio device manager. Options and slider moves take effect at once; while the page is
// shown the device manager's level test drives both sliders' level overlays.
#pragma once

#include <array>

#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/ui/static.h"
#include "settings/config_page.h"
#include "widgetry/volume_slider.h"

namespace sundrix::dialogs {

inline constexpr UINT kAudioTemplate = 3838;
inline constexpr int kIdInputDevices = 3881;
inline constexpr int kIdOutputDevices = 3882;
inline constexpr int kIdMicrophoneSlider = 3886;
inline constexpr int kIdSpeakerSlider = 3833;
inline constexpr int kIdSilenceSuppress = 3708;
inline constexpr int kIdEchoCancel = 3894;
inline constexpr UINT WM_INPUT_LEVEL = 11029;

class ZV_TEST_API CAudioSetDlg : public CConfigPage {
 public:
  // Save modes: both levels, or only the microphone's.
  enum SaveMode { kApplyBoth = 0, kApplyMicrophone = 2 };

  explicit CAudioSetDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override { return Save(kApplyBoth); }
  bool Save(SaveMode mode);

  CVolumeSlider& Microphone() { return m_microphone; }
  CVolumeSlider& Speaker() { return m_speaker; }

 private:
  void OnSliderMoved(int id, int value);
  void OnInputLevel(WPARAM level);
  void PlaceSliders();
  void StopLevelTest();

  DWORD m_microphoneLevel = 30;
  DWORD m_speakerLevel = 100;
  CComboBox m_inputs;
  CComboBox m_outputs;
  CVolumeSlider m_microphone;
  CVolumeSlider m_speaker;
  std::array<CButton, 2> m_options;
  std::array<CStatic, 4> m_labels;  // before the two device lists and the two sliders
};

}  // namespace sundrix::dialogs
