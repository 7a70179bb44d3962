/*
 * Checks how updates of message chains become the rows of the box, without any window. A row
 * gathers the counts of several chains, goes when they are all empty, and a new one is put on top.
 * The fixture's look-up supplies each row's text, or refuses it, and `shown` turns the rows into
 * short strings to compare.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "msgbox/msg_rows.h"

using namespace notibar;
using namespace Qt::StringLiterals;

namespace {

struct Rows : ::testing::Test {
  // Rows from top to bottom as "number/main/count".
  QStringList shown() const {
    QStringList out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const MsgRow& row = rows.At(i);
      out << u"%1/%2/%3"_s.arg(row.number).arg(row.mainType).arg(row.Count());
    }
    return out;
  }
  void add(const QString& main, const QString& sub, const QString& key, DWORD count, DWORD msgId = 1) {
    rows.Update(main, sub, key, msgId, count, true);
  }
  // `count` is the number of messages left in the chain, not the number taken away.
  void remove(const QString& main, const QString& sub, const QString& key, DWORD count) {
    rows.Update(main, sub, key, 0, count, false);
  }

  // Declared before `rows`, whose look-up reads it at each call, so a test can switch it at any
  // time.
  bool contactsKnown = true;
  MsgRows rows{[this](const QString& main, const QString&, DWORD number) -> std::optional<RowLook> {
    if (main == u"buddy" && !contactsKnown) return std::nullopt;
    return RowLook{u"%1(%2)"_s.arg(main, QString::number(number)), {}};
  }};
};

TEST_F(Rows, VerificationMessagesOfEveryChainShareOneRow) {
  add(u"system"_s, u"3"_s, u"100"_s, 1);
  add(u"system"_s, u"3"_s, u"200"_s, 1);
  add(u"system"_s, u"3"_s, u"100"_s, 2);
  // An update replaces its chain's count: chain 100 goes from 1 to 2, and with the 1 of chain 200
  // the row shows 3, not 4.
  EXPECT_EQ(shown(), QStringList{u"2000/system/3"_s});
  remove(u"system"_s, u"3"_s, u"100"_s, 0);
  EXPECT_EQ(shown(), QStringList{u"2000/system/1"_s});
  remove(u"system"_s, u"3"_s, u"200"_s, 0);
  EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Rows, ABuddysRowStaysWhileItsChainHoldsMessages) {
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 2);
  add(u"group"_s, u"groupmsg"_s, u"9"_s, 1);
  // One message is left of two, so the row stays in its place under the newer group row.
  remove(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  EXPECT_EQ(shown(), (QStringList{u"9/group/1"_s, u"7/buddy/1"_s}));
  remove(u"buddy"_s, u"ccmsg"_s, u"7"_s, 0);
  EXPECT_EQ(shown(), QStringList{u"9/group/1"_s});
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);  // back, on top
  EXPECT_EQ(shown(), (QStringList{u"7/buddy/1"_s, u"9/group/1"_s}));
}

TEST_F(Rows, TheSystemRowGoesAloneWhenItsMessagesAreRead) {
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  add(u"system"_s, u"imsysmsg"_s, u"0"_s, 1);
  add(u"system"_s, u"imsysmsg"_s, u"5"_s, 1);
  EXPECT_EQ(shown(), (QStringList{u"319/system/2"_s, u"7/buddy/1"_s}));
  // Keys 0 and 5 are counted apart, so reading one leaves the other's message in the row.
  remove(u"system"_s, u"imsysmsg"_s, u"0"_s, 0);
  EXPECT_EQ(shown(), (QStringList{u"319/system/1"_s, u"7/buddy/1"_s}));
  remove(u"system"_s, u"imsysmsg"_s, u"5"_s, 0);
  EXPECT_EQ(shown(), QStringList{u"7/buddy/1"_s});
}

TEST_F(Rows, ABuddyWithoutContactInformationGetsNoRow) {
  contactsKnown = false;
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  EXPECT_EQ(rows.size(), 0u);
  remove(u"buddy"_s, u"ccmsg"_s, u"7"_s, 0);  // nothing to remove
  EXPECT_EQ(rows.size(), 0u);
}

TEST_F(Rows, TheRowKeepsTheLatestMessageAndItsFirstLook) {
  add(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 41);
  // Another sub type with the same number joins the row: the counts add up to 2 and the message id
  // moves on to 42.
  add(u"group"_s, u"teachmsg"_s, u"9"_s, 1, 42);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.At(0).msgId, 42u);
  EXPECT_EQ(rows.At(0).subType, u"groupmsg"_s);
  EXPECT_EQ(rows.At(0).text, u"group(9)"_s);
  EXPECT_EQ(rows.At(0).Count(), 2u);
}

TEST(MsgRowNumbers, KeyTextsAndBoxHeights) {
  // Leading blanks and a plus sign are skipped and reading stops at the first non-digit, so "
  // +007x" gives 7. Text without digits gives 0.
  const std::pair<QString, DWORD> keys[] = {
      {u"12345"_s, 12345}, {u"  +007x"_s, 7}, {u""_s, 0}, {u"abc"_s, 0}, {u"4294967295"_s, 4294967295u}};
  for (const auto& [text, number] : keys) EXPECT_EQ(ParseKeyNumber(text), number) << text.toStdString();
  EXPECT_EQ(BoxHeight(3), 130);
  EXPECT_EQ(BoxHeight(0), 70);
}

}  // namespace
