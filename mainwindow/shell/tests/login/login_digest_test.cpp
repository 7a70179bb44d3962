// The password digest and the command-line pieces of a sign-in. Expected digests were
// computed outside this code (MD5 of the code page 936 bytes, at most 32 of them).
#include <gtest/gtest.h>

#include "login/login_digest.h"

namespace {

using namespace Qt::StringLiterals;
using namespace homedeck::login;

struct DigestCase {
  const char16_t* password;
  const char* md5;
};

class PasswordDigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(PasswordDigestTest, IsTheMd5OfAtMost32BytesOfCodePage936AndWipesThePassword) {
  QString password = QString::fromUtf16(GetParam().password);
  EXPECT_EQ(PasswordDigest(password).toHex(), QByteArray(GetParam().md5));
  EXPECT_TRUE(password.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordDigestTest,
    ::testing::Values(DigestCase{u"secret1", "e52d98c459819a11775936d8dfbb7929"},
                      // Two Chinese characters take two bytes each.
                      DigestCase{u"密码abc123", "e088b7f7bf6fd43df089539b2bd11b2f"},
                      // 40 bytes: the digest of the first 32.
                      DigestCase{u"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "357e82db934fc45f4a25b4b83dc8bd19"},
                      // 20 Chinese characters are 40 bytes: the first 16 characters count.
                      DigestCase{u"一二三四五六七八九十一二三四五六七八九十", "f76d094aff37a07b6365b822aa2f05c2"}));

TEST(SignatureTest, DecodesExactly32HexDigitsOfEitherCase) {
  const QByteArray expected = QByteArray::fromHex("e52d98c459819a11775936d8dfbb7929");
  EXPECT_EQ(DecodeSignature(u"e52d98c459819a11775936d8dfbb7929"_s), expected);
  EXPECT_EQ(DecodeSignature(u"E52D98C459819A11775936D8DFBB7929"_s), expected);
  for (const QString& bad : {u"e52d98c459819a11775936d8dfbb792"_s, u"e52d98c459819a11775936d8dfbb79290"_s,
                             u"e52d98c459819a11775936d8dfbb79zz"_s, u"e52d98c459819a11775936d8dfbb7929e5"_s, QString()})
    EXPECT_FALSE(DecodeSignature(bad).has_value()) << bad.toStdString();
}

TEST(ArgumentTest, FindsTheFirstOccurrenceWithoutCase) {
  const QStringList arguments{u"zv"_s, u"/ACCOUNT"_s, u"alice"_s, u"/account"_s, u"bob"_s, u"/Sig"_s};
  EXPECT_EQ(ArgumentValue(arguments, u"/account"_s), u"alice"_s);
  EXPECT_TRUE(HasArgument(arguments, u"/sig"_s));
  // A name given last has no value.
  EXPECT_FALSE(ArgumentValue(arguments, u"/sig"_s).has_value());
  EXPECT_FALSE(HasArgument(arguments, u"/handle"_s));
}

}  // namespace
