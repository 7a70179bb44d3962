// The modal confirmation "删除子群": IDOK only when OK was pressed.
#pragma once

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "port/ui/static.h"
#include "port/visibility.h"

class ZV_TEST_API CDelRoom : public CCommonDlg {
 public:
  CDelRoom();
  ~CDelRoom() override;

  BOOL OnInitDialog() override;

 protected:
  // The frame's close button answers as Cancel does.
  void CloseDialog() override { OnCancel(); }

 private:
  CStatic m_question;
  CButtonEx m_ok;
  CButtonEx m_cancel;
};
