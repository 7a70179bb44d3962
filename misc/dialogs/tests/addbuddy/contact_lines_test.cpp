/*
 * Runs tables of input and expected text through the helpers that compute an age, shorten or wrap
 * a sign and split a person off a message, then opens a message dialog to see that split turned
 * into a link.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextBrowser>

#include "addbuddy/contact_lines.h"
#include "addbuddy/msg_dlg.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;

namespace {

// The age is the difference of calendar years: birth in 1889 counts as 1910 and gives 116, and
// birth in 2030 gives 0, not a negative number.
TEST(ContactLinesTest, AgeCountsFromTheBirthYearAndFrom1910AtTheEarliest) {
  constexpr INT64 kDay = 86400;
  const struct {
    INT64 birth;
    int age;
  } cases[] = {
      {0, 56},                          // 1970
      {364 * kDay + 86399, 56},         // the last second of 1970
      {365 * kDay, 55},                 // 1971
      {-80 * 366 * kDay, 2026 - 1910},  // before 1910
      {60LL * 366 * kDay, 0},           // a later year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.birth);
    EXPECT_EQ(AgeInYear(c.birth, 2026), c.age);
  }
}

TEST(ContactLinesTest, ALongSignIsShortenedWithAnEllipsis) {
  // Ten units a character: 120 holds twelve, the last gives way to the dots and eleven stay. The
  // dots themselves are not counted in the width.
  const auto width = [](const QString& text) { return int(text.size()) * 10; };
  const struct {
    QString sign;
    int available;
    QString shown;
  } cases[] = {
      {u"短签名"_s, 100, u"短签名"_s},
      {u"abcdefghijklmnop"_s, 120, u"abcdefghijk..."_s},
      // Never below ten characters before the last one gives way.
      {u"abcdefghijklmnop"_s, 40, u"abcdefghi..."_s},
      {u"abcdefghijk"_s, 100, u"abcdefghi..."_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sign.toStdString());
    EXPECT_EQ(FitSign(c.sign, width, c.available), c.shown);
  }
}

// Of 45 characters two lines of twenty stay and the last five become dots.
TEST(ContactLinesTest, ASignOfMoreThanTwentyCharactersTakesTwoLines) {
  const QString twenty = u"一二三四五六七八九十一二三四五六七八九十"_s;
  const struct {
    QString sign;
    QString shown;
  } cases[] = {
      {twenty, twenty},
      {twenty + u"甲乙"_s, twenty + u"\r\n甲乙"_s},
      {twenty + twenty + u"甲乙丙丁戊"_s, twenty + u"\r\n"_s + twenty + u"..."_s},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapSign(c.sign), c.shown);
}

TEST(ContactLinesTest, AMessageStartingWithAPersonLinksThatPerson) {
  const auto link = SplitPersonLink(u"张三(12345) 已经是您的好友了。"_s);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->linkText, u"张三(12345)"_s);
  EXPECT_EQ(link->uin, 12345u);
  EXPECT_EQ(link->rest, u" 已经是您的好友了。"_s);
  EXPECT_FALSE(SplitPersonLink(u"您不能添加自己为好友。"_s));
  // A closing bracket without an opening one before it names nobody.
  EXPECT_FALSE(SplitPersonLink(u")开头"_s));
}

TEST(MsgDlgTest, ThePersonPartBecomesALinkAndNamesStayText) {
  CMsgDlg* dialog = CMsgDlg::Open(u"<b>张三</b>(12345) 已经是您的好友了。"_s, ServiceSource());
  ASSERT_NE(dialog, nullptr);
  // The name's tags are still readable in the plain text, so they were not taken as markup.
  EXPECT_EQ(dialog->View().Browser()->toPlainText(), u" <b>张三</b>(12345) 已经是您的好友了。"_s);
  ASSERT_EQ(dialog->View().Links().size(), 1u);
  EXPECT_EQ(dialog->View().Links()[0].kind, sundrix::notices::kContactLink);
  EXPECT_EQ(BaseData::ReadStr(dialog->View().Links()[0].data.get(), u"key"), u"12345"_s);
  (void)dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kIdMsgClose, BN_CLICKED), 0);
  // The window is gone; the object deletes itself from the event loop.
  QCoreApplication::sendPostedEvents();
}

}  // namespace
