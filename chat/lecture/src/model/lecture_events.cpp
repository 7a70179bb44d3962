/*
 * Builds and reads the data records that accompany lecture room events, with one table that fixes
 * the allowed keys and their value types for each event. MakeLectureEvent looks up each field's
 * type and has Store write it, giving up the whole record at the first field that does not fit.
 * The ReadEvent functions first go through Holds, which wants the key to be known for that event
 * and stored with the table's type. Because writers and readers share the table, a change to an
 * entry affects both sides at once, and an event without an entry can be neither made nor read.
 */
#include "model/lecture_events.h"

#include <limits>
#include <map>
#include <string_view>

#include "shared/base_data.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

// The key is only a view and owns no text; the table fills it from string literals, which live as
// long as the program.
struct KeyType {
  std::u16string_view key;
  BaseValueType type;
};

using EventKeys = std::vector<KeyType>;

// Value types follow the key prefixes except where the room's readers expect otherwise:
// 112's "dwTeacherUin" is a truth value, "wRoomReserve" a byte in 118 and a dword in 124,
// 122's "btMicStatus" a dword.
const std::map<DWORD, EventKeys>& Table() {
  using namespace LectureEvent;
  // Three events share this list and two share the next, so an edit here changes all of them. Both
  // must be initialised before the table, which copies them.
  static const EventKeys lessonState = {
      {u"btTeachingFlag", BVT_BYTE}, {u"btMicMode", BVT_BYTE}, {u"dwTeacherUin", BVT_DWORD}};
  static const EventKeys teacherChange = {
      {u"dwTeacherUin", BVT_DWORD}, {u"dwToTeacherUin", BVT_DWORD}, {u"dwRoomId", BVT_DWORD}};
  // Built once, on the first call. An empty list is not the same as a missing event: kLessonEnded
  // with {} can be made as a record without fields but refuses any key, while an event not listed
  // here cannot be made at all.
  static const std::map<DWORD, EventKeys> table = {
      {kLessonJoined, {{u"btMicMode", BVT_BYTE}, {u"dwTeacherUin", BVT_DWORD}, {u"dwRoomId", BVT_DWORD}}},
      {kMicModeChanged, lessonState},
      {kOwnQuestion, {{u"btQuestionType", BVT_BYTE}}},
      {kQuestionerMayTalk, {{u"dwGroupMemUin", BVT_DWORD}}},
      {kQuestionerTurnEnded, {}},
      {kMicOrder, {{u"arrayMicOrderUserList", BVT_ARRAY}, {u"btUpdownMicType", BVT_BYTE}}},
      {kVoiceLoggedIn,
       {{u"dwRoomId", BVT_DWORD},
        {u"dwServerIP", BVT_DWORD},
        {u"wServerPort", BVT_WORD},
        {u"dwTeacherUin", BVT_BOOL},
        {u"btVideoOnOffFlag", BVT_BYTE},
        {u"wWindowWidth", BVT_WORD},
        {u"wWindowHeight", BVT_WORD}}},
      {kTeacherChanged, teacherChange},
      {kLeftVoiceRoom, {}},
      {kLessonState, lessonState},
      {kLessonEnded, {}},
      {kMicControl, {{u"btCtlMicOperType", BVT_BYTE}, {u"wCurrentUserSpeakerTime", BVT_WORD}}},
      {kRoomLesson,
       {{u"btMicMode", BVT_BYTE},
        {u"btMicStatus", BVT_BYTE},
        {u"btTeachingFlag", BVT_BYTE},
        {u"dwRoomUserStatus", BVT_DWORD},
        {u"dwTeacherUin", BVT_DWORD},
        {u"wCurrentUserSpeakerTime", BVT_WORD},
        {u"strRoomBoard", BVT_STR},
        {u"wRoomReserve", BVT_BYTE}}},
      {kLeftMicOrder, {}},
      {kLeftLesson, {{u"btTeachingFlag", BVT_BYTE}, {u"dwTeacherUin", BVT_DWORD}}},
      {kMicTurn, {{u"wMicOrderTime", BVT_WORD}, {u"wRoomUserCount", BVT_WORD}}},
      {kOwnAdminChanged,
       {{u"cOpType", BVT_BYTE},
        {u"btTeachingFlag", BVT_BYTE},
        {u"btMicStatus", BVT_DWORD},
        {u"dwTeacherUin", BVT_DWORD},
        {u"dwToTeacherUin", BVT_DWORD}}},
      {kTeacherLostAdmin, {{u"cOpType", BVT_BYTE}, {u"btMicMode", BVT_BYTE}, {u"btTeachingFlag", BVT_BYTE}}},
      {kVoiceLink, {{u"wRoomReserve", BVT_DWORD}}},
      {kTeacherChangedAgain, teacherChange},
      {kPrompt, {{u"@CallbackResult_strFailPrompt", BVT_STR}}},
      {kLessonTakenOver, lessonState},
      {kLessonReread, {{u"arrayMicOrderUserList", BVT_ARRAY}}},
      {kBoardChanged, {{u"strRoomBoard", BVT_STR}}},
      {kVideoSize,
       {{u"dwRoomUserStatus", BVT_DWORD},
        {u"wWindowHeight", BVT_WORD},
        {u"wWindowWidth", BVT_WORD},
        {u"btVideoWindowType", BVT_BYTE}}},
      {kVideoOnOff,
       {{u"dwRoomUserStatus", BVT_DWORD},
        {u"btOnOffFlag", BVT_BYTE},
        {u"btVideoWindowType", BVT_BYTE},
        {u"wWindowHeight", BVT_WORD},
        {u"wWindowWidth", BVT_WORD}}},
      {kMemberQuitLesson, {{u"dwRoomUserStatus", BVT_DWORD}, {u"dwRoomId", BVT_DWORD}, {u"dwGroupMemUin", BVT_DWORD}}},
      {kTeacherLeft, {}},
  };
  return table;
}

// An unknown event and an unknown key both give nullopt. The event is part of the question because
// the same key can have different types under two events.
std::optional<BaseValueType> TypeOf(DWORD event, std::u16string_view key) {
  const auto entry = Table().find(event);
  if (entry == Table().end()) return std::nullopt;
  for (const KeyType& known : entry->second)
    if (known.key == key) return known.type;
  return std::nullopt;
}

// Changes only the pointer type and copies nothing, so it relies on LPCWSTR text being made of
// 16-bit units like char16_t.
LPCWSTR Name(const char16_t* key) { return reinterpret_cast<LPCWSTR>(key); }

bool Fits(DWORD value, DWORD max) { return value <= max; }

// The table's type, not the value's size, picks the setter, and a number that does not fit is
// refused rather than cut: for a byte, 255 is stored, while 256 returns false instead of becoming
// 0. A truth value takes only 0 or 1. A number offered for a text or array key also returns false.
bool Store(IBaseData* data, BaseValueType type, const char16_t* key, const EventValue& value) {
  if (const DWORD* number = std::get_if<DWORD>(&value)) {
    switch (type) {
      case BVT_BOOL:
        return Fits(*number, 1) && SUCCEEDED(data->SetBool(Name(key), BOOL(*number)));
      case BVT_BYTE:
        return Fits(*number, std::numeric_limits<BYTE>::max()) && SUCCEEDED(data->SetByte(Name(key), BYTE(*number)));
      case BVT_WORD:
        return Fits(*number, std::numeric_limits<WORD>::max()) && SUCCEEDED(data->SetWord(Name(key), WORD(*number)));
      case BVT_DWORD:
        return SUCCEEDED(data->SetDword(Name(key), *number));
      default:
        return false;
    }
  }
  if (const QString* text = std::get_if<QString>(&value))
    return type == BVT_STR && SUCCEEDED(data->SetStr(Name(key), BaseData::Wide(*text)));
  // Numbers and text have returned by now, so the value must be a list. A further alternative in
  // EventValue would need its own branch above, because std::get throws when the variant holds
  // something else.
  const auto& list = std::get<std::vector<DWORD>>(value);
  if (type != BVT_ARRAY) return false;
  const ComPtr<IBaseArray> array = BaseData::DwordArray(list);
  return array && SUCCEEDED(data->SetArray(Name(key), array.get()));
}

// The out parameter is written only on success. IsType is compared with S_OK itself, as S_FALSE
// would pass a SUCCEEDED test although it is not a plain yes.
bool Holds(DWORD event, IBaseData* data, const char16_t* key, BaseValueType& type) {
  const auto known = TypeOf(event, key);
  if (!data || !known || data->IsType(Name(key), *known) != S_OK) return false;
  type = *known;
  return true;
}

}  // namespace

ComPtr<IBaseData> MakeLectureEvent(DWORD event, std::initializer_list<EventField> fields) {
  ComPtr<IBaseData> data;
  if (!Table().contains(event) || !BaseData::CreateData(data.Put())) return nullptr;
  for (const EventField& field : fields) {
    const auto type = TypeOf(event, field.key);
    // One refused field drops the record: the ComPtr releases it and the caller gets null, never a
    // half-filled event. Keys of the table that the caller left out are not reported, so readers
    // must be ready for their absence.
    if (!type || !Store(data.get(), *type, field.key, field.value)) return nullptr;
  }
  return data;
}

// Widens the stored number to a DWORD, whatever its width. An absent key or a wrong type gives
// nullopt, which keeps it apart from a stored 0; text and array keys end in the default branch.
std::optional<DWORD> ReadEventNumber(DWORD event, IBaseData* data, const char16_t* key) {
  BaseValueType type{};
  if (!Holds(event, data, key, type)) return std::nullopt;
  switch (type) {
    case BVT_BOOL: {
      BOOL value = FALSE;
      // Any non-zero BOOL is brought to 1, so a stored -1 does not come out as 4294967295.
      return SUCCEEDED(data->GetBool(Name(key), &value)) ? std::optional<DWORD>(value ? 1 : 0) : std::nullopt;
    }
    case BVT_BYTE:
      return BaseData::ReadByte(data, Name(key));
    case BVT_WORD:
      return BaseData::ReadWord(data, Name(key));
    case BVT_DWORD:
      return BaseData::ReadDword(data, Name(key));
    default:
      return std::nullopt;
  }
}

std::optional<QString> ReadEventText(DWORD event, IBaseData* data, const char16_t* key) {
  BaseValueType type{};
  // Holds accepts whatever type the table names, so a number key would pass it; the second test
  // limits this reader to text.
  if (!Holds(event, data, key, type) || type != BVT_STR) return std::nullopt;
  return BaseData::ReadStr(data, Name(key));
}

std::optional<std::vector<DWORD>> ReadEventList(DWORD event, IBaseData* data, const char16_t* key) {
  BaseValueType type{};
  if (!Holds(event, data, key, type) || type != BVT_ARRAY) return std::nullopt;
  ComPtr<IBaseArray> array;
  if (FAILED(data->GetArray(Name(key), array.Put()))) return std::nullopt;
  // The caller gets a vector of its own, which stays valid after the array and the event data are
  // released.
  return BaseData::DwordsOf(array.get());
}

}  // namespace lecture
