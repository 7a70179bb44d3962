/*
 * Lets the user pick the key that sends messages and edit two hot keys, and finds changes by
 * polling. OnInitDialog loads the values through two services, keeps them as a baseline and starts
 * the timer whose ticks run Watch. Watch sets m_changed once a control differs from the baseline,
 * and Save writes the controls back and makes them the new baseline.
 */
#include "settings/hot_key_page.h"

#include "interfaces/hot_keys.h"
#include "interfaces/talkpane_setting.h"
#include "port/bstr.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// Entry i belongs to m_fields[i] and m_loaded[i], so the order must match the creation of the
// fields.
const QString kHotKeyNames[] = {u"PickUpMsg"_s, u"Camera"_s};
}  // namespace

CHotKeyConfigDlg::CHotKeyConfigDlg(const SettingsEnvironment& environment)
    : CConfigPage(kHotKeyTemplate, environment) {}

BOOL CHotKeyConfigDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_radios[0].Create(u"按 Enter 键发送消息"_s, child | BS_AUTORADIOBUTTON, CRect(20, 20, 250, 40), this,
                           kIdSendByEnter);
  (void)m_radios[1].Create(u"按 Ctrl+Enter 键发送消息"_s, child | BS_AUTORADIOBUTTON, CRect(20, 45, 250, 65), this,
                           kIdSendByOtherKey);
  (void)m_fields[0].Create(child, CRect(120, 90, 300, 112), this, kIdPickUpKey);
  (void)m_fields[1].Create(child, CRect(120, 120, 300, 142), this, kIdCameraKey);
  (void)m_defaults.Create(u"恢复默认"_s, child, CRect(230, 160, 300, 184), this, kIdDefaultKeys);

  // Stays FALSE if the service is missing, which selects the Ctrl+Enter button.
  BOOL byEnter = FALSE;
  if (const auto chat = Service<ITalkpaneSetting>()) (void)chat->GetSendMsgByEnter(&byEnter);
  m_sendKeyRadio = byEnter ? kIdSendByEnter : kIdSendByOtherKey;
  SetChecked(m_sendKeyRadio, true);

  if (const auto hotKeys = Service<IHotKeyMgr>()) {
    for (size_t i = 0; i < m_fields.size(); ++i) {
      BOOL usesDefault = FALSE;
      DWORD modifiers = 0;
      DWORD key = 0;
      // A failed read leaves the field empty and m_loaded[i] at 0. The two agree, so Watch reports
      // no change.
      if (FAILED(hotKeys->GetHotKey(BStr(kHotKeyNames[i]).get(), &usesDefault, &modifiers, &key))) continue;
      m_loaded[i] = WORD((modifiers & 0xFF) << 8 | (key & 0xFF));
      m_fields[i].SetHotKey(m_loaded[i]);
    }
  }
  m_defaults.SetDefaultBitmaps();
  StartWatch();
  return TRUE;
}

BOOL CHotKeyConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdDefaultKeys && HIWORD(wParam) == BN_CLICKED) {
    // Only the fields change here; the defaults are not stored until Save, and Watch notices the
    // difference on a later tick.
    m_fields[0].SetHotKey(kDefaultPickUpKey);
    m_fields[1].SetHotKey(kDefaultCameraKey);
    return TRUE;
  }
  return CConfigPage::OnCommand(wParam, lParam);
}

LRESULT CHotKeyConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kWatchTimer) {
    Watch();
    return 0;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

void CHotKeyConfigDlg::Watch() {
  // m_sendKeyRadio is the button that was checked at the last load or save, so losing its check
  // means the choice changed.
  if (!Checked(m_sendKeyRadio)) {
    m_changed = true;
    StopWatch();
    return;
  }
  if (m_changed) return;
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i].GetHotKey() != m_loaded[i]) m_changed = true;
}

bool CHotKeyConfigDlg::Save() {
  // The send key is written only if it changed. Without its service, Save fails before any hot key
  // is written and the baseline stays as it was.
  if (!Checked(m_sendKeyRadio)) {
    const auto chat = Service<ITalkpaneSetting>();
    if (!chat) return false;
    const bool byEnter = Checked(kIdSendByEnter);
    (void)chat->SetSendMsgByEnter(byEnter ? TRUE : FALSE);
    m_sendKeyRadio = byEnter ? kIdSendByEnter : kIdSendByOtherKey;
  }
  if (const auto hotKeys = Service<IHotKeyMgr>()) {
    for (size_t i = 0; i < m_fields.size(); ++i) {
      const WORD word = m_fields[i].GetHotKey();
      (void)hotKeys->SetHotKey(BStr(kHotKeyNames[i]).get(), FALSE, DWORD(word >> 8), DWORD(word & 0xFF));
      m_loaded[i] = word;
    }
  }
  m_changed = false;
  // Watch may have stopped the timer after a send-key change, so it is started again for later
  // edits.
  StartWatch();
  return true;
}

}  // namespace sundrix::dialogs
