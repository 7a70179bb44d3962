// The lesson's video window, docked between the teaching bar and the message view while a
// voice room shows video; the video service makes it and may pop it out into its zoom window.
#pragma once

#include "port/types.h"
#include "window/channel_dlg.h"

namespace talkpane {

class ChannelLecture;
struct VideoRecord;

class LectureVideoArea {
 public:
  LectureVideoArea(CChannelDlg& window, CChannelDlg::Parts& parts, ChannelLecture& lecture);

  // Docks the video window above the message view: mode 1 small, 2 large.
  void Layout(LONG mode);
  void Open(const VideoRecord& record);
  void Close(bool closeDevice);
  // The video messages of the window (the teaching bar's video button, the video service's
  // size mode, zoom window shown and hidden); false for any other message.
  bool OnMessage(UINT message, WPARAM wParam);

 private:
  void showVideoWindow(bool show);
  void onToggle();
  void onSizeMode(LONG mode);
  void onShown(LONG mode);
  void onHidden();

  CChannelDlg& m_window;
  CChannelDlg::Parts& m_parts;
  ChannelLecture& m_lecture;
};

}  // namespace talkpane
