/*
 * Runs PathUtil's string functions over tables of Windows and Unix style paths, then checks the
 * folders it creates on a real disk. Each row's input goes into the failure message, so a failing
 * row can be told from its neighbours. The cleaning test passes its results back to the two
 * validators, which ties the three functions together: a stricter name rule needs a matching
 * change in the cleaning. The last test redirects the user folders to a temporary directory and
 * has to do so before it asks for the first root.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace {

TEST(PathParts, NameTitleExtDir) {
  struct Case {
    QString path, name, title, ext, dir;
  };
  // Title and extension part at the last dot of the name, so b.tar.gz gives b.tar and gz, while
  // the dot in dir.old must not count. A trailing separator leaves the name empty, yet the
  // directory is still the parent: /home/u/dir/ gives /home/u/.
  const Case cases[] = {
      {u"C:\\dir.old\\readme"_s, u"readme"_s, u""_s, u""_s, u"C:\\dir.old\\"_s},
      {u"C:\\a\\b.tar.gz"_s, u"b.tar.gz"_s, u"b.tar"_s, u"gz"_s, u"C:\\a\\"_s},
      {u"a/b/c.txt"_s, u"c.txt"_s, u"c"_s, u"txt"_s, u"a/b/"_s},
      {u"c.txt"_s, u"c.txt"_s, u"c"_s, u"txt"_s, u""_s},
      {u"/home/u/dir/"_s, u""_s, u""_s, u""_s, u"/home/u/"_s},
      {u""_s, u""_s, u""_s, u""_s, u""_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathUtil::GetFileName(c.path), c.name) << c.path.toStdString();
    EXPECT_EQ(PathUtil::GetFileTitle(c.path), c.title) << c.path.toStdString();
    EXPECT_EQ(PathUtil::GetFileExt(c.path), c.ext) << c.path.toStdString();
    EXPECT_EQ(PathUtil::GetDirName(c.path), c.dir) << c.path.toStdString();
  }
}

TEST(PathParts, SeparatorNormalisation) {
  EXPECT_EQ(PathUtil::NormalizeSeparators(u"a//b\\\\c/"_s), u"a/b/c/"_s);
  // A run of separators shrinks to one slash, except at the start, where three backslashes become
  // two slashes: a leading pair marks a network path and must survive.
  EXPECT_EQ(PathUtil::NormalizeSeparators(u"\\\\\\srv\\x"_s), u"//srv/x"_s);
  EXPECT_EQ(PathUtil::NormalizeSeparators(u"/a"_s), u"/a"_s);
  EXPECT_EQ(PathUtil::NormalizeSeparators(QString()), QString());
  QString p = u"a\\b\\c/d"_s;
  // Works in place and returns how many backslashes it replaced; the slash already in the text is
  // not counted, hence 2 and not 3.
  EXPECT_EQ(PathUtil::ToSlashes(p), 2);
  EXPECT_EQ(p, u"a/b/c/d"_s);
}

TEST(PathRules, FileNames) {
  struct Case {
    QString name;
    bool valid;
  };
  // The device name is compared, ignoring case, with the text before the first dot and without its
  // trailing blank: com1.tar.gz and "nul .log" are refused, while .con has nothing before its dot
  // and passes.
  const Case cases[] = {
      {u"con"_s, false},    {u"CON.txt"_s, false},       {u"com1.tar.gz"_s, false},  {u"nul .log"_s, false},
      {u"clock$"_s, false}, {u"lpt9"_s, false},          {u".con"_s, true},          {u"console"_s, true},
      {u"a..b"_s, true},    {u"com0"_s, true},           {u"..."_s, false},          {u". ."_s, false},
      {u"a?b"_s, false},    {u"a:b"_s, false},           {u"a\"b"_s, false},         {u"a/b"_s, false},
      {u""_s, false},       {QString(260, u'x'), false}, {QString(256, u'x'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(PathUtil::IsValidFileName(c.name), c.valid) << c.name.toStdString();
}

TEST(PathRules, Paths) {
  struct Case {
    QString path;
    bool valid;
    bool safeRelative;
  };
  // No row is safe without being valid too. A parent step is refused even in a\..\b, which would
  // resolve to b inside the folder.
  const Case cases[] = {
      {u"C:\\Program\\x.txt"_s, true, false},  // drive prefix: valid, but not relative
      {u"C:x.txt"_s, false, false},
      {u"a\\b:c"_s, false, false},
      {u" a.txt"_s, false, false},
      {u"C:\\a\\con\\b"_s, false, false},
      {u"a\\b.c"_s, true, true},
      {u"image/1.png"_s, true, true},
      {u"a\\..\\b"_s, false, false},
      {u"../b"_s, false, false},
      {u"a/*.png"_s, false, false},
      {u"a?.png"_s, false, false},
      {u"/etc/passwd"_s, true, false},     // absolute rest escapes its folder
      {u"\\\\srv\\share"_s, true, false},  // network path
      {u"x:\\evil"_s, true, false},        // drive letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathUtil::IsValidPath(c.path), c.valid) << c.path.toStdString();
    EXPECT_EQ(PathUtil::IsSafeRelativePath(c.path), c.safeRelative) << c.path.toStdString();
  }
}

TEST(PathRules, SafeBaseNameOfPeerNames) {
  const QString emoji = u"\U0001F600"_s;  // four bytes of UTF-8, two UTF-16 units
  struct Case {
    QString name, safe;
  };
  // The reserved-name underscore counts towards the 255 bytes: "_con." takes 5 and leaves room for
  // 250 letters. For the emoji, 63 times 4 is 252 and one more would need 256. The literal with
  // \x01 is in two pieces because the hex escape would otherwise swallow the b after it.
  const Case cases[] = {
      {u"../x"_s, u"x"_s},
      {u"a\\b"_s, u"b"_s},
      {u"..\\..\\evil.exe"_s, u"evil.exe"_s},
      {u"dir/sub/"_s, u"_"_s},
      {u"con"_s, u"_con"_s},
      {u"CON.txt"_s, u"_CON.txt"_s},
      {u" lpt1 .tar.gz"_s, u"_lpt1 .tar.gz"_s},
      {u"console.txt"_s, u"console.txt"_s},
      {u"a\x01"
       u"b\tc\x7f\u0085d"_s,
       u"a_b_c__d"_s},
      {u"a?b|c<d>e:f*g\"h"_s, u"a_b_c_d_e_f_g_h"_s},
      {u"."_s, u"_"_s},
      {u".."_s, u"_"_s},
      {u"..."_s, u"_"_s},
      {u" . . "_s, u"_"_s},
      {u""_s, u"_"_s},
      {u"  report.pdf  "_s, u"report.pdf"_s},
      {u".profile"_s, u".profile"_s},
      {u"照片.jpg"_s, u"照片.jpg"_s},
      {QString(300, u'x'), QString(255, u'x')},
      {QString(150, u'\u00e9'), QString(127, u'\u00e9')},  // two bytes each: 254 of 255
      {QString(100, u'\u4e2d'), QString(85, u'\u4e2d')},   // three bytes each
      {emoji.repeated(70), emoji.repeated(63)},            // a pair is never split
      {QString(254, u'x') + u" y"_s, QString(254, u'x')},  // the cut leaves a blank: dropped
      {u"con."_s + QString(300, u'a'), u"_con."_s + QString(250, u'a')},
  };
  for (const auto& c : cases) {
    const QString safe = PathUtil::SafeBaseName(c.name);
    EXPECT_EQ(safe, c.safe) << c.name.toStdString();
    EXPECT_TRUE(PathUtil::IsValidFileName(safe)) << c.name.toStdString();
    EXPECT_TRUE(PathUtil::IsSafeRelativePath(safe)) << c.name.toStdString();
    EXPECT_LE(safe.toUtf8().size(), 255) << c.name.toStdString();
  }
}

TEST(AliasPath, SplitsAndRefuses) {
  QString prefix, rest;
  EXPECT_TRUE(PathUtil::SplitAliasPath(u"UserDataRoot:\\image/1.png"_s, prefix, rest));
  EXPECT_EQ(prefix, u"UserDataRoot:"_s);
  EXPECT_EQ(rest, u"image/1.png"_s);

  // Marker values show that a drive path counts as no alias and leaves both outs alone, so a false
  // result does not tell by itself whether they were written.
  prefix = u"p"_s;
  rest = u"r"_s;
  EXPECT_FALSE(PathUtil::SplitAliasPath(u"C:\\x"_s, prefix, rest));
  EXPECT_EQ(prefix, u"p"_s);
  EXPECT_EQ(rest, u"r"_s);

  // Both outs are written, the result says whether the rest is safe.
  EXPECT_FALSE(PathUtil::SplitAliasPath(u"UserDataRoot:\\\\srv\\x"_s, prefix, rest));
  EXPECT_EQ(rest, u"//srv/x"_s);
  EXPECT_FALSE(PathUtil::SplitAliasPath(u"UserDataRoot:..\\..\\etc"_s, prefix, rest));
  // One separator after the colon is dropped, which would leave c:/x here, a drive path and
  // therefore refused.
  EXPECT_FALSE(PathUtil::SplitAliasPath(u"UserDataRoot:/c:/x"_s, prefix, rest));
  EXPECT_FALSE(PathUtil::SplitAliasPath(u"UserDataRoot://etc/passwd"_s, prefix, rest));

  EXPECT_EQ(PathUtil::GetAliasFileName(u"Skin:a\\b.bmp"_s), u"b.bmp"_s);
  EXPECT_EQ(PathUtil::GetAliasFileTitle(u"Skin:a\\b.bmp"_s), u"b"_s);
  EXPECT_EQ(PathUtil::GetAliasFileExt(u"Skin:a\\b.bmp"_s), u"bmp"_s);
  EXPECT_EQ(PathUtil::GetAliasFileName(u"plain/c.txt"_s), u"c.txt"_s);
  EXPECT_EQ(PathUtil::GetAliasFileName(QString()), QString());
}

TEST(SpecialFolders, LayoutUnderUserFolders) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
  // QFile::open does not create missing folders, so the config folder has to exist before
  // user-dirs.dirs is written.
  QDir().mkpath(home.filePath(u"config"_s));
  QFile dirs(home.filePath(u"config/user-dirs.dirs"_s));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(home.filePath(u"docs"_s)) + "\"\n");
  dirs.close();

  const QString appData = PathUtil::GetAppDataRoot();
  EXPECT_EQ(appData, home.filePath(u"data/ZV/"_s));
  EXPECT_EQ(PathUtil::GetCacheRoot(), appData + u"ZV/"_s);
  EXPECT_EQ(PathUtil::GetUsersRoot(), appData + u"Users/"_s);
  // Nothing in this test creates these folders, so asking for the roots must have done it.
  EXPECT_TRUE(QFileInfo(appData + u"ZV"_s).isDir());
  EXPECT_TRUE(QFileInfo(appData + u"Users"_s).isDir());
  EXPECT_EQ(PathUtil::GetDocumentsRoot(), home.filePath(u"docs/My ZV Files/"_s));
  EXPECT_TRUE(QFileInfo(home.filePath(u"docs/My ZV Files"_s)).isDir());

  const QString programDir = PathUtil::GetProgramDir();
  EXPECT_TRUE(programDir.endsWith(u'/'));
  EXPECT_EQ(PathUtil::GetDirName(PathUtil::GetProgramPath()), programDir);
  EXPECT_EQ(PathUtil::GetSkinDir(), programDir + u"Skin/"_s);
  EXPECT_EQ(PathUtil::GetDataDir(), programDir + u"Data/"_s);

  qputenv("XDG_DATA_HOME", oldData);
  qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
