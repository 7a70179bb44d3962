/*
 * Makes the two question windows, hands their ownership to the caller, and splits closing into a
 * destroy at once and a deletion posted for later.
 */
#include "questions/question_dialogs.h"

#include "manager/dialog_templates.h"
#include "port/post_to_main.h"
#include "questions/question_center_dlg.h"
#include "questions/question_services.h"
#include "questions/stock_ask_dlg.h"

namespace homedeck::questions {

std::unique_ptr<CWnd> NewQuestionDialog(DWORD group, std::shared_ptr<QuestionServices> services) {
  auto dialog = std::make_unique<CStockAskDlg>(group, std::move(services), MakeAskStockBoxes());
  // If creation fails, the unique_ptr deletes the dialog object on return, so the caller has
  // nothing to clean up.
  if (!dialog->Create(templates::kAskQuestion, nullptr)) return nullptr;
  return dialog;
}

std::unique_ptr<QuestionCentre> NewQuestionCentre(BYTE tab, DWORD group, std::shared_ptr<QuestionServices> services) {
  auto centre = std::make_unique<CQuestionCenterDlg>(tab, group, std::move(services));
  if (!centre->Create(templates::kQuestionCentre, nullptr)) return nullptr;
  return centre;
}

void CloseQuestionWindow(CWnd& window, const std::shared_ptr<QuestionServices>& services, LONG kind) {
  window.DestroyWindow();
  // The posted call holds only a weak pointer, so a pending deletion does not keep the services
  // alive.
  port::PostToMain(std::weak_ptr(services), [kind](QuestionServices& later) { later.CloseQuestionDialog(kind); });
}

}  // namespace homedeck::questions
