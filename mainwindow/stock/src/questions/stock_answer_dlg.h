// The answer dialog of the question list: shows the question, takes an answer of at most 140
// characters and hands it to the list as UM_ANSWER_QUESTION. Cancel only destroys the window;
// the object lives with the list and is created again on the next use.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace homedeck::questions {
inline constexpr UINT kAnswerTemplate = 6238;
// To the list: wParam points to the answer text (valid during the call), lParam the index.
inline constexpr UINT UM_ANSWER_QUESTION = 1579;
inline constexpr UINT kIdAnswerEdit = 6302;
inline constexpr UINT kIdAnswerQuestion = 6305;
inline constexpr UINT kAnswerLimit = 140;
}  // namespace homedeck::questions

class ZV_TEST_API CStockAnswerDlg : public CCommonDlg {
 public:
  CStockAnswerDlg();
  ~CStockAnswerDlg() override;

  // A question text longer than 65 characters shows its first 63 and ".....".
  void SetTarget(HWND target, DWORD index, const QString& question);
  const QString& QuestionText() const { return m_question; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { CloseDialog(); }

 private:
  HWND m_target = nullptr;
  DWORD m_index = 0;
  QString m_question;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CFlatEdit m_answer;
  CStatic m_questionText;
};
