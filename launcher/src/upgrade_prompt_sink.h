// The launcher's answer when the upgrade starter asks whether to upgrade now: a topmost yes/no
// box, yes meaning upgrade.
#pragma once

#include "interfaces/auto_upgrade.h"

namespace launcher {

class UpgradePromptSink final : public ComObject<UpgradePromptSink, SingleThreadCount, IUpgradePromptSink> {
 public:
  // The question the box asks.
  static constexpr char16_t kQuestion[] = u"您必须升级才能使用，是否立即升级！";

  // Writes 1 to *answer when the user agreed, else 0; returns 0.
  LONG OnPrompt(IBaseData* data, LONG* answer) override;

 private:
  ~UpgradePromptSink() = default;
};

}  // namespace launcher
