// The group window following its lecture room: the room events of its own group turn the
// voice controls, the record button, the teaching bar, the video area and the group tool bar's
// lecture item.
#pragma once

#include "port/types.h"
#include "window/channel_dlg.h"

namespace talkpane {

class ChannelLecture;
class LectureControls;
class LectureVideoArea;

class LectureRoomEvents {
 public:
  LectureRoomEvents(CChannelDlg& window, CChannelDlg::Parts& parts, ChannelLecture& lecture, LectureControls& controls,
                    LectureVideoArea& video);

  // A room event: 0 when handled, 1 for another group or before the window exists.
  HRESULT OnRoomEvt(DWORD event, DWORD group, IBaseData* data);

 private:
  bool isGroupManager() const;
  bool roomInQueueMode() const;
  void setLectureItemText(bool endsLesson);
  void setToolBarTeacher(DWORD uin);
  void showListenerMode();
  void onTeacherChanged(IBaseData* data);
  void onLessonState(IBaseData* data);
  void onLessonEnded();
  void onRoomLessonState(IBaseData* data);
  void onLeftLesson(IBaseData* data);
  void onAdminChanged(IBaseData* data);
  void onLessonJoined(IBaseData* data);
  void onVoiceLogin(IBaseData* data);

  CChannelDlg& m_window;
  CChannelDlg::Parts& m_parts;
  ChannelLecture& m_lecture;
  LectureControls& m_controls;
  LectureVideoArea& m_video;
};

}  // namespace talkpane
