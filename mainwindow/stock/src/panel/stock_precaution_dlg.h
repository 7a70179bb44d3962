// The stock precaution form of the main window: five conditions (a check box and an edit
// each), two text lines, a link that clears the conditions and a list. OK reads the form and
// nothing acts on it; the form keeps its contents while the dialog stays open.
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/ui/dialog.h"
#include "port/ui/edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"

class CHyperLink;

class ZV_TEST_API CStockPrecautionDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 6231;
  static constexpr UINT kFirstCheckId = 6254;
  static constexpr UINT kFirstEditId = 6259;
  static constexpr UINT kTextId = 6265;
  static constexpr UINT kSecondTextId = 6266;
  static constexpr UINT kOkId = 6267;
  static constexpr UINT kSecondButtonId = 6268;
  static constexpr UINT kResetLinkId = 6269;
  static constexpr UINT kComboId = 6270;
  static constexpr UINT kMsgReset = 1128;
  static constexpr int kConditions = 5;

  CStockPrecautionDlg();
  ~CStockPrecautionDlg() override;

  // Stores the mode; mode 0 shows the reset link and the list and hides the first text.
  void SetMode(LONG mode);
  LONG Mode() const { return m_mode; }

  // What OK read last: the check states and the edit texts of the five conditions.
  struct Conditions {
    std::array<bool, kConditions> checked{};
    std::array<QString, kConditions> values;
  };
  const Conditions& LastRead() const { return m_read; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ClearConditions();

  LONG m_mode = 0;
  std::array<CButton, kConditions> m_checks;
  std::array<CEdit, kConditions> m_edits;
  CStatic m_text;
  CStatic m_secondText;
  CButton m_ok;
  CButton m_second;
  CStatic m_resetLabel;
  std::unique_ptr<CHyperLink> m_resetLink;
  CComboBox m_combo;
  Conditions m_read;
};
