// The lecture events 102 to 134 that the lecture room broadcasts to the other windows of its
// group: one table gives each event's keys and their value types. Writing a key the table
// does not give the event, or with another type, fails; reads accept only the table's type.
#pragma once

#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace lecture {

namespace LectureEvent {
inline constexpr DWORD kLessonJoined = 102;
inline constexpr DWORD kMicModeChanged = 105;
inline constexpr DWORD kOwnQuestion = 106;
inline constexpr DWORD kQuestionerMayTalk = 107;
inline constexpr DWORD kQuestionerTurnEnded = 108;
inline constexpr DWORD kMicOrder = 111;
inline constexpr DWORD kVoiceLoggedIn = 112;
inline constexpr DWORD kTeacherChanged = 113;
inline constexpr DWORD kLeftVoiceRoom = 114;
inline constexpr DWORD kLessonState = 115;
inline constexpr DWORD kLessonEnded = 116;
inline constexpr DWORD kMicControl = 117;
inline constexpr DWORD kRoomLesson = 118;
inline constexpr DWORD kLeftMicOrder = 119;
inline constexpr DWORD kLeftLesson = 120;
inline constexpr DWORD kMicTurn = 121;
inline constexpr DWORD kOwnAdminChanged = 122;
inline constexpr DWORD kTeacherLostAdmin = 123;
inline constexpr DWORD kVoiceLink = 124;
inline constexpr DWORD kTeacherChangedAgain = 125;
inline constexpr DWORD kPrompt = 126;
inline constexpr DWORD kLessonTakenOver = 127;
inline constexpr DWORD kLessonReread = 128;
inline constexpr DWORD kBoardChanged = 130;
inline constexpr DWORD kVideoSize = 131;
inline constexpr DWORD kVideoOnOff = 132;
inline constexpr DWORD kMemberQuitLesson = 133;
inline constexpr DWORD kTeacherLeft = 134;
}  // namespace LectureEvent

using EventValue = std::variant<DWORD, QString, std::vector<DWORD>>;

struct EventField {
  const char16_t* key;
  EventValue value;
};

// A new data object with the fields stored under the table's types; null for an event not in
// the table, or when a key is not
// one of the event's or a value does not fit its type.
ZV_TEST_API ComPtr<IBaseData> MakeLectureEvent(DWORD event, std::initializer_list<EventField> fields);

// The key's value when the event's table lists it and the data holds it with the table's type.
ZV_TEST_API std::optional<DWORD> ReadEventNumber(DWORD event, IBaseData* data, const char16_t* key);
ZV_TEST_API std::optional<QString> ReadEventText(DWORD event, IBaseData* data, const char16_t* key);
ZV_TEST_API std::optional<std::vector<DWORD>> ReadEventList(DWORD event, IBaseData* data, const char16_t* key);

}  // namespace lecture
