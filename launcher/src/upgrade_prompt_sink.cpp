/*
 * Turns the yes/no box's result into 1 or 0, skipping the write for a null pointer.
 */
#include "upgrade_prompt_sink.h"

#include "message_box.h"

namespace launcher {

LONG UpgradePromptSink::OnPrompt(IBaseData*, LONG* answer) {
  const bool yes = ShowMessageBox(QString::fromUtf16(kQuestion), BoxKind::YesNoTopmost);
  if (answer) *answer = yes ? 1 : 0;
  return 0;
}

}  // namespace launcher
