// Stands in for the desktop's file opener while it lives: records every request as
// "open <path>", "show <path>" or "folder <path>" and answers what the test set.
#pragma once

#include <vector>

#include <QString>

#include "port/ui/file_open.h"

namespace testing_ui {

class RecordingOpener final : public port::ui::FileOpener {
 public:
  RecordingOpener();
  ~RecordingOpener() override;
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  bool OpenFile(const QString& path) override;
  bool ShowInFolder(const QString& path) override;
  bool OpenFolder(const QString& path) override;

  std::vector<QString> calls;
  bool showAnswer = true;  // what showing a file in its folder answers

 private:
  port::ui::FileOpener* m_previous;
};

}  // namespace testing_ui
