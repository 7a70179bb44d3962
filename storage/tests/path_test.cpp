/*
 * Checks the text rules that storage paths and files go through, without touching the disk:
 * joining and splitting, validity of names and relative paths, UTF-8 detection and wildcard
 * matching. Most of the tests walk a table of inputs with expected results, and a failing row
 * prints its input.
 */
#include <gtest/gtest.h>

#include "config/utf8_check.h"
#include "path/storage_path.h"
#include "storage/file_util.h"

using namespace Qt::StringLiterals;

TEST(StoragePath, SeparatorsJoinAndComponents) {
  EXPECT_EQ(StoragePath::NormalizeSeparators(u"a//b\\\\\\c"_s), u"a/b/c"_s);
  EXPECT_EQ(StoragePath::NormalizeSeparators(u"//srv//share"_s), u"/srv/share"_s);
  EXPECT_EQ(StoragePath::NormalizeSeparators(QString()), QString());
  EXPECT_EQ(StoragePath::JoinPath(QString(), u"x.txt"_s), u"x.txt"_s);
  EXPECT_EQ(StoragePath::JoinPath(u"/d/"_s, u"x.txt"_s), u"/d/x.txt"_s);
  EXPECT_EQ(StoragePath::JoinPath(u"/d"_s, u"x.txt"_s), u"/d/x.txt"_s);
  EXPECT_EQ(StoragePath::GetLastComponent(u"/a/b.txt"_s), u"b.txt"_s);
  EXPECT_EQ(StoragePath::GetLastComponent(u"b.txt"_s), u"b.txt"_s);
  // A trailing slash means an empty last component here, whereas GetParentDir drops it first, so
  // /a/b/ has the parent /a and not /a/b.
  EXPECT_EQ(StoragePath::GetLastComponent(u"/a/"_s), QString());
  EXPECT_EQ(StoragePath::GetParentDir(u"/a/b/"_s), u"/a"_s);
  EXPECT_EQ(StoragePath::GetParentDir(u"a\\b\\c"_s), u"a/b"_s);
  EXPECT_EQ(StoragePath::GetParentDir(u"/"_s), QString());
}

TEST(StoragePath, FileNameValidation) {
  struct Case {
    const char16_t* name;
    BOOL valid;
  };
  // Device names are compared without case and up to the first dot: Nul.a.b counts as Nul, while
  // .con has nothing before its dot and com10 has one digit too many. Names made up of dots and
  // spaces alone are refused.
  const Case cases[] = {
      {u"a.txt", 1},   {u"com10", 1},    {u"a.b.c", 1},   {u"x.", 1},   {u"console", 1}, {u".con", 1}, {u"aux", 0},
      {u"Aux.txt", 0}, {u"COM1.log", 0}, {u"Nul.a.b", 0}, {u"lpt3", 0}, {u"con.txt", 0}, {u"a|b", 0},  {u"a/b", 0},
      {u"a\\b", 0},    {u"a:b", 0},      {u"a*", 0},      {u"a?", 0},   {u".", 0},       {u"..", 0},   {u". .", 0},
      {u"", 0},        {u"a\nb", 0},     {u"a\"b", 0},    {u"<x>", 0},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf16(c.name);
    EXPECT_EQ(StoragePath::IsValidFileName(name), c.valid) << name.toStdString();
  }
  // The length is passed explicitly, as fromUtf16 would otherwise stop at the NUL.
  EXPECT_EQ(StoragePath::IsValidFileName(QString::fromUtf16(u"a\0b", 3)), 0);  // a NUL would cut the name
  EXPECT_EQ(StoragePath::IsValidFileName(QString()), 0);
  EXPECT_EQ(StoragePath::IsValidFileName(QString(260, u'a')), 0);
}

TEST(StoragePath, RelativePathRefusesEscapes) {
  struct Case {
    const char16_t* path;
    BOOL valid;
  };
  // Each component has to pass by itself, so sub/nul fails on its second part. A parent step is
  // refused even where it would stay inside the folder, but two dots within a name are accepted.
  const Case cases[] = {
      {u"", 1},     {u"a/b.txt", 1}, {u"a\\b..c\\d", 1}, {u"a\\..\\b", 0}, {u"..\\x.txt", 0}, {u"../x", 0},
      {u"a/..", 0}, {u"a\\.\\b", 0}, {u"a\\*.txt", 0},   {u"a?", 0},       {u"con.txt", 0},   {u" a", 0},
      {u"a ", 0},   {u"C:\\x", 0},   {u"a/.../b", 0},    {u"sub/nul", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoragePath::IsValidRelativePath(QString::fromUtf16(c.path)), c.valid)
        << QString::fromUtf16(c.path).toStdString();
  // A null string is refused, although the empty one in the table is accepted.
  EXPECT_EQ(StoragePath::IsValidRelativePath(QString()), 0);
  EXPECT_EQ(StoragePath::IsValidPathText(QString(300, u'a')), 0);
}

TEST(StorageText, Utf8Check) {
  struct Case {
    const char* bytes;
    int length;
    bool utf8;
  };
  // What counts is the shape of the sequences, not the value they encode: C0 80 passes although it
  // is an overlong form. A sequence cut off at the end fails, as does a NUL byte within the
  // length.
  const Case cases[] = {
      {"abc", 3, true},
      {"abc\0", 4, false},
      {"\xC3\xA9", 2, true},
      {"\xC3", 1, false},
      {"\xC3\x41", 2, false},
      {"\xE2\x82\xAC", 3, true},
      {"\xF0\x9F\x98\x80", 4, true},
      {"\xF8\x80\x80\x80\x80", 5, false},
      {"\x80", 1, false},
      {"\xC0\x80", 2, true},
      {"", 0, true},
      {"\xE2\x82", 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(StrUtil::IsUtf8(c.bytes, c.length), c.utf8) << c.bytes;
}

TEST(StorageText, WildcardMatching) {
  struct Case {
    const char* text;
    const char* pattern;
    BOOL match;
  };
  // For abcabd against *abd the star can't settle for nothing, because c would then meet d; it has
  // to take abc. A question mark stands for exactly one character.
  const Case cases[] = {
      {"a.TXT", "*.txt", 1}, {"abc", "a?c", 1}, {"ac", "a?c", 0},  {"a", "a*", 1},        {"", "**", 1},
      {"b", "*a", 0},        {"", "", 1},       {"a", "", 0},      {"abcabd", "*abd", 1}, {"ab", "a*b*", 1},
      {"", "?", 0},          {"xyz", "x*z", 1}, {"xyz", "X?Z", 1}, {"xy", "x*z", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Util::FileView::MatchWildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    EXPECT_EQ(Util::FileView::MatchWildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match);
  }
  EXPECT_EQ(Util::FileView::MatchWildcard(u"文件.TXT"_s, u"文*.txt"_s), 1);
}
