/*
 * Runs the settings window: it owns the pages, shows one at a time beside the list, and drives
 * saving through OK, Apply and the question asked on closing. Pages only raise a flag of their
 * own; a timer polls these flags, sets m_changed, enables Apply and then stops until Apply
 * succeeds. SaveAll walks the pages in a fixed order and stops at the first failure. Closing
 * empties the page table and ends with the owner's callback, after which the object may be gone.
 */
#include "settings/config_dlg.h"

#include "button_row.h"
#include "interfaces/homedeck.h"
#include "lookkit/drawing.h"
#include "port/ui/nested_loop.h"
#include "settings/audio_page.h"
#include "settings/auto_update_page.h"
#include "settings/black_list_page.h"
#include "settings/buddy_config_page.h"
#include "settings/general_page.h"
#include "settings/hot_key_page.h"
#include "settings/security_page.h"
#include "settings/send_file_page.h"
#include "settings/sound_page.h"
#include "settings/status_page.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr UINT_PTR kWatchTimer = 1;  // the layer takes no timer 0
constexpr UINT kApplyWatchPeriodMs = 200;
constexpr CSize kWindowSize{544, 433};
constexpr CRect kListRect{3, 36, 140, 399};
// 402 by 364, the same size CConfigPage sets as its template size.
constexpr CRect kPageArea{140, 35, 542, 399};
constexpr LONG kRepaintContactList = 3;
const QString kTitle = u"系统设置"_s;
}  // namespace

// Pages keep a reference to the environment they are given, so they must get the member m_env and
// not the moved-from parameter. m_env is declared ahead of the pages, which makes it outlive them.
CConfigDlg::CConfigDlg(SettingsEnvironment environment, std::function<void()> closed)
    : CCommonDlg(kConfigTemplate, nullptr),
      m_env(std::move(environment)),
      m_closed(std::move(closed)),
      m_general(std::make_unique<CGeneralDlg>(m_env)),
      m_buddyConfig(std::make_unique<CBuddyConfigDlg>(m_env)),
      m_blackList(std::make_unique<CInterruptConfigDlg>(m_env)),
      m_hotKeys(std::make_unique<CHotKeyConfigDlg>(m_env)),
      m_security(std::make_unique<CSecurityDlg>(m_env)),
      m_sounds(std::make_unique<CSoundConfigDlg>(m_env)),
      m_status(std::make_unique<CStatusAndReplyDlg>(m_env)),
      m_autoUpdate(std::make_unique<CAutoUpdateDlg>(m_env)),
      m_sendFile(std::make_unique<CSendFileDlg>(m_env)),
      m_audio(std::make_unique<CAudioSetDlg>(m_env)) {
  m_templateSize = kWindowSize;
}

// The window has to go while the pages and controls still exist; the members are destroyed only
// after this body.
CConfigDlg::~CConfigDlg() {
  if (m_hWnd) DestroyWindow();
}

// Null for an index outside the table, which covers -1 (no page shown) and any index once close()
// has emptied it.
CConfigPage* CConfigDlg::Page(int index) const {
  return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)].page : nullptr;
}

BOOL CConfigDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, kWindowSize.cx, kWindowSize.cy);

  (void)m_list.Create(QString(), WS_CHILD | WS_VISIBLE, kListRect, this, kIdPageList);
  // The order sets both the order in the list and the index that ShowPage and SelectPage take.
  m_entries = {{m_general.get(), u"常规设置"_s, lookkit::SkinPath(u"Config\\general.ico"_s)},
               {m_buddyConfig.get(), u"好友验证"_s, QString()},
               {m_hotKeys.get(), u"热键设置"_s, QString()},
               {m_sounds.get(), u"声音提示"_s, QString()},
               {m_status.get(), u"状态与回复"_s, QString()},
               {m_sendFile.get(), u"文件传输设置"_s, QString()},
               {m_audio.get(), u"语音设置"_s, QString()}};
  const int folder = m_list.AddFolder(kTitle, 0);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const int item = m_list.AddItem(m_entries[i].name, folder, m_entries[i].icon);
    // The item remembers its page index, because item numbers in the list need not equal page
    // indexes.
    m_list.SetItemData(item, DWORD(i));
  }

  CRect client;
  GetClientRect(&client);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_ok.Create(u"确定"_s, child, RowButtonPlace(client, 2), this, kIdConfigOk);
  (void)m_cancel.Create(u"取消"_s, child, RowButtonPlace(client, 1), this, kIdConfigCancel);
  (void)m_apply.Create(u"应用"_s, child, RowButtonPlace(client), this, kIdConfigApply);
  (void)m_apply.EnableWindow(FALSE);
  (void)SetTimer(kWatchTimer, kApplyWatchPeriodMs);

  (void)ShowPage(0);
  m_list.SetCorlor(RGB(225, 242, 249), RGB(69, 164, 212), RGB(9, 22, 47), RGB(69, 164, 212));
  m_list.SetTextFont(FW_NORMAL, 12);
  m_list.SetItemHeight(30);
  m_list.SetTextPos(CPoint(10, 0));
  m_list.SetCurSel(0);

  SetWindowText(kTitle);
  SetCaption(kTitle, FALSE);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  m_apply.SetDefaultBitmaps();
  return TRUE;
}

// Hides the current page before it looks up the next one. On a false result no page is visible
// while m_current still names the old one, which SelectPage corrects to -1.
bool CConfigDlg::ShowPage(int index) {
  if (CConfigPage* shown = Page(m_current); shown && shown->GetSafeHwnd() && shown->IsWindowVisible())
    (void)shown->ShowWindow(SW_HIDE);
  CConfigPage* next = Page(index);
  if (!next) return false;
  // First show: the page window is created now, hidden, and moved into place before it becomes
  // visible. Later shows reuse it, with its unsaved edits.
  if (!next->GetSafeHwnd()) {
    if (!next->Create(next->GetID(), this)) return false;
    (void)next->ShowWindow(SW_HIDE);
    next->MoveWindow(kPageArea);
  }
  if (!next->IsWindowVisible()) (void)next->ShowWindow(SW_SHOW);
  m_current = index;
  return true;
}

void CConfigDlg::SelectPage(int index) {
  m_list.SetCurSel(index);
  if (index == m_current) return;
  // An index past the listed pages leaves no page shown until the user picks one.
  if (!ShowPage(index)) m_current = -1;
}

BOOL CConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CCommonDlg::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kIdConfigOk:
      OnOk();
      return TRUE;
    case kIdConfigCancel:
      close();
      return TRUE;
    case kIdConfigApply:
      OnApply();
      return TRUE;
    // The page list reports its clicks as a button click under its own id.
    case kIdPageList:
      OnListClicked();
      return TRUE;
    default:
      return CCommonDlg::OnCommand(wParam, lParam);
  }
}

LRESULT CConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kWatchTimer) {
    WatchChanges();
    return 0;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

void CConfigDlg::OnListClicked() {
  const int selected = m_list.GetCurSel();
  if (selected < 0) return;
  const int index = int(m_list.GetItemData(selected));
  // Testing Page(index) first keeps the current page on screen when the selected item has no page
  // behind it.
  if (index != m_current && Page(index)) (void)ShowPage(index);
}

void CConfigDlg::WatchChanges() {
  // The audio page applies its changes at once, so it never enables Apply.
  const CConfigPage* watched[] = {m_general.get(),   m_buddyConfig.get(), m_sendFile.get(),   m_sounds.get(),
                                  m_blackList.get(), m_status.get(),      m_autoUpdate.get(), m_hotKeys.get()};
  // One changed page is enough: Apply is enabled and the timer stopped, and OnApply starts it
  // again after a successful save.
  for (const CConfigPage* watchedPage : watched) {
    if (!watchedPage->Changed()) continue;
    m_changed = true;
    (void)KillTimer(kWatchTimer);
    (void)m_apply.EnableWindow(TRUE);
    return;
  }
}

// Saves the changed pages one after another and gives up at the first failure. Pages saved before
// that have cleared their flags, so a second attempt resumes with the one that failed.
bool CConfigDlg::SaveAll() {
  // Picks up edits younger than the last timer tick; without it their pages would look unchanged
  // and be skipped.
  for (const PageEntry& entry : m_entries) entry.page->CatchUp();
  const auto save = [](CConfigPage* page) { return !page->Changed() || page->Save(); };
  CConfigPage* const first[] = {m_general.get(), m_buddyConfig.get(), m_sendFile.get(), m_sounds.get()};
  for (CConfigPage* page : first)
    if (!save(page)) return false;
  // Handled apart from the loops because the contact list has to be repainted once the black list
  // is saved.
  if (m_blackList->Changed()) {
    if (!m_blackList->Save()) return false;
    if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
      (void)homedeck->RepaintContactList(kRepaintContactList);
  }
  CConfigPage* const then[] = {m_status.get(), m_autoUpdate.get(), m_hotKeys.get()};
  for (CConfigPage* page : then)
    if (!save(page)) return false;
  return !m_audio->Changed() || m_audio->Save(CAudioSetDlg::kApplyBoth);
}

void CConfigDlg::FailureMessage() {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
    (void)homedeck->ShowMessageBox(u"提示"_s, u"网络连接超时，请重试！"_s, homedeck::kBoxOk, this);
}

void CConfigDlg::OnOk() {
  if (!SaveAll()) {
    FailureMessage();
    return;
  }
  // close() asks about unsaved changes when this is set, so it has to be cleared first.
  m_changed = false;
  close();
}

void CConfigDlg::OnApply() {
  if (!SaveAll()) {
    FailureMessage();
    return;
  }
  (void)m_apply.EnableWindow(FALSE);
  // The watch was stopped when it found the change; with the flag cleared it must run again to
  // catch the next edit.
  m_changed = false;
  (void)SetTimer(kWatchTimer, kApplyWatchPeriodMs);
}

void CConfigDlg::close() {
  // A change made since the last tick of the watches still asks.
  for (const PageEntry& entry : m_entries) entry.page->CatchUp();
  if (!m_changed) WatchChanges();
  if (m_changed) {
    const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp);
    // The message box runs a nested message loop, and this window can be destroyed while it is
    // open.
    const auto asked = port::ui::RunNested(this, [&homedeck, this] {
      return homedeck &&
             homedeck->ShowMessageBox(DOR::LoadStringW(u"CommonDlg_strPrompt"_s),
                                      DOR::LoadStringW(u"AskToSaveConfig"_s), homedeck::kBoxOkCancel, this) == S_OK;
    });
    // The object is gone in this case, so no member may be touched any more.
    if (asked.OwnerGone()) return;
    // OK saves, and a failed save keeps the window open with its edits. Any other answer, or no
    // service to ask through, closes without saving.
    if (*asked && !SaveAll()) {
      FailureMessage();
      return;
    }
  }
  // From here Page() returns null for every index, so late messages no longer reach a page.
  m_entries.clear();
  m_list.ClearAll();
  // Has to stay last, since the owner may delete this object as a result.
  if (m_closed) m_closed();
}

}  // namespace sundrix::dialogs
