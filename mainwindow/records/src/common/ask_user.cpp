/*
 * Runs the main window's message box inside a nested loop and reduces its HRESULT to a bool, with
 * E_FAIL standing in when the loop yields no answer.
 */
#include "common/ask_user.h"

#include "interfaces/homedeck.h"
#include "port/ui/nested_loop.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

bool AskUser(const ServiceSource& services, const QString& text, UINT kind, CWnd* parent) {
  const auto manager = FindService<IHomedeckMgr>(services);
  if (!manager) return false;
  return SUCCEEDED(port::ui::RunNested(parent, [&] {
                     return manager->ShowMessageBox(u"提示"_s, text, kind, parent);
                   }).AnswerOr(E_FAIL));
}

}  // namespace homedeck::records
