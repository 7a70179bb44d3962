// INI look-ups follow the rules the system's files were written for.
#include <gtest/gtest.h>

#include <cctype>

#include <QFile>
#include <QTemporaryDir>

#include "port/codepage.h"
#include "port/ini_file.h"

using namespace Qt::StringLiterals;

namespace {

// One look-up: a whole file as bytes, the names asked for and the answer. No value means not
// found, while an empty string means found but empty.
struct IniCase {
  const char* name;
  QByteArray file;
  QString section;
  QString key;
  std::optional<QString> expected;
};

class IniRules : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniRules, Lookup) {
  const IniCase& c = GetParam();
  // Parsing starts from raw bytes, so the choice of encoding is tested along with the look-up.
  EXPECT_EQ(port::IniFile::Parse(c.file).Value(c.section, c.key), c.expected) << c.name;
}

// Data with NUL bytes needs an explicit size, or the literal would end at the first one. The
// UTF-16 case has 16 bytes, a 2-byte mark and seven units, the last being 2D 4E for U+4E2D. The
// 17-byte case ends in half a unit, which becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    WindowsRules, IniRules,
    ::testing::Values(
        IniCase{"plain", "[a]\ndll=x.so\n", u"a"_s, u"dll"_s, u"x.so"_s},
        IniCase{"names ignore case", "[Filter]\nDLL=x\n", u"fILTER"_s, u"dll"_s, u"x"_s},
        IniCase{"blanks around names and values", "  [ a ]  \r\n  dll  =  x y  \r\n", u"a"_s, u"dll"_s, u"x y"_s},
        IniCase{"double quotes dropped", "[a]\nk=\" q \"\n", u"a"_s, u"k"_s, u" q "_s},
        IniCase{"single quotes dropped", "[a]\nk='q'\n", u"a"_s, u"k"_s, u"q"_s},
        IniCase{"unmatched quotes kept", "[a]\nk=\"q'\n", u"a"_s, u"k"_s, u"\"q'"_s},
        IniCase{"a lone quote kept", "[a]\nk=\"\n", u"a"_s, u"k"_s, u"\""_s},
        IniCase{"no inline comments", "[a]\nk=v ; note\n", u"a"_s, u"k"_s, u"v ; note"_s},
        IniCase{"comment lines skipped", "[a]\n;k=1\nk=2\n", u"a"_s, u"k"_s, u"2"_s},
        IniCase{"first key wins", "[a]\nk=1\nk=2\n", u"a"_s, u"k"_s, u"1"_s},
        IniCase{"first section wins", "[a]\nx=1\n[a]\nk=2\n", u"a"_s, u"k"_s, std::nullopt},
        IniCase{"value may hold '='", "[a]\nk=a=b\n", u"a"_s, u"k"_s, u"a=b"_s},
        IniCase{"key without '='", "[a]\nk\n", u"a"_s, u"k"_s, u""_s},
        IniCase{"empty value", "[a]\nk=\n", u"a"_s, u"k"_s, u""_s},
        IniCase{"missing key", "[a]\nk=1\n", u"a"_s, u"j"_s, std::nullopt},
        IniCase{"missing section", "[a]\nk=1\n", u"b"_s, u"k"_s, std::nullopt},
        IniCase{"keys of another section", "[a]\n[b]\nk=1\n", u"a"_s, u"k"_s, std::nullopt},
        IniCase{"keys above any header", "k=1\n[a]\n", u""_s, u"k"_s, u"1"_s},
        IniCase{"header without ']' is a key line", "[a]\n[b=1\n", u"a"_s, u"[b"_s, u"1"_s},
        IniCase{"UTF-8 mark", "\xEF\xBB\xBF[a]\nk=\xE4\xB8\xAD\n", u"a"_s, u"k"_s, u"中"_s},
        IniCase{"UTF-16 mark", QByteArray("\xFF\xFE[\0a\0]\0\n\0k\0=\0-\x4E", 16), u"a"_s, u"k"_s, u"中"_s},
        IniCase{"code page 936 otherwise", "[a]\nk=\xD6\xD0\n", u"a"_s, u"k"_s, u"中"_s},
        IniCase{"odd UTF-16 tail read safely", QByteArray("\xFF\xFE[\0a\0]\0\n\0k\0=\0v\0X", 17), u"a"_s, u"k"_s,
                u"v\uFFFD"_s}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "key without '='" becomes
      // key_without____. Case names must still differ after this replacement.
      std::string name = info.param.name;
      // The cast in the loop matters because isalnum is undefined for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(IniFile, ReadStringCutsToTheCapacityAndFallsBack) {
  const auto ini = port::IniFile::Parse("[a]\nk=abcdef\n");
  // The capacity includes room for a terminator, so 4 keeps three characters.
  EXPECT_EQ(ini.ReadString(u"a"_s, u"k"_s, {}, 4), u"abc"_s);
  EXPECT_EQ(ini.ReadString(u"a"_s, u"k"_s, {}, 260), u"abcdef"_s);
  // The fallback is cut by the same rule: 5 leaves four characters.
  EXPECT_EQ(ini.ReadString(u"a"_s, u"x"_s, u"fallback"_s, 5), u"fall"_s);
  // With capacity 0 there is no room even for the terminator, and the length must not wrap below
  // zero.
  EXPECT_EQ(ini.ReadString(u"a"_s, u"k"_s, {}, 0), QString());
}

TEST(IniFile, LoadReadsAFileAndRefusesAMissingOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"config.ini"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[s]\r\nproc=Run\r\n");
  // Closing writes out the buffered bytes, which Load could otherwise miss when it reads the path.
  file.close();
  const auto ini = port::IniFile::Load(path);
  // This stops the test on failure because the next line dereferences the result.
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->Value(u"s"_s, u"proc"_s), u"Run"_s);
  EXPECT_FALSE(port::IniFile::Load(dir.filePath(u"missing.ini"_s)));
}

}  // namespace
