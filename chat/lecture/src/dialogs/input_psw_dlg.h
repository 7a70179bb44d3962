// The modal prompt for a room's password before the own user enters the room: it closes with
// IDOK only when the typed text equals the room's password exactly, and never sends anything
// itself. The password stays in this object; the field shows bullets.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "module/talkpane_service.h"
#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class ZV_TEST_API CDlgInPutPsw : public CCommonDlg {
 public:
  explicit CDlgInPutPsw(ServiceSource services = talkpane::PlatformService);
  ~CDlgInPutPsw() override;

  // The room's password, set before DoModal.
  void SetPassword(const QString& password) { m_expected = password; }

  CFlatEdit& PasswordEdit() { return m_edit; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { EndDialog(IDCANCEL); }

 protected:
  void CloseDialog() override { OnCancel(); }

 private:
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CFlatEdit m_edit;
  CStatic m_prompt;
  QString m_expected;
  CFont m_font;
  ServiceSource m_services;  // where the main window manager is found
};
