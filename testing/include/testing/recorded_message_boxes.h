// Stands in for the program's message boxes while it lives: records each box's text and
// caption and gives `answer` (IDOK unless set). What a test sets in whileOpen runs while the
// box is open, inside an event loop of the box's own, as a real box's events do.
#pragma once

#include <functional>

#include <QStringList>

#include "port/ui/message_box.h"
#include "port/ui/winuser.h"
#include "testing/nested_loop.h"

namespace testing_support {

class RecordedMessageBoxes final : public port::ui::MessageBoxService {
 public:
  RecordedMessageBoxes() : m_previous(port::ui::SetMessageBoxService(this)) {}
  ~RecordedMessageBoxes() override { port::ui::SetMessageBoxService(m_previous); }
  RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
  RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;

  int Show(HWND, const QString& text, const QString& caption, UINT) override {
    texts << text;
    captions << caption;
    if (whileOpen) RunInNestedLoop(whileOpen);
    return answer;
  }

  QStringList texts;
  QStringList captions;
  int answer = IDOK;
  std::function<void()> whileOpen;

 private:
  port::ui::MessageBoxService* m_previous;
};

}  // namespace testing_support
