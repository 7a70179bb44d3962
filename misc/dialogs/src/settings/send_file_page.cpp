/*
 * Builds the file-transfer settings page, fills its controls from the stored configuration and
 * writes the choices back. OnInitDialog reads the values into m_save and m_degree, sets the
 * controls, clears m_changed and starts the watch. After that, a degree click, a picked folder or
 * a timer tick that finds the save box differing from m_save sets m_changed. Save reads the
 * controls again, updates both members, passes them on with the folder and restarts the watch.
 */
#include "settings/send_file_page.h"

#include "interfaces/talkpane_setting.h"
#include "port/bstr.h"
#include "port/ui/dialog_service.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// The position in this array is the degree itself: kIdSafeDegree1 stands at index 1, which is also
// its button, its combo entry and the stored value.
constexpr int kDegreeIds[] = {kIdSafeDegree0, kIdSafeDegree1, kIdSafeDegree2};
}  // namespace

CSendFileDlg::CSendFileDlg(const SettingsEnvironment& environment) : CConfigPage(kSendFileTemplate, environment) {}

BOOL CSendFileDlg::OnInitDialog() {
  static_assert(std::size(kDegreeIds) == std::tuple_size_v<decltype(m_degrees)>, "a button per degree");
  CConfigPage::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_saveBox.Create(u"自动保存接收的文件"_s, child | BS_AUTOCHECKBOX, CRect(20, 20, 250, 40), this,
                         kIdSaveReceived);
  (void)m_folder.Create(child | ES_AUTOHSCROLL, CRect(20, 48, 280, 70), this, kIdReceiveFolder);
  (void)m_choose.Create(u"更改目录"_s, child, CRect(290, 47, 360, 71), this, kIdChooseFolder);
  const QString labels[] = {u"接收所有文件"_s, u"检查不安全的文件"_s, u"检查所有文件"_s};
  for (size_t i = 0; i < std::size(kDegreeIds); ++i)
    (void)m_degrees[i].Create(labels[i], child | BS_AUTORADIOBUTTON,
                              CRect(20, 90 + int(i) * 25, 250, 110 + int(i) * 25), this, UINT(kDegreeIds[i]));
  (void)m_degreeText.Create(child | CBS_DROPDOWNLIST, CRect(20, 170, 250, 300), this, kIdSafeDegreeText);

  QString folder;
  if (const auto chat = Service<ITalkpaneSetting>()) {
    BSTR stored = nullptr;
    if (SUCCEEDED(chat->GetSendFileCfg(SelfUin(), &m_save, &m_degree, &stored))) folder = ToQString(stored);
    // SysFreeString accepts null, so one call covers a successful and a failed read.
    SysFreeString(stored);
  }
  m_saveBox.SetCheck(m_save ? BST_CHECKED : BST_UNCHECKED);
  for (const QString& text :
       {DOR::LoadStringW(u"RecvAllFile"_s), DOR::LoadStringW(u"DecUnSafe"_s), DOR::LoadStringW(u"DecAll"_s)})
    (void)m_degreeText.AddString(text);
  // With a stored degree above 2 no radio button gets checked, and Save returns false until the
  // user picks one.
  if (m_degree <= 2) {
    for (size_t i = 0; i < m_degrees.size(); ++i) m_degrees[i].SetCheck(i == m_degree ? BST_CHECKED : BST_UNCHECKED);
    (void)m_degreeText.SetCurSel(int(m_degree));
    m_folder.SetWindowText(folder);
  }
  m_changed = false;
  m_choose.SetDefaultBitmaps();
  StartWatch();
  (void)m_degreeText.EnableWindow(FALSE);
  return TRUE;
}

BOOL CSendFileDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CConfigPage::OnCommand(wParam, lParam);
  const int id = LOWORD(wParam);
  if (id == kIdChooseFolder) {
    PickFolder();
    return TRUE;
  }
  // Maps the button to its degree: id 3819 matches at i = 1, so the disabled combo shows entry 1.
  for (size_t i = 0; i < std::size(kDegreeIds); ++i) {
    if (id != kDegreeIds[i]) continue;
    (void)m_degreeText.SetCurSel(int(i));
    m_changed = true;
    return TRUE;
  }
  return CConfigPage::OnCommand(wParam, lParam);
}

LRESULT CSendFileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kWatchTimer) {
    // Clicks on the save box are not handled in OnCommand; this comparison notices them. One
    // difference is enough, so the timer stops there.
    if (Checked(kIdSaveReceived) != (m_save != FALSE)) {
      m_changed = true;
      StopWatch();
    }
    return 0;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

void CSendFileDlg::PickFolder() {
  const auto chosen = port::ui::ChooseFolder(GetSafeHwnd(), u"请选择目录"_s);
  // OwnerGone is tested first, so no control is touched if the page vanished while the folder
  // dialog was open.
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  m_folder.SetWindowText(*chosen);
  m_changed = true;
  StopWatch();
}

bool CSendFileDlg::Save() {
  const QString folder = m_folder.GetWindowText();
  int degree = -1;
  for (size_t i = 0; i < std::size(kDegreeIds) && degree < 0; ++i)
    if (Checked(kDegreeIds[i])) degree = int(i);
  // Without a checked button nothing is stored and the members keep their values.
  if (degree < 0) return false;
  m_save = Checked(kIdSaveReceived) ? TRUE : FALSE;
  m_degree = DWORD(degree);
  if (const auto chat = Service<ITalkpaneSetting>())
    (void)chat->SetSendFileCfg(SelfUin(), m_save, m_degree, BStr(folder).get());
  m_changed = false;
  StartWatch();
  return true;
}

}  // namespace sundrix::dialogs
