// Size texts, short names and the icon cache of file-transfer items.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "display/file_display.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
using talkpane::FormatFileSize;
using talkpane::GetFileIconPath;
using talkpane::ShortenFileName;

namespace {

TEST(FormatFileSizeTest, KilobytesThenMegabytesThenGigabytes) {
  // Kilobytes are cut, megabytes and gigabytes rounded: 1048575 / 1024 is 1023.99 and shows
  // 1023KB, while 10484736, 1024 bytes short of 10 MB, shows 10.00MB. The decimals drop to one at
  // 10 MB and to none at 100 MB. The last case is the largest DWORD.
  const struct {
    DWORD bytes;
    const char16_t* text;
  } cases[] = {
      {0, u"0KB"},           {1023, u"0KB"},          {1024, u"1KB"},           {1048575, u"1023KB"},
      {1048576, u"1.00MB"},  {1572864, u"1.50MB"},    {10484736, u"10.00MB"},   {10485760, u"10.0MB"},
      {104857600, u"100MB"}, {1073741824, u"1.00GB"}, {4294967295u, u"4.00GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.bytes), QString::fromUtf16(c.text)) << c.bytes;
}

TEST(ShortenFileNameTest, LongStemsAreCutAroundTheEllipsis) {
  // A stem over 8 characters keeps its first four and last three. An underscore can start the
  // ending when there is no dot, and a name with neither mark stays whole at any length.
  const struct {
    const char16_t* name;
    const char16_t* shortened;
  } cases[] = {
      {u"report.txt", u"report.txt"},
      {u"abcdefgh.txt", u"abcdefgh.txt"},  // a stem of 8 stays
      {u"abcdefghi.txt", u"abcd...ghi.txt"},
      {u"annual_report_2011.xls", u"annu...011.xls"},
      {u"abcdefghijk_123", u"abcd...ijk_123"},
      {u"averyveryverylongnamewithoutmarks", u"averyveryverylongnamewithoutmarks"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortenFileName(QString::fromUtf16(c.name)), QString::fromUtf16(c.shortened))
        << QString::fromUtf16(c.name).toStdString();
}

class FileIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    (void)StorageBase::FileView::DeleteFileView(u"GlobalDataMisc:"_s);
    ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.path(), u"GlobalDataMisc:"_s, 0, 0));
  }
  void TearDown() override { (void)StorageBase::FileView::DeleteFileView(u"GlobalDataMisc:"_s); }

  QTemporaryDir m_dir;
};

TEST_F(FileIconTest, CachedPictureIsAnsweredAsItStands) {
  ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"icons"_s));
  QFile cached(m_dir.filePath(u"icons/xyz.bmp"_s));
  ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
  cached.close();
  // The extension is what follows the last dot, else the underscore, else the whole name.
  for (const QString& name : {u"/home/u/a.b.xyz"_s, u"plain.xyz"_s, u"name_xyz"_s, u"xyz"_s})
    EXPECT_EQ(GetFileIconPath(name), u"GlobalDataMisc:icons\\xyz.bmp"_s) << name.toStdString();
}

TEST_F(FileIconTest, PeerExtensionsThatAreNoShortWordNameNoCacheFile) {
  // After the last dot these leave a path separator, format marks, too long a word or nothing at
  // all.
  for (const QString& name : {u"a.b/../../evil"_s, u"x.%s%n"_s, u"x.toolongextension123"_s, u"x."_s, u"x.b\\..\\c"_s})
    EXPECT_TRUE(GetFileIconPath(name).isEmpty()) << name.toStdString();
  // Asking must not create anything either, not even the icons folder.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

}  // namespace
