// The server's notices about the microphone mode, order and control and about questions, as
// they change the lecture state of the group.
#pragma once

#include "port/types.h"

struct IBaseData;

namespace lecture {

struct LectureModelState;

class MicNotices {
 public:
  // The state is the lecture model's, which owns the notices and outlives them.
  explicit MicNotices(LectureModelState& state) : m_state(state) {}

  // False when `event` is no notice of these.
  bool Handle(DWORD event, IBaseData* data);

 private:
  void QuestionAsked(IBaseData* data);
  void QuestionAllowed(IBaseData* data);
  void QuestionEnded(IBaseData* data);
  void MicModeSet(IBaseData* data);
  void MicControlled(IBaseData* data);
  void MicGrabbedOrLeft(IBaseData* data);
  void MicTurnPassed(IBaseData* data);

  LectureModelState& m_state;
};

}  // namespace lecture
