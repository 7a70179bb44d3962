/*
 * Tests the table that gives each key of a lecture event its type. MakeLectureEvent builds data by
 * that table and returns nothing if a key or value does not fit, and the ReadEvent functions
 * return no value when the stored type differs. The type belongs to event and key together, so the
 * same key can be a byte in one event and a dword in another.
 */
#include <gtest/gtest.h>

#include "model/lecture_events.h"
#include "shared/base_data.h"

using namespace lecture;
using namespace Qt::StringLiterals;

namespace {

struct TypedKey {
  DWORD event;
  const char16_t* key;
  BaseValueType type;
};

// The keys whose type does not follow their prefix, and one of each ordinary kind.
const TypedKey kTypedKeys[] = {
    {LectureEvent::kVoiceLoggedIn, u"dwTeacherUin", BVT_BOOL},
    {LectureEvent::kRoomLesson, u"wRoomReserve", BVT_BYTE},
    {LectureEvent::kVoiceLink, u"wRoomReserve", BVT_DWORD},
    {LectureEvent::kOwnAdminChanged, u"btMicStatus", BVT_DWORD},
    {LectureEvent::kRoomLesson, u"btMicStatus", BVT_BYTE},
    {LectureEvent::kMicTurn, u"wRoomUserCount", BVT_WORD},
    {LectureEvent::kTeacherChanged, u"dwToTeacherUin", BVT_DWORD},
};

TEST(LectureEvents, StoresEachKeyUnderTheTypeItsEventGives) {
  for (const TypedKey& typed : kTypedKeys) {
    // The value 1 fits a truth value, a byte, a word and a dword alike, so it serves every row.
    const ComPtr<IBaseData> data = MakeLectureEvent(typed.event, {{typed.key, DWORD(1)}});
    ASSERT_TRUE(data) << typed.event;
    // The stored type is checked on its own, because the reader returns the number as 1 whatever
    // its width.
    EXPECT_EQ(data->IsType(reinterpret_cast<LPCWSTR>(typed.key), typed.type), S_OK) << typed.event;
    EXPECT_EQ(ReadEventNumber(typed.event, data.get(), typed.key), 1u) << typed.event;
  }
}

// 256 is the first number that no longer fits a byte, so it fails in one event and passes in the
// other. The last three refusals are a number for a text, a text for a list and an unknown event.
TEST(LectureEvents, RefusesKeysAndValuesTheTableDoesNotAllow) {
  EXPECT_FALSE(MakeLectureEvent(LectureEvent::kLessonEnded, {{u"dwRoomId", DWORD(3)}})) << "116 carries nothing";
  EXPECT_FALSE(MakeLectureEvent(LectureEvent::kRoomLesson, {{u"wRoomReserve", DWORD(256)}})) << "a byte in 118";
  EXPECT_TRUE(MakeLectureEvent(LectureEvent::kVoiceLink, {{u"wRoomReserve", DWORD(256)}})) << "a dword in 124";
  EXPECT_FALSE(MakeLectureEvent(LectureEvent::kVoiceLoggedIn, {{u"dwTeacherUin", DWORD(10001)}}))
      << "112's teacher is a truth value, never a Uin";
  EXPECT_FALSE(MakeLectureEvent(LectureEvent::kBoardChanged, {{u"strRoomBoard", DWORD(1)}}));
  EXPECT_FALSE(MakeLectureEvent(LectureEvent::kMicOrder, {{u"arrayMicOrderUserList", QString()}}));
  EXPECT_FALSE(MakeLectureEvent(999, {}));
}

TEST(LectureEvents, ReadsOnlyTheTypeOfTheTable) {
  ComPtr<IBaseData> data;
  // Filled by hand and not through the builder, which would refuse the wrong type needed here.
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetDword(u"wRoomReserve", 1);  // a dword where 118 has a byte
  (void)data->SetByte(u"btMicMode", 1);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, data.get(), u"wRoomReserve"), std::nullopt);
  // The very field refused a line earlier is readable here, since this event expects a dword.
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLink, data.get(), u"wRoomReserve"), 1u);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, data.get(), u"btMicMode"), 1u);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kLessonEnded, data.get(), u"btMicMode"), std::nullopt)
      << "a key the event does not carry";
  EXPECT_EQ(ReadEventText(LectureEvent::kRoomLesson, data.get(), u"btMicMode"), std::nullopt);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, nullptr, u"btMicMode"), std::nullopt);
}

// Lists must come back in the order given, because for the microphone queue the order is the
// meaning. The board text mixes Chinese and Latin letters to show that it survives unchanged.
TEST(LectureEvents, CarriesTextsAndUinLists) {
  const ComPtr<IBaseData> data =
      MakeLectureEvent(LectureEvent::kLessonReread, {{u"arrayMicOrderUserList", std::vector<DWORD>{7, 8, 9}}});
  ASSERT_TRUE(data);
  EXPECT_EQ(ReadEventList(LectureEvent::kLessonReread, data.get(), u"arrayMicOrderUserList"),
            (std::vector<DWORD>{7, 8, 9}));
  const ComPtr<IBaseData> board = MakeLectureEvent(LectureEvent::kBoardChanged, {{u"strRoomBoard", u"今天讲K线"_s}});
  ASSERT_TRUE(board);
  EXPECT_EQ(ReadEventText(LectureEvent::kBoardChanged, board.get(), u"strRoomBoard"), u"今天讲K线"_s);
}

}  // namespace
