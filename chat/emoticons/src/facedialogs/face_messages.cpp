/*
 * Runs the main window manager's message box in a nested loop for the parent; without that
 * manager, or on a failed result, the answer is false.
 */
#include "facedialogs/face_messages.h"

#include "interfaces/homedeck.h"

namespace facedialogs {

port::ui::LoopResult<bool> ShowFaceMessage(const ServiceSource& services, const QString& caption, const QString& text,
                                           unsigned kind, CWnd* parent) {
  return port::ui::RunNested(parent, [&] {
    const auto homedeck = FindService<IHomedeckMgr>(services);
    return homedeck && SUCCEEDED(homedeck->ShowMessageBox(caption, text, kind, parent));
  });
}

}  // namespace facedialogs
