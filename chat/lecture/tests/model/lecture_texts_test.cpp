/*
 * Checks the strings built by RoomRowText, GiftLineText and TeacherSetText when a name itself
 * contains text such as %1 or %5, which chained QString::arg calls would take for a place to fill
 * with a later argument.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/lecture_texts.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

// Names that look like place markers come out as typed, wherever they stand.
TEST(LectureTexts, PlaceMarkersInNamesStayAsTyped) {
  struct Case {
    const char* label;
    // Held as a callable so that the string is built inside the loop, under the SCOPED_TRACE that
    // names its case.
    std::function<QString()> build;
    QString expected;
  };
  const Case cases[] = {
      {"room", [] { return RoomRowText(u"A%2"_s, 5, 7); }, u"A%2(5/7)"_s},
      {"room of markers only", [] { return RoomRowText(u"%1%3"_s, 0, 12); }, u"%1%3(0/12)"_s},
      {"plain room", [] { return RoomRowText(u"一班"_s, 1, 2); }, u"一班(1/2)"_s},
      {"giver", [] { return GiftLineText(u"%3x"_s, 7, u"您"_s, 8, u"鲜花"_s); }, u" %3x(7)送给您(8)鲜花(数量："_s},
      {"receiver and gift", [] { return GiftLineText(u"甲"_s, 7, u"%5%4"_s, 8, u"%1"_s); },
       u" 甲(7)送给%5%4(8)%1(数量："_s},
      {"teacher", [] { return TeacherSetText(u"%2老师"_s, 20002); }, u"提示:%2老师(20002)被设置为老师"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.build(), c.expected);
  }
}

}  // namespace
