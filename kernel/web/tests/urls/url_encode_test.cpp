// Percent-encoding and the jump-address reader on a table of cases.
#include <gtest/gtest.h>

#include "kernel/web/url_encode.h"

using namespace Qt::StringLiterals;

namespace {

struct EncodeCase {
  QString text;
  BOOL utf8;
  BOOL reserved;
  QString expected;
};

TEST(UrlEncode, EncodesEachKindOfCharacter) {
  // With utf8 each UTF-8 byte is escaped, so U+4E2D gives three escapes and the surrogate pair of
  // U+1F600 one group of four, not two of three. Without it U+00E9 is the single byte E9. The
  // reserved flag adds "/", "&" and "=", while "%" is escaped even without it.
  const EncodeCase cases[] = {
      {u"a b/c"_s, TRUE, TRUE, u"a%20b%2Fc"_s},
      {u"a b/c"_s, TRUE, FALSE, u"a%20b/c"_s},
      {u"%20"_s, TRUE, FALSE, u"%2520"_s},
      {u"\u4E2D"_s, TRUE, FALSE, u"%E4%B8%AD"_s},
      {u"\u00E9"_s, TRUE, FALSE, u"%C3%A9"_s},
      {u"\u00E9"_s, FALSE, FALSE, u"%E9"_s},
      {u"a\tb\x7F"_s, TRUE, FALSE, u"a%09b%7F"_s},
      {u"x&y=1"_s, TRUE, TRUE, u"x%26y%3D1"_s},
      {u"\U0001F600"_s, TRUE, FALSE, u"%F0%9F%98%80"_s},
  };
  const CURLEncode coder;
  for (const EncodeCase& c : cases)
    EXPECT_EQ(coder.Encode(c.text, c.utf8, c.reserved), c.expected) << c.text.toStdString();
}

// Only bytes that form a valid character are decoded; the others keep their escape. In "%C3%41"
// the lead byte C3 lacks its second byte and stays, while %41 still becomes "A". "%2541" is
// decoded once, to "%41", and the overlong form "%C0%80" is left alone.
TEST(UrlEncode, DecodesEscapesAndLeavesBrokenOnes) {
  const struct {
    QString text;
    BOOL utf8;
    QString expected;
  } cases[] = {
      {u"%E4%B8%AD"_s, TRUE, u"\u4E2D"_s}, {u"%C3"_s, TRUE, u"%C3"_s},   {u"%C3%41"_s, TRUE, u"%C3A"_s},
      {u"%4G"_s, TRUE, u"%4G"_s},          {u"%2541"_s, TRUE, u"%41"_s}, {u"%E9"_s, FALSE, u"\u00E9"_s},
      {u"a%2"_s, TRUE, u"a%2"_s},          {u"%"_s, FALSE, u"%"_s},      {u"%F0%9F%98%80"_s, TRUE, u"\U0001F600"_s},
      {u"%C0%80"_s, TRUE, u"%C0%80"_s},
  };
  const CURLEncode coder;
  for (const auto& c : cases) EXPECT_EQ(coder.Decode(c.text, c.utf8), c.expected) << c.text.toStdString();
}

TEST(UrlEncode, DecodeUndoesEncode) {
  const CURLEncode coder;
  // Holds a bare "%", which must come back as one: it travels as "%25".
  const QString text = u"100% a&b=c \u4E2D\u6587 /?#"_s;
  EXPECT_EQ(coder.Decode(coder.Encode(text, TRUE, TRUE), TRUE), text);
}

TEST(JumpUrl, ReadsTypeTargetAndValues) {
  const CUtilUrlPaser parser(u"http://web.example/jump.php?jtype=3&url=http://a.example/p.php&id=5"_s);
  EXPECT_TRUE(parser.IsJump());
  EXPECT_EQ(parser.GetJumpType(), u"3"_s);
  // The target's own parameters follow it in the jump address, so the first "&" after it is turned
  // into "?".
  EXPECT_EQ(parser.GetJumpUrl(), u"http://a.example/p.php?id=5"_s);
  EXPECT_EQ(parser.GetValue(u"id"_s), u"5"_s);
  // Starts with old text to show that a failed lookup clears the caller's string.
  QString value = u"old"_s;
  EXPECT_FALSE(parser.GetValue(u"missing"_s, value));
  EXPECT_TRUE(value.isEmpty());
}

TEST(JumpUrl, NameMustFollowASeparator) {
  // "type" must not match the end of "jtype", so the first row finds nothing and the second goes
  // on to "&type=4". A "|" separates as well as "&" does. An empty value still counts as found,
  // and without a jump page no name is found at all.
  const struct {
    QString url;
    QString name;
    BOOL found;
    QString value;
  } cases[] = {
      {u"x/jump.php?jtype=3"_s, u"type"_s, FALSE, {}},       {u"x/jump.php?jtype=3&type=4"_s, u"type"_s, TRUE, u"4"_s},
      {u"x/jump.php?a=1|type=7"_s, u"type"_s, TRUE, u"7"_s}, {u"x/jump.php?type="_s, u"type"_s, TRUE, {}},
      {u"x/page.php?jtype=3"_s, u"jtype"_s, FALSE, {}},
  };
  for (const auto& c : cases) {
    const CUtilUrlPaser parser(c.url);
    QString value;
    EXPECT_EQ(parser.GetValue(c.name, value), c.found) << c.url.toStdString();
    EXPECT_EQ(value, c.value) << c.url.toStdString();
  }
}

TEST(JumpUrl, AddressWithoutJumpPart) {
  // The parameter is there, but the page is not jump.php, so it is ignored.
  const CUtilUrlPaser parser(u"http://web.example/index.php?jtype=3"_s);
  EXPECT_FALSE(parser.IsJump());
  EXPECT_TRUE(parser.GetJumpType().isEmpty());
  EXPECT_TRUE(parser.GetJumpUrl().isEmpty());
}

TEST(JumpUrl, TargetWithUpperCaseSchemeOrNone) {
  // The scheme is matched in either case, and only the first "&" becomes "?"; the one before "d"
  // stays.
  EXPECT_EQ(CUtilUrlPaser(u"jump.php?jtype=1&url=HTTP://A/b&c=1&d=2"_s).GetJumpUrl(), u"HTTP://A/b?c=1&d=2"_s);
  // With no web address to find, everything after "jump.php?" is taken as the target, again with
  // its first "&" changed.
  EXPECT_EQ(CUtilUrlPaser(u"jump.php?jtype=1&x=2"_s).GetJumpUrl(), u"jtype=1?x=2"_s);
}

}  // namespace
