/*
 * Shows three kinds of sound as list rows and lets the user switch each one and choose its file.
 * The row number is the index into m_kinds, which holds the edited state between OnInitDialog and
 * Save. List clicks arrive in WindowProc as WM_NOTIFY, go to OnCellClicked, change one entry and
 * redraw its row through ShowRow. Nothing is stored until Save copies the entries and the silence
 * box into a fresh data object and hands it to the settings service.
 */
#include "settings/sound_page.h"

#include <QFileInfo>

#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "port/ui/dialog_service.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
const QString kOn = u"开启"_s;
const QString kOff = u"关闭"_s;

// The result of GetBool is dropped: a value it leaves unwritten stays at the fallback, so a
// missing switch reads as the caller's default.
bool ReadSwitch(IBaseData* data, LPCWSTR name, BOOL fallback) {
  BOOL value = fallback;
  (void)data->GetBool(name, &value);
  return value != FALSE;
}
}  // namespace

CSoundConfigDlg::CSoundConfigDlg(const SettingsEnvironment& environment)
    : CConfigPage(kSoundTemplate, environment),
      m_kinds{{{u"bBuddyMsgStatus", u"bsBuddyMsgFile"},
               {u"bSysMsgStatus", u"bsSysMsgFile"},
               {u"bBuddyLoginStatus", u"bsBuddyLoginFile"}}} {}

BOOL CSoundConfigDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  (void)m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(20, 20, 350, 110), this, kIdSoundList);
  (void)m_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  (void)m_list.InsertColumn(0, u"声音类型"_s, LVCFMT_LEFT, 70);
  (void)m_list.InsertColumn(1, u"状态"_s, LVCFMT_LEFT, 50);
  (void)m_list.InsertColumn(2, u"声音文件"_s, LVCFMT_LEFT, 150);
  (void)m_list.InsertColumn(3, QString(), LVCFMT_LEFT, 50);
  // The names must follow the order of m_kinds: row 1 is the system message, and m_kinds[1] holds
  // the bSysMsgStatus keys.
  for (const QString& name : {u"好友消息"_s, u"系统消息"_s, u"好友上线"_s})
    (void)m_list.InsertItem(m_list.GetItemCount(), name);
  (void)m_closeAll.Create(u"关闭所有声音"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                          CRect(20, 120, 250, 140), this, kIdCloseAllSounds);

  // The stored choices are shown as they are, so that saving keeps a sound the user turned off.
  bool closeAll = false;
  // If the service, the data object or the read fails, each kind stays on with an empty file name
  // and the silence box stays unchecked.
  if (const auto settings = Service<IHomedeckSetting>()) {
    ComPtr<IBaseData> sound;
    if (BaseData::CreateData(sound.Put()) && SUCCEEDED(settings->GetSoundConfig(SelfUin(), sound.get()))) {
      closeAll = ReadSwitch(sound.get(), u"bCloseAll", FALSE);
      for (Kind& kind : m_kinds) {
        kind.on = ReadSwitch(sound.get(), kind.statusKey, TRUE);
        kind.file = BaseData::ReadStr(sound.get(), kind.fileKey);
      }
    }
  }
  m_closeAll.SetCheck(closeAll ? BST_CHECKED : BST_UNCHECKED);
  for (int row = 0; row < int(m_kinds.size()); ++row) {
    ShowRow(row);
    (void)m_list.SetItemText(row, kSoundChooseColumn, u"设置"_s);
  }
  m_changed = false;
  return TRUE;
}

// The row must be 0 to 2, since it is not checked here; OnCellClicked filters it for clicks.
void CSoundConfigDlg::ShowRow(int row) {
  const Kind& kind = m_kinds[size_t(row)];
  (void)m_list.SetItemText(row, kSoundStateColumn, kind.on ? kOn : kOff);
  (void)m_list.SetItemText(row, kSoundFileColumn, kind.file);
}

BOOL CSoundConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The box flips its own check mark, and Save reads it from the control, so marking the page
  // changed is enough.
  if (LOWORD(wParam) == kIdCloseAllSounds && HIWORD(wParam) == BN_CLICKED) {
    m_changed = true;
    return TRUE;
  }
  return CConfigPage::OnCommand(wParam, lParam);
}

LRESULT CSoundConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // NMHDR is the first member of the larger notification struct, so sender and code can be
    // tested before the cast to the item fields.
    if (header && header->idFrom == UINT_PTR(kIdSoundList) && header->code == NM_CLICK) {
      const auto* click = reinterpret_cast<const NMLISTVIEW*>(lParam);
      OnCellClicked(click->iItem, click->iSubItem);
      return 0;
    }
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

void CSoundConfigDlg::OnCellClicked(int row, int column) {
  // A click beside the items comes with item -1, which must not become an index.
  if (row < 0 || row >= int(m_kinds.size())) return;
  if (column == kSoundStateColumn) {
    m_kinds[size_t(row)].on = !m_kinds[size_t(row)].on;
    ShowRow(row);
    m_changed = true;
  } else if (column == kSoundChooseColumn) {
    ChooseFile(row);
  }
}

void CSoundConfigDlg::ChooseFile(int row) {
  const auto chosen = port::ui::OpenFiles(GetSafeHwnd(), u"声音文件(*.wav,*.mp3)|*.wav;*.mp3||"_s, false);
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  // A missing path or a directory fails isFile; the row then keeps its former file and the page is
  // not marked changed.
  if (!QFileInfo(chosen->front()).isFile()) {
    if (const auto homedeck = Service<IHomedeckMgr>())
      (void)homedeck->ShowMessageBox(u"提示"_s, u"找不到文件，请检查所给的文件名是否正确"_s, homedeck::kBoxOk, this);
    return;
  }
  m_kinds[size_t(row)].file = chosen->front();
  ShowRow(row);
  m_changed = true;
}

bool CSoundConfigDlg::Save() {
  if (const auto settings = Service<IHomedeckSetting>()) {
    ComPtr<IBaseData> sound;
    if (BaseData::CreateData(sound.Put())) {
      (void)sound->SetBool(u"bCloseAll", m_closeAll.GetCheck() == BST_CHECKED);
      // Each kind is stored with its own switch even when all sounds are silenced, so lifting the
      // silence later brings back the individual choices.
      for (const Kind& kind : m_kinds) {
        (void)sound->SetBool(kind.statusKey, kind.on);
        (void)sound->SetStr(kind.fileKey, BaseData::Wide(kind.file));
      }
      (void)settings->SetSoundConfig(SelfUin(), sound.get());
    }
  }
  m_changed = false;
  return true;
}

}  // namespace sundrix::dialogs
