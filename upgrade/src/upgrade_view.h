// What the upgrade's worker tells the window, and how the window answers: status and
// progress, questions, the notice step and the end of a run.
#pragma once

#include <QString>

namespace renewkit {

class UpgradeView {
 public:
  static constexpr int kRetryProgress = -1;  // progress that also re-enables the start button
  static constexpr int kOkOnly = 0;
  static constexpr int kYesNo = 4;
  static constexpr int kAnswerYes = 6;

  virtual ~UpgradeView() = default;
  // Shows the status text and progress; waits until the window has shown it.
  virtual void Report(int progress, const QString& text) = 0;
  // Asks with a message box of `type` and waits for the answer (1, 6, 7 or 2).
  virtual int Ask(int type, const QString& text) = 0;
  // Opens the notice dialog; does not wait.
  virtual void OpenNotice() = 0;
  // The run has ended; does not wait.
  virtual void Finished(bool success, bool cancelled) = 0;
};

}  // namespace renewkit
