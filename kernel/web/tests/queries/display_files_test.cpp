// Picture file names, group level names from the level file, and gender texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "kernel/web/display_files.h"
#include "kernel/web/misc_util.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "shared/service_source.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

// Checks functions that turn codes into picture paths, level names and gender texts. The picture
// test needs no set-up, since its paths are compared as text. The level test first maps a storage
// name to a temporary folder and writes the level file there, and the gender test first stores its
// texts in the configuration, because those functions look their data up by name.
TEST(DisplayFiles, PictureNamesByCode) {
  const ServiceSource noServices;
  const QString icons = u"platformsys:Misc\\"_s;
  // Bar names are the code plus one in three digits, so 3 gives 004, and the unknown code 9 falls
  // back to 001. For the right-hand tag the first true argument wins: blacklist, then prevent,
  // then visible. Codes without a picture give an empty string, as do the group icons when there
  // is no service.
  const std::pair<QString, QString> cases[] = {
      {MiscUtilKernel::GetBlueBarFile(0), icons + u"BlueBar001.png"_s},
      {MiscUtilKernel::GetBlueBarFile(3), icons + u"BlueBar004.ico"_s},
      {MiscUtilKernel::GetBlueBarFile(4), icons + u"BlueBar005.png"_s},
      {MiscUtilKernel::GetBlueBarFile(9), icons + u"BlueBar001.png"_s},
      {MiscUtilKernel::GetGenderHeadFile2(7), u"platformsys:Head\\7.jpg"_s},
      {ContactUtil::GetHeadFile2(noServices, 10001, 7), u"platformsys:Head\\7.jpg"_s},  // no custom head
      {ContactUtil::GetDefaultHeadFile(1, 0), u"platformsys:Head\\1_40.bmp"_s},
      {ContactUtil::GetDefaultHeadFile(1, 1), u"platformsys:Head\\1_16.bmp"_s},
      {ContactUtil::GetDefaultHeadFile(1, 2), QString()},
      {ContactUtil::GetTraditionalHeadFile(2), icons + u"trad_girl.bmp"_s},
      {ContactUtil::GetTraditionalHeadFile(0), icons + u"trad_boy.bmp"_s},
      {ContactUtil::GetStatusMiniIconFile(5), u"platformsys:UnvisibleMini.bmp"_s},
      {ContactUtil::GetStatusMiniIconFile(1), QString()},
      {ContactUtil::GetStatusTagFile(3), icons + u"AwayTag.png"_s},
      {ContactUtil::GetStatusTagFile(0), QString()},
      {ContactUtil::GetRightTagFile(TRUE, TRUE, TRUE), icons + u"BlacklistTag.bmp"_s},
      {ContactUtil::GetRightTagFile(FALSE, TRUE, TRUE), icons + u"PreventTag.bmp"_s},
      {ContactUtil::GetRightTagFile(FALSE, FALSE, TRUE), icons + u"VisibleTag.bmp"_s},
      {ContactUtil::GetRightTagFile(FALSE, FALSE, FALSE), QString()},
      {ContactUtil::GetContactPropFile(FALSE, TRUE), icons + u"EmailProp.bmp"_s},
      {GroupUtil::GetGroupFlagIconFile(FALSE, TRUE), icons + u"GroupPreventMsg.bmp"_s},
      {GroupUtil::GetGroupVipIconFile(noServices, 12345), QString()},
      {GroupUtil::GetGroupPreventMsgIconFile(noServices, 12345), QString()},
      {ContactUtil::GetGroupHeadFile(noServices, 12345),
       StorageBase::File::ConvertToPureFile(PathUtil::GetSkinDir() + u"Main/group.bmp"_s)},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
  EXPECT_EQ(MiscUtilKernel::GetEmptyTextChecked(), QString());
}

TEST(DisplayFiles, GroupLevelNames) {
  QTemporaryDir dir;
  (void)StorageBase::FileView::DeleteFileView(u"GlobalDataMisc:"_s);
  // Any view with this name was deleted just before, so the name now leads to this temporary
  // folder.
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, dir.path(), u"GlobalDataMisc:"_s, 0, 0));
  // The same call finds a name further down, so a miss must not be remembered once the file has
  // appeared.
  EXPECT_EQ(GroupUtil::GetGroupLevelName(1), QString());  // no file
  QFile file(dir.filePath(u"group-level.xml"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Covers the awkward shapes: a level without an id around one that has an id, levels nested
  // three deep, and an id with a leading zero.
  file.write(
      u"<levels>"
      "<level value=\"skipped\"><level id=\"9\" value=\"hidden\"/></level>"
      "<level id=\"1\" value=\"初级\"><level id=\"5\" value=\"二段\"><level id=\"6\" value=\"甲\"/></level>"
      "<level id=\"07\" value=\"零七\"/></level>"
      "<level id=\"2\" value=\"中级\"/>"
      "</levels>"_s.toUtf8());
  // Closing flushes the written text, so the lookups below read the whole file.
  file.close();
  // A nested level is named by its path from the top: 6 lies in 5, which lies in 1, so the three
  // names are joined with hyphens. 7 finds nothing because "07" does not match it, 9 because its
  // parent has no id, and 3 because it does not occur.
  const std::pair<int, QString> cases[] = {{1, u"初级"_s}, {2, u"中级"_s}, {5, u"初级-二段"_s}, {6, u"初级-二段-甲"_s},
                                           {7, QString()}, {9, QString()}, {3, QString()}};
  for (const auto& [level, name] : cases) EXPECT_EQ(GroupUtil::GetGroupLevelName(level), name) << level;
}

TEST(DisplayFiles, GenderTexts) {
  ComPtr<IBaseData> texts;
  ASSERT_TRUE(BaseData::CreateData(texts.Put()));
  texts->SetStr(u"GenderMale", u"男");
  texts->SetStr(u"GenderFemale", u"女");
  texts->SetStr(u"GenderUnknown", u"未知");
  // The texts must be stored before the first lookup below, which reads them from this
  // configuration.
  ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0), S_OK);
  // Any code other than 1 and 2 gets the unknown text, as 7 shows.
  const std::pair<BYTE, QString> cases[] = {{1, u"男"_s}, {2, u"女"_s}, {0, u"未知"_s}, {7, u"未知"_s}};
  // The cast makes a failure print the code as a number; a BYTE would be printed as a character.
  for (const auto& [gender, text] : cases) EXPECT_EQ(MiscUtilKernel::GetGenderText(gender), text) << int(gender);
}
