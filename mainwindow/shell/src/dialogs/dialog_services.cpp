/*
 * Forwards the dialogs' requests to interfaces looked up through the stored source at each call.
 * Nothing is cached here, so a service that is missing at one call may be found at the next.
 */
#include "dialogs/dialog_services.h"

#include <utility>

#include "interfaces/contact_remark.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock_question.h"
#include "port/ui/dialog.h"

namespace homedeck::dialogs {

DialogServices::~DialogServices() = default;

namespace {

class CoreServices final : public DialogServices {
 public:
  explicit CoreServices(ServiceSource services) : m_services(std::move(services)) {}

  // The result is handed on untested; callers check for null, as the remark dialog does before
  // loading and before uploading.
  ComPtr<IContactRemarkMgr> Remarks() override { return FindService<IContactRemarkMgr>(m_services); }
  void MarkQuestionsRead() override {
    if (const auto questions = FindService<IStockQuestionMgr>(m_services))
      (void)questions->UserMarkQuestionReadFlag(nullptr);
  }
  void ShowQuestionCentre(BYTE answered) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ShowQuestionDialog(1, answered, 0);
  }
  INT_PTR RunModal(CDialog& dialog) override { return *dialog.DoModal(); }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<DialogServices> CoreDialogServices(ServiceSource services) {
  return std::make_shared<CoreServices>(std::move(services));
}

}  // namespace homedeck::dialogs
