// The two pages of the find window's contact tab: the exact find by account and the find by
// name with sex and years in the stock market.
#pragma once

#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

inline constexpr UINT kExactFindTemplate = 3778;
inline constexpr int kIdAccount = 3779;
inline constexpr UINT kFindByNameTemplate = 3781;
inline constexpr int kIdName = 3782;
inline constexpr int kIdSex = 3783;
inline constexpr int kIdYears = 3784;
inline constexpr UINT kAccountLimit = 48;
inline constexpr UINT kNameLimit = 6;

// A page: a child dialog in the window's colour that hands Enter and Escape to its parent and
// the focus to its first field.
class ZV_TEST_API CFindPage : public CCorlorDlg {
 public:
  explicit CFindPage(UINT templateId);
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  virtual CWnd& FirstField() = 0;
};

class ZV_TEST_API CExactFindPage : public CFindPage {
 public:
  CExactFindPage();
  BOOL OnInitDialog() override;
  QString TypedAccount() const { return m_account.GetWindowText(); }
  CFlatEdit& AccountEdit() { return m_account; }

 protected:
  CWnd& FirstField() override { return m_account; }

 private:
  CFlatEdit m_account;
};

class ZV_TEST_API CFindByNamePage : public CFindPage {
 public:
  CFindByNamePage();
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  QString TypedName() const { return m_name.GetWindowText(); }
  int SexIndex() const { return m_sexIndex; }
  int YearsIndex() const { return m_yearsIndex; }

 protected:
  CWnd& FirstField() override { return m_name; }

 private:
  CFlatEdit m_name;
  CGraphComboBox m_sex;
  CGraphComboBox m_years;
  int m_sexIndex = 0;
  int m_yearsIndex = 0;
};

}  // namespace sundrix::dialogs
