// The vocabulary of a lecture room as it travels in room replies and notices: the values of
// the mode and type fields. Kernel keeps only the members' rooms and lesson status and the
// room list; every other lesson value passes through unchanged to the lecture window.
#pragma once

#include "port/types.h"

namespace RoomState {

// "btMicMode"
inline constexpr BYTE kChairmanMode = 0;
inline constexpr BYTE kMicQueueMode = 1;

// "btUpdownMicType"
inline constexpr BYTE kGrabMic = 1;
inline constexpr BYTE kPutMicDown = 2;

// "btCtlMicOperType"
inline constexpr BYTE kForbidGrabbing = 1;
inline constexpr BYTE kHoldMic = 2;
inline constexpr BYTE kAllowGrabbing = 3;
inline constexpr BYTE kReleaseMic = 4;

// "btQuestionType"
inline constexpr BYTE kRaiseHand = 1;
inline constexpr BYTE kCancelQuestion = 2;

// "btOnOffFlag": 1 turns the room's video on, any other value off.
inline constexpr BYTE kVideoOn = 1;

// "dwGroupMemLessonStatus"
inline constexpr DWORD kNotInLesson = 0;
inline constexpr DWORD kInLesson = 1;

}  // namespace RoomState
