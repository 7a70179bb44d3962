// The lesson operations of a group's lecture room that the group window drives from its
// commands. The room tree implements them; a window without a room has nothing to drive.
#pragma once

#include <QString>

#include "port/types.h"

namespace talkpane {

class ILessonRoom {
 public:
  virtual ~ILessonRoom() = default;
  // start 1 starts a lesson with `text` as its summary, 0 ends it with `text` as the reason.
  virtual void StartOrEndLesson(int start, const QString& text) = 0;
  // join 1 joins the room's lesson, 0 quits it.
  virtual void JoinOrQuitLesson(int join) = 0;
  virtual void SendQuestion(BYTE type) = 0;
  virtual BOOL IsOwnUserInLesson() = 0;
};

}  // namespace talkpane
