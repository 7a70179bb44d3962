#include <gtest/gtest.h>

#include "port/codepage.h"

using namespace Qt::StringLiterals;

namespace {

TEST(Codepage936, RoundTripsChineseAsciiAndEuro) {
  const QString text = u"股票 ABC 123 €"_s;
  const QByteArray bytes = port::ToCp936(text);
  // 股 = B9 C9, 票 = C6 B1, euro = 0x80 in the Windows table.
  EXPECT_EQ(bytes.left(4), QByteArray("\xB9\xC9\xC6\xB1", 4));
  EXPECT_EQ(bytes.right(1), QByteArray("\x80", 1));
  EXPECT_EQ(port::FromCp936(bytes), text);
}

TEST(Codepage936, UnmappableAndInvalidNeverFail) {
  EXPECT_EQ(port::ToCp936(u"a😀b"_s), QByteArray("a??b"));
  // A lone lead byte at the end and an invalid pair both decode to replacement characters.
  EXPECT_EQ(port::FromCp936(QByteArray("a\xB9", 2)), u"a\uFFFD"_s);
  EXPECT_TRUE(port::FromCp936(QByteArray()).isEmpty());
}

}  // namespace
