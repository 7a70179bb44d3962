#include "common/ask_user.h"

#include "interfaces/homedeck.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

bool AskUser(const QString& text, UINT kind, CWnd* parent) {
  const auto manager = CsCmd::Service<IHomedeckMgr>();
  return manager && SUCCEEDED(manager->ShowMessageBox(u"提示"_s, text, kind, parent));
}

}  // namespace homedeck::records
