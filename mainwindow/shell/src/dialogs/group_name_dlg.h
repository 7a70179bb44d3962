// Asks for the name of a new contact folder; an empty or blank name is refused with a box
// and the dialog stays open.
#pragma once

#include <memory>

#include <QString>

#include "dialogs/dialog_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "lookkit/statics.h"
#include "port/visibility.h"

namespace homedeck::dialogs {
inline constexpr int kIdNameEdit = 6021;
inline constexpr int kIdNamePrompt = 6033;
inline constexpr UINT kGroupNameLimit = 20;
}  // namespace homedeck::dialogs

class ZV_TEST_API CDlgGroupName : public CCommonDlg {
 public:
  CDlgGroupName(const QString& title, const QString& prompt, CWnd* parent,
                std::shared_ptr<homedeck::dialogs::DialogServices> services = homedeck::dialogs::CoreDialogServices());
  ~CDlgGroupName() override;

  // The edit's first text (empty unless set before the dialog opens).
  void SetGroupName(const QString& name) { m_strName = name; }
  // The trimmed name left by a successful OK.
  QString GetGroupName() const { return m_strName.trimmed(); }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void CloseDialog() override { CDialog::OnCancel(); }

 private:
  std::shared_ptr<homedeck::dialogs::DialogServices> m_services;
  QString m_strName;
  QString m_strTitle;
  QString m_strPrompt;
  CStaticText m_prompt;
  CFlatEdit m_edit;
  CButtonEx m_ok;
  CButtonEx m_cancel;
};
