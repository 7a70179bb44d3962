// The lesson requests whose replies the lecture model handles, for the model's parts that
// send them.
#pragma once

#include "port/types.h"

struct IGroupRequestCallback;

namespace lecture {

class LessonRequests {
 public:
  // Asks for the lesson of `room`; E_FAIL without a group.
  virtual HRESULT QueryRoomLessonInfo(DWORD room) = 0;
  // The call-back that hands a quit-lesson reply to the model.
  virtual IGroupRequestCallback* QuitLessonReplySink() = 0;

 protected:
  ~LessonRequests() = default;
};

}  // namespace lecture
