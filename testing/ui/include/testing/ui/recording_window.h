// A window that records the messages it receives, with the text a message's wParam points
// to (a NUL-terminated UTF-16 text) when asked, for checking (id, wParam, lParam) sequences.
#pragma once

#include <set>
#include <vector>

#include <QString>

#include "port/ui/wnd.h"

namespace testing_ui {

class RecordingWindow : public CWnd {
 public:
  struct Message {
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
    QString text;  // the wide text of wParam for the messages in `textMessages`
  };

  // Creates a hidden top-level window (or a child of `parent`).
  explicit RecordingWindow(std::set<UINT> recorded, std::set<UINT> textMessages = {}, CWnd* parent = nullptr);
  ~RecordingWindow() override;

  std::vector<Message> messages;
  // The answer given to every recorded message.
  LRESULT answer = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::set<UINT> m_recorded;
  std::set<UINT> m_text;
};

}  // namespace testing_ui
