/*
 * Shows the sound settings and passes changes on while the page is open. OnInitDialog creates the
 * controls and fills them from the device manager and the stored settings; from then on check
 * boxes go through OnCommand and slider moves through OnSliderMoved. Showing the page starts the
 * device test and hiding or closing it stops the test, while level messages redraw the overlays.
 * m_microphoneLevel and m_speakerLevel hold the values that Save hands to the device manager.
 * Services are looked up at each use and may be absent.
 */
#include "settings/audio_page.h"

#include <algorithm>

#include "interfaces/audio_device.h"
#include "interfaces/homedeck_setting.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr int kMicrophoneMax = 30;
constexpr int kSpeakerMax = 100;
constexpr CSize kSliderSize{270, 16};

// The "strDesc" of every device the manager lists, after the system default.
void FillDevices(CComboBox& combo, const QString& systemDefault, IAudioDeviceMgr& devices, bool capture) {
  (void)combo.AddString(systemDefault);
  // The default entry is already in the box at this point, so whatever fails below, row 0 exists
  // for the caller to select.
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put())) return;
  if (FAILED(capture ? devices.GetSoundInPutDevices(list.get()) : devices.GetSoundOutPutDevices(list.get()))) return;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> device;
    // A device that cannot be read gets no row, so rows need not match the manager's indexes: if
    // the second of three fails, the third device is in row 2 and not row 3.
    if (SUCCEEDED(list->GetData(i, device.Put()))) (void)combo.AddString(BaseData::ReadStr(device.get(), u"strDesc"));
  }
}
}  // namespace

CAudioSetDlg::CAudioSetDlg(const SettingsEnvironment& environment) : CConfigPage(kAudioTemplate, environment) {}

BOOL CAudioSetDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_inputs.Create(child | CBS_DROPDOWNLIST, CRect(75, 10, 345, 120), this, kIdInputDevices);
  (void)m_outputs.Create(child | CBS_DROPDOWNLIST, CRect(75, 110, 345, 220), this, kIdOutputDevices);
  (void)m_microphone.Create(QString(), child, CRect(75, 45, 345, 61), this, kIdMicrophoneSlider);
  (void)m_speaker.Create(QString(), child, CRect(75, 81, 345, 97), this, kIdSpeakerSlider);
  const struct {
    QString text;
    int top;
  } labels[] = {{u"输入设备"_s, 13}, {u"麦克风"_s, 44}, {u"扬声器"_s, 80}, {u"输出设备"_s, 113}};
  // The count comes from m_labels, so labels must have an entry for each of its four elements. The
  // tab stop is removed because child carries it for the controls.
  for (size_t i = 0; i < m_labels.size(); ++i)
    (void)m_labels[i].Create(labels[i].text, child & ~WS_TABSTOP, CRect(8, labels[i].top, 72, labels[i].top + 20),
                             this);
  (void)m_options[0].Create(u"静音检测"_s, child | BS_AUTOCHECKBOX, CRect(20, 150, 200, 170), this, kIdSilenceSuppress);
  (void)m_options[1].Create(u"回声消除"_s, child | BS_AUTOCHECKBOX, CRect(20, 175, 200, 195), this, kIdEchoCancel);
  for (CVolumeSlider* slider : {&m_microphone, &m_speaker}) {
    (void)slider->SetChannelImages(lookkit::SkinPath(u"Chat\\Audio_Slider.bmp"_s),
                                   lookkit::SkinPath(u"Chat\\Audio_Slider_Active.bmp"_s), FALSE);
    (void)slider->SetLevelImage(lookkit::SkinPath(u"Chat\\Audio_Expend.bmp"_s));
    (void)slider->SetThumbImages(lookkit::SkinPath(u"Chat\\Audio_Thumb.bmp"_s), QString(), FALSE);
  }
  PlaceSliders();

  const auto devices = Service<IAudioDeviceMgr>();
  // Without the device manager the page still opens, with empty lists and no slider ranges set.
  if (!devices) return TRUE;
  FillDevices(m_inputs, u"系统默认输入设备"_s, *devices, true);
  FillDevices(m_outputs, u"系统默认输出设备"_s, *devices, false);
  (void)m_inputs.SetCurSel(0);
  (void)m_outputs.SetCurSel(0);
  m_microphone.SetRange(1, kMicrophoneMax);
  m_speaker.SetRange(1, kSpeakerMax);
  // Starting values for when the settings service is absent.
  m_microphoneLevel = kSpeakerMax;
  m_speakerLevel = kSpeakerMax;
  if (const auto settings = Service<IHomedeckSetting>()) {
    (void)settings->GetMicrophoneSize(&m_microphoneLevel);
    (void)settings->GetSpeakerSize(&m_speakerLevel);
  }
  // Only the thumb position is limited to the slider's range: a level of 100 puts the microphone
  // thumb at 30 and leaves m_microphoneLevel at 100.
  m_microphone.SetPos(int(std::min<DWORD>(m_microphoneLevel, kMicrophoneMax)));
  m_speaker.SetPos(int(std::min<DWORD>(m_speakerLevel, kSpeakerMax)));
  // Starting from 0 leaves a box unchecked if its state cannot be read.
  LONG first = 0;
  LONG second = 0;
  (void)devices->GetSilenceSuppress(&first);
  (void)devices->GetEchoCancel(&second);
  m_options[0].SetCheck(first > 0 ? BST_CHECKED : BST_UNCHECKED);
  m_options[1].SetCheck(second > 0 ? BST_CHECKED : BST_UNCHECKED);
  // Comes last, so that filling the controls does not count as a change by the user.
  m_changed = false;
  return TRUE;
}

void CAudioSetDlg::PlaceSliders() {
  // WM_SIZE also leads here and can arrive before OnInitDialog has created the sliders.
  if (!m_microphone.GetSafeHwnd() || !m_speaker.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_microphone.MoveWindow(client.left + 75, client.top + 45, kSliderSize.cx, kSliderSize.cy);
  m_speaker.MoveWindow(client.left + 75, client.top + 81, kSliderSize.cx, kSliderSize.cy);
}

// Hiding, closing and destroying the page each call this, so it can run more than once for one
// test.
void CAudioSetDlg::StopLevelTest() {
  if (const auto devices = Service<IAudioDeviceMgr>()) (void)devices->StopDeviceTest();
}

BOOL CAudioSetDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == kIdSilenceSuppress || id == kIdEchoCancel)) {
    if (const auto devices = Service<IAudioDeviceMgr>()) {
      // An automatic check box has already changed its state when BN_CLICKED arrives, so this
      // reads the new setting.
      const LONG on = Checked(id) ? 1 : 0;
      (void)(id == kIdSilenceSuppress ? devices->SetSilenceSuppress(on) : devices->SetEchoCancel(on));
    }
    return TRUE;
  }
  return CConfigPage::OnCommand(wParam, lParam);
}

LRESULT CAudioSetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      // wParam is nonzero when the page is being shown. The test is given this window's handle,
      // and both branches go on to the base class.
      if (wParam) {
        if (const auto devices = Service<IAudioDeviceMgr>())
          (void)devices->StartDeviceTest(GetSafeHwnd(), 0, 0, 0, 0, 0, 0, 0, 0);
      } else {
        StopLevelTest();
      }
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      StopLevelTest();
      break;
    case WM_SIZE:
      PlaceSliders();
      break;
    // Keyboard moves are kept and applied like mouse moves.
    case widgetry::kMsgSliderMoving:
    case widgetry::kMsgSliderMoved:
      OnSliderMoved(int(wParam), int(lParam));
      return 1;
    case WM_INPUT_LEVEL:
      OnInputLevel(wParam);
      return 1;
    default:
      break;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

void CAudioSetDlg::OnSliderMoved(int id, int value) {
  const auto settings = Service<IHomedeckSetting>();
  if (id == kIdMicrophoneSlider) {
    // The level is kept in the member even without a settings service, so Save can still apply it.
    m_microphoneLevel = DWORD(value);
    if (settings) (void)settings->SetMicrophoneSize(m_microphoneLevel);
  } else if (id == kIdSpeakerSlider) {
    m_speakerLevel = DWORD(value);
    if (settings) (void)settings->SetSpeakerSize(m_speakerLevel);
  }
  (void)Save(kApplyMicrophone);
  m_changed = true;
}

void CAudioSetDlg::OnInputLevel(WPARAM level) {
  // The level is scaled from 0..65535 to the distance up to the thumb's centre, so the overlay
  // ends at the thumb at full level. With the centre at 100, a level of 32768 gives 50 and 65535
  // gives 100.
  for (CVolumeSlider* slider : {&m_microphone, &m_speaker})
    slider->SetLevel(int(double(slider->CentreOf(slider->GetPos())) * double(level) / 65535.0));
}

bool CAudioSetDlg::Save(SaveMode mode) {
  const auto devices = Service<IAudioDeviceMgr>();
  // A missing device manager is the only case that returns false; the results of the two setters
  // are not looked at. The microphone gain is set in both modes, the output volume only for
  // kApplyBoth.
  if (!devices) return false;
  if (mode == kApplyBoth) (void)devices->SetOutPutVolume(LONG(m_speakerLevel));
  if (mode == kApplyBoth || mode == kApplyMicrophone) (void)devices->SetMicGain(LONG(m_microphoneLevel));
  return true;
}

}  // namespace sundrix::dialogs
