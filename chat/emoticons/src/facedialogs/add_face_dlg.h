// The add-face dialog: a picture file, a shortcut and a name, handed to the emoticon store.
#pragma once

#include <QString>

#include "module/talkpane_service.h"
#include "port/ui/button.h"
#include "port/ui/dialog.h"
#include "port/ui/edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace facedialogs {

inline constexpr UINT kAddFaceBrowseId = 557;
inline constexpr UINT kAddFacePathId = 562;
inline constexpr UINT kAddFaceShortcutId = 567;
inline constexpr UINT kAddFaceNameId = 571;
inline constexpr UINT kAddFaceOkId = 577;
inline constexpr UINT kAddFaceCancelId = 585;
inline constexpr int kShortcutLimit = 6;
inline constexpr int kNameLimit = 16;

// What the dialog proposes for a chosen file: the name and the shortcut.
struct ProposedFace {
  QString name;
  QString shortcut;
};
// The file name split at its first ".": the name is the stem (at most 16 characters) with the
// rest, the shortcut the stem cut to 6; a name without "." has an empty stem.
ZV_TEST_API ProposedFace ProposeFace(const QString& path);

}  // namespace facedialogs

class ZV_TEST_API CAddFaceDlg final : public CDialog {
 public:
  explicit CAddFaceDlg(ServiceSource services = talkpane::PlatformService);
  ~CAddFaceDlg() override;

  // A picture chosen before the dialog opens; browsing is then disabled.
  void SetPresetPicture(const QString& path);
  // Creates the modeless dialog without a parent and shows it.
  void Open();
  // Shows an open dialog and brings it to the front.
  void Raise();
  // The chosen picture as a plain path; empty while none is chosen.
  QString Picture() const { return m_picture; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Browse();
  void SetPicture(const QString& path);
  void Paint(CDC* dc);

  CEdit m_pathEdit;
  CEdit m_shortcutEdit;
  CEdit m_nameEdit;
  CStatic m_shortcutLabel;
  CStatic m_nameLabel;
  CButton m_browse;
  CButton m_ok;
  CButton m_cancel;
  QString m_preset;
  QString m_picture;
  bool m_chosen = false;
  ServiceSource m_services;  // where the emoticon store and the main window manager are found
};
