// The settings window: a list of pages on the left, the chosen page on the right, OK, Cancel
// and Apply below. Pages are created on their first show and keep unsaved edits while hidden;
// a 200 ms change watch enables Apply once any watched page reports a change.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/folder_list.h"
#include "port/visibility.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

class CGeneralDlg;
class CBuddyConfigDlg;
class CHotKeyConfigDlg;
class CSoundConfigDlg;
class CStatusAndReplyDlg;
class CSendFileDlg;
class CAutoUpdateDlg;
class CAudioSetDlg;
class CInterruptConfigDlg;
class CSecurityDlg;

inline constexpr UINT kConfigTemplate = 3706;
inline constexpr int kIdConfigOk = 3674;
inline constexpr int kIdConfigCancel = 3682;
inline constexpr int kIdConfigApply = 3693;
inline constexpr int kIdPageList = 3720;

class ZV_TEST_API CConfigDlg : public CCommonDlg {
 public:
  // `closed` runs at the end of closing; the owner then deletes the window object.
  CConfigDlg(SettingsEnvironment environment, std::function<void()> closed);
  ~CConfigDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override { OnOk(); }
  void OnCancel() override { close(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Shows the listed page of that index; false past the last one.
  bool ShowPage(int index);
  // Shows the page the list selects (the list's own click does this too).
  void SelectPage(int index);
  int CurrentPage() const { return m_current; }
  bool Changed() const { return m_changed; }
  CFolderList& PageList() { return m_list; }
  CConfigPage* Page(int index) const;
  int PageCount() const { return int(m_entries.size()); }

 protected:
  void CloseDialog() override { close(); }

 private:
  struct PageEntry {
    CConfigPage* page;
    QString name;
    QString icon;
  };

  void OnOk();
  void OnApply();
  void OnListClicked();
  void WatchChanges();
  bool SaveAll();
  void FailureMessage();
  void close();

  SettingsEnvironment m_env;
  std::function<void()> m_closed;
  CFolderList m_list;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CButtonEx m_apply;
  std::unique_ptr<CGeneralDlg> m_general;
  std::unique_ptr<CBuddyConfigDlg> m_buddyConfig;
  std::unique_ptr<CInterruptConfigDlg> m_blackList;
  std::unique_ptr<CHotKeyConfigDlg> m_hotKeys;
  std::unique_ptr<CSecurityDlg> m_security;
  std::unique_ptr<CSoundConfigDlg> m_sounds;
  std::unique_ptr<CStatusAndReplyDlg> m_status;
  std::unique_ptr<CAutoUpdateDlg> m_autoUpdate;
  std::unique_ptr<CSendFileDlg> m_sendFile;
  std::unique_ptr<CAudioSetDlg> m_audio;
  std::vector<PageEntry> m_entries;
  int m_current = -1;
  bool m_changed = false;
};

}  // namespace sundrix::dialogs
