/*
 * Creates a window that logs chosen messages and replies to them with a preset answer, while the
 * rest go to the normal window procedure.
 */
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;

namespace testing_ui {

RecordingWindow::RecordingWindow(std::set<UINT> recorded, std::set<UINT> textMessages, CWnd* parent)
    : m_recorded(std::move(recorded)), m_text(std::move(textMessages)) {
  (void)CreateEx(0, u"RecordingWindow"_s, {}, parent ? WS_CHILD : WS_POPUP, RECT{0, 0, 10, 10}, parent, 0);
}

RecordingWindow::~RecordingWindow() {
  if (m_hWnd) DestroyWindow();
}

LRESULT RecordingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_recorded.count(message)) return CWnd::WindowProc(message, wParam, lParam);
  Message record{message, wParam, lParam, {}};
  // Copied at once, as the sender's buffer may not outlive the call. For messages in m_text,
  // wParam must point to null-terminated UTF-16.
  if (m_text.count(message) && wParam) record.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam));
  messages.push_back(record);
  return answer;
}

}  // namespace testing_ui
