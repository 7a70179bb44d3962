#include <gtest/gtest.h>

#include "shared/text_template.h"

using namespace Qt::StringLiterals;

namespace {

using Segments = std::vector<CTextTemplate::Segment>;

TEST(TextTemplate, ExpandsNamesDollarsAndDropsStrayCharacters) {
  CTextTemplate text;
  text.values[u"ACCOUNT"_s] = u"12345"_s;
  text.values[u"ab"_s] = u"<ab>"_s;
  text.values[u"v1.2"_s] = u"dotted"_s;
  text.values[u"名字"_s] = u"张三"_s;
  struct Case {
    QString source, expected;
  };
  const Case cases[] = {
      {u"A$ACCOUNT$B"_s, u"A12345B"_s}, {u"$ACCOUNT$$ACCOUNT$"_s, u"1234512345"_s},
      {u"100$$ off"_s, u"100$ off"_s},  {u"[$NOBODY$]"_s, u"[]"_s},
      {u"[$account$]"_s, u"[]"_s},  // names are case-sensitive
      {u"$a b$"_s, u"<ab>"_s},      // characters a name cannot hold are dropped
      {u"$v1.2$"_s, u"dotted"_s},       {u"$名字$"_s, u"张三"_s},
      {u"x$ -$$"_s, u"x$"_s},  // after a dollar sign, anything but a digit, letter, '$' or '>' is dropped
      {u"tail$"_s, u"tail"_s},          {u"tail$ACC"_s, u"tail"_s},  // an unfinished name adds nothing
      {u"tail$12"_s, u"tail"_s},        {u""_s, u""_s},
  };
  for (const Case& c : cases) EXPECT_EQ(text.Expand(c.source), c.expected) << c.source.toStdString();
  EXPECT_EQ(text.Result(), u""_s);
}

TEST(TextTemplate, SegmentsCarryTheNumberCurrentWhenTheyEnd) {
  CTextTemplate text;
  text.values[u"N"_s] = u"n"_s;
  struct Case {
    QString source, expected;
    Segments segments;
  };
  const Case cases[] = {
      {u"x$1<y$>z"_s, u"xyz"_s, {{u"x"_s, 0}, {u"y"_s, 1}, {u"z"_s, 0}}},
      {u"$2<a$N$b$3<c"_s, u"anbc"_s, {{u"anb"_s, 2}, {u"c"_s, 3}}},
      {u"$7<$>$8<"_s, u""_s, {}},                   // empty segments are left out
      {u"$1x2<a"_s, u"a"_s, {{u"a"_s, 12}}},        // non-digits inside a number are dropped
      {u"$4294967297<a"_s, u"a"_s, {{u"a"_s, 1}}},  // the number wraps at 32 bits
      {u"$2147483648<a"_s, u"a"_s, {{u"a"_s, qint32(0x80000000u)}}},
      {u"a$1<b$"_s, u"ab"_s, {{u"a"_s, 0}, {u"b"_s, 1}}},  // the end flushes in every state
  };
  for (const Case& c : cases) {
    Segments segments{{u"stale"_s, 9}};
    EXPECT_EQ(text.ExpandSegments(c.source, segments), c.expected) << c.source.toStdString();
    EXPECT_EQ(segments, c.segments) << c.source.toStdString();
  }
}

}  // namespace
