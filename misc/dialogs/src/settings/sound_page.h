// The sound page: for buddy messages, system messages and buddies coming online, whether a
// sound plays and which file; one switch silences every sound.
#pragma once

#include <array>

#include <QString>

#include "port/ui/button.h"
#include "port/ui/list_ctrl.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

inline constexpr UINT kSoundTemplate = 3750;
inline constexpr int kIdSoundList = 3710;
inline constexpr int kIdCloseAllSounds = 3791;
inline constexpr int kSoundStateColumn = 1;
inline constexpr int kSoundFileColumn = 2;
inline constexpr int kSoundChooseColumn = 3;

class ZV_TEST_API CSoundConfigDlg : public CConfigPage {
 public:
  explicit CSoundConfigDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

  // A click on a cell of the list (row 0 to 2).
  void OnCellClicked(int row, int column);
  CListCtrl& List() { return m_list; }

 private:
  struct Kind {
    const char16_t* statusKey;
    const char16_t* fileKey;
    bool on = true;
    QString file;
  };

  void ShowRow(int row);
  void ChooseFile(int row);

  std::array<Kind, 3> m_kinds;
  CListCtrl m_list;
  CButton m_closeAll;
};

}  // namespace sundrix::dialogs
