// The ask-a-stock-question dialog: a group member picks a stock through the stock search
// box, one of nine question types, writes at most 140 characters and addresses all
// administrators or one of them; the question goes to the stock-question service, and a
// confirmed one goes to the question centre while a refused one is explained.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "groupmgmt/reply_sink.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/visibility.h"
#include "questions/ask_stock_boxes.h"

class CSelfStockSearchList;

namespace homedeck::questions {
class QuestionServices;
class DropDownEvents;
inline constexpr UINT kIdNeedRead = 6304;
inline constexpr UINT kIdPriority = 6315;
inline constexpr UINT kIdQuestionDesc = 712;
inline constexpr UINT kIdAddressee = 707;
inline constexpr UINT kQuestionDescLimit = 140;
// The type buttons in the order of the question types 1 to 9.
inline constexpr std::array<UINT, 9> kTypeButtonIds{706, 708, 709, 710, 6306, 6311, 6312, 6313, 6314};
}  // namespace homedeck::questions

class ZV_TEST_API CStockAskDlg : public CCommonDlg {
 public:
  CStockAskDlg(DWORD group, std::shared_ptr<homedeck::questions::QuestionServices> services,
               std::unique_ptr<homedeck::questions::AskStockBoxes> boxes);
  ~CStockAskDlg() override;

  // The checked type (1 to 9), 1 when none is checked.
  int QuestionType();
  const std::vector<DWORD>& Administrators() const { return m_admins; }
  CComboBox& Addressee() { return m_addressee; }
  CFlatEdit& Description() { return m_description; }
  CButton& TypeButton(int type) { return m_types[size_t(type - 1)]; }
  CButton& NeedRead() { return m_needRead; }
  CButton& Priority() { return m_priority; }
  CSelfStockSearchList* DropDown() { return m_dropDown.get(); }

  // The service's answer to the question.
  void OnAskResult(LONG code, IBaseData* data);
  // Events of the result drop-down.
  void OnDropDownEvent(int event, IBaseData* data);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { CloseDialog(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override;

 private:
  void OnSearchNotify(const QString* text, LPARAM event);
  // Enter, Up and Down typed in the search box.
  void OnSearchKey(UINT key);
  // Takes the drop-down's row as the chosen stock.
  void PickRow(int row);
  CRect DropDownRect() const;
  void LayOut();

  DWORD m_group;
  std::shared_ptr<homedeck::questions::QuestionServices> m_services;
  std::unique_ptr<homedeck::questions::AskStockBoxes> m_boxes;
  ComPtr<homedeck::groupmgmt::ReplySink<CStockAskDlg>> m_resultSink;
  ComPtr<homedeck::questions::DropDownEvents> m_listSink;
  std::vector<DWORD> m_admins;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CButton m_needRead;
  CButton m_priority;
  std::array<CButton, 9> m_types;
  CFlatEdit m_description;
  CComboBox m_addressee;
  std::unique_ptr<CSelfStockSearchList> m_dropDown;
};
