#include "common/ask_user.h"

#include "interfaces/homedeck.h"
#include "port/ui/nested_loop.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

bool AskUser(const QString& text, UINT kind, CWnd* parent) {
  const auto manager = CsCmd::Service<IHomedeckMgr>();
  if (!manager) return false;
  return SUCCEEDED(port::ui::RunNested(parent, [&] {
                     return manager->ShowMessageBox(u"提示"_s, text, kind, parent);
                   }).AnswerOr(E_FAIL));
}

}  // namespace homedeck::records
