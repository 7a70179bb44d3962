/*
 * Logs requests to open files and folders as prefixed strings instead of carrying them out. It is
 * the installed opener from construction to destruction, when the previous one returns; only
 * ShowInFolder has a settable answer.
 */
#include "testing/ui/recording_opener.h"

using namespace Qt::StringLiterals;

namespace testing_ui {

RecordingOpener::RecordingOpener() : m_previous(port::ui::SetFileOpener(this)) {}

RecordingOpener::~RecordingOpener() { port::ui::SetFileOpener(m_previous); }

bool RecordingOpener::OpenFile(const QString& path) {
  calls.push_back(u"open "_s + path);
  return true;
}

bool RecordingOpener::ShowInFolder(const QString& path) {
  calls.push_back(u"show "_s + path);
  return showAnswer;
}

bool RecordingOpener::OpenFolder(const QString& path) {
  calls.push_back(u"folder "_s + path);
  return true;
}

}  // namespace testing_ui
