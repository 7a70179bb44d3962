/*
 * Lets the user choose who may add them as a contact, showing the local copy first and correcting
 * it when the server's answer arrives. Save sends the choice and returns at once; the local copy
 * is written only when OnChangeAnswer reports success, and a failure puts the old choice back. A
 * timer compares the buttons with m_shownRadio to notice edits, so code that changes the buttons
 * must keep that field in step.
 */
#include "settings/buddy_config_page.h"

#include "addbuddy/reply_sink.h"
#include "interfaces/black_list.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// The index is the stored type: 0 anyone, 1 after verification, 2 nobody.
constexpr int kRadioIds[] = {kIdAuthAnyone, kIdAuthVerify, kIdAuthNobody};
// Answers signal success with -2; every other code, zero included, is treated as failure.
constexpr LONG kSuccess = -2;
}  // namespace

CBuddyConfigDlg::CBuddyConfigDlg(const SettingsEnvironment& environment)
    : CConfigPage(kBuddyConfigTemplate, environment),
      m_querySink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnQueryAnswer(code, reply); })),
      m_changeSink(ReplySink::Make([this](LONG code, IBaseData*) { OnChangeAnswer(code); })) {}

// Both sinks hold callbacks to this object and may outlive it while a request is pending.
CBuddyConfigDlg::~CBuddyConfigDlg() {
  m_querySink->Detach();
  m_changeSink->Detach();
}

BOOL CBuddyConfigDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const QString labels[] = {u"允许任何人把我加为好友"_s, u"需要身份验证才能把我加为好友"_s,
                            u"不允许任何人把我加为好友"_s};
  static_assert(std::size(kRadioIds) == std::tuple_size_v<decltype(m_radios)>, "a button per choice");
  for (size_t i = 0; i < std::size(kRadioIds); ++i)
    (void)m_radios[i].Create(labels[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON,
                             CRect(20, 20 + int(i) * 30, 350, 40 + int(i) * 30), this, UINT(kRadioIds[i]));
  if (const auto settings = Service<IHomedeckSetting>()) {
    ComPtr<IBaseData> config;
    if (SUCCEEDED(settings->GetBuddyConfig(SelfUin(), config.Put())))
      m_stored = BYTE(BaseData::ReadDword(config.get(), u"dwType"));
  }
  ShowType(m_stored);
  if (const auto rights = Service<IRightInfoMgr>()) (void)rights->QueryAddBuddyAuth(SelfUin(), m_querySink->Keyed());
  StartWatch();
  return TRUE;
}

// Clears all buttons first, as checking one by message does not clear the others. A type above 2
// leaves none checked and m_shownRadio as it was.
void CBuddyConfigDlg::ShowType(BYTE type) {
  for (const int id : kRadioIds) SetChecked(id, false);
  if (type > 2) return;
  m_shownRadio = kRadioIds[type];
  SetChecked(m_shownRadio, true);
}

void CBuddyConfigDlg::StoreLocally(BYTE type) {
  m_stored = type;
  const auto settings = Service<IHomedeckSetting>();
  ComPtr<IBaseData> entry;
  if (!settings || !BaseData::CreateData(entry.Put())) return;
  (void)entry->SetDword(u"dwUin", SelfUin());
  (void)entry->SetDword(u"dwType", type);
  (void)settings->SetBuddyConfig(SelfUin(), entry.get());
}

void CBuddyConfigDlg::OnQueryAnswer(LONG code, IBaseData* reply) {
  if (code != kSuccess) return;
  // The current value is the fallback, so a reply without the field counts as no change.
  const BYTE type = BaseData::ReadByte(reply, u"cAddBuddyAuthType", m_stored);
  if (type == m_stored) return;
  ShowType(type);
  StoreLocally(type);
}

LRESULT CBuddyConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // Answers arriving after the window closed reach nobody.
    m_querySink->Detach();
    m_changeSink->Detach();
  }
  if (message == WM_TIMER && wParam == kWatchTimer) {
    // The user can only uncheck the shown button by choosing another, so testing this one is
    // enough. The watch stops after the first edit and Save starts it again.
    if (!Checked(m_shownRadio)) {
      m_changed = true;
      StopWatch();
    }
    return 0;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

bool CBuddyConfigDlg::Save() {
  const auto rights = Service<IRightInfoMgr>();
  ComPtr<IBaseData> setting;
  if (!rights || !Service<IHomedeckSetting>() || !BaseData::CreateData(setting.Put())) return false;
  int type = -1;
  for (size_t i = 0; i < std::size(kRadioIds) && type < 0; ++i)
    if (Checked(kRadioIds[i])) type = int(i);
  // With no button checked there is nothing to send, and the save fails.
  if (type < 0) return false;
  (void)setting->SetByte(u"cAddBuddyAuthType", BYTE(type));
  if (FAILED(rights->SetAddBuddyAuth(setting.get(), m_changeSink->Unkeyed()))) return false;
  // Kept locally once the server confirms it.
  m_pending = BYTE(type);
  // The new choice becomes the reference before the watch restarts; otherwise the next tick would
  // report it as a fresh edit.
  m_shownRadio = kRadioIds[type];
  m_changed = false;
  StartWatch();
  return true;
}

void CBuddyConfigDlg::OnChangeAnswer(LONG code) {
  if (code == kSuccess) {
    StoreLocally(m_pending);
    return;
  }
  // Returns to the last confirmed value; ShowType moves m_shownRadio along, so the watch does not
  // take this for an edit.
  ShowType(m_stored);
  if (const auto homedeck = Service<IHomedeckMgr>())
    (void)homedeck->ShowMessageBox(u"提示"_s, u"设置失败!"_s, homedeck::kBoxOk, this);
}

}  // namespace sundrix::dialogs
