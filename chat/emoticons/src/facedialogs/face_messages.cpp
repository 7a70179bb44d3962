#include "facedialogs/face_messages.h"

#include "interfaces/homedeck.h"
#include "shared/cs_cmd.h"

namespace facedialogs {

port::ui::LoopResult<bool> ShowFaceMessage(const QString& caption, const QString& text, unsigned kind, CWnd* parent) {
  return port::ui::RunNested(parent, [&] {
    const auto homedeck = CsCmd::Service<IHomedeckMgr>();
    return homedeck && SUCCEEDED(homedeck->ShowMessageBox(caption, text, kind, parent));
  });
}

}  // namespace facedialogs
