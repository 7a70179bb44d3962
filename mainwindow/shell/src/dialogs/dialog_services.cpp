#include "dialogs/dialog_services.h"

#include "interfaces/contact_remark.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock_question.h"
#include "port/ui/dialog.h"
#include "shared/cs_cmd.h"

namespace homedeck::dialogs {

DialogServices::~DialogServices() = default;

namespace {

using CsCmd::Service;

class CoreServices final : public DialogServices {
 public:
  ComPtr<IContactRemarkMgr> remarks() override { return Service<IContactRemarkMgr>(); }
  void markQuestionsRead() override {
    if (const auto questions = Service<IStockQuestionMgr>()) (void)questions->UserMarkQuestionReadFlag(nullptr);
  }
  void showQuestionCentre(BYTE answered) override {
    if (const auto manager = Service<IHomedeckMgr>()) (void)manager->ShowQuestionDialog(1, answered, 0);
  }
  INT_PTR runModal(CDialog& dialog) override { return *dialog.DoModal(); }
};

}  // namespace

std::shared_ptr<DialogServices> CoreDialogServices() { return std::make_shared<CoreServices>(); }

}  // namespace homedeck::dialogs
