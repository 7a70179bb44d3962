#include <gtest/gtest.h>

#include <QImageReader>

#include "manager/tray_pictures.h"

using namespace notibar;
using namespace Qt::StringLiterals;

namespace {

TEST(TrayPictures, EveryStatusIconOfTheSkinLoads) {
  for (const UINT statusIcon : {kIconOnline, kIconOffline, kIconBusy, kIconAway, kIconInvisible}) {
    const QString file = StatusIconFile(statusIcon);
    EXPECT_FALSE(QImageReader(file).read().isNull()) << file.toStdString();
  }
}

TEST(TrayPictures, MessageFramesAreFivePicturesAndAnEmptySlot) {
  for (const QString& mainType : {u"group"_s, u"discuss"_s, u"system"_s}) {
    const std::vector<QIcon> frames = MessageFrames(mainType, u"9"_s, nullptr);
    ASSERT_EQ(frames.size(), 6u) << mainType.toStdString();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(frames[i].isNull()) << mainType.toStdString() << i;
    EXPECT_TRUE(frames[5].isNull());
  }
  EXPECT_TRUE(MessageFrames(u"mobile"_s, u"9"_s, nullptr).empty());
  // Without the contact information there is no head picture.
  EXPECT_TRUE(MessageFrames(u"buddy"_s, u"7"_s, nullptr).empty());
  ClearPictureCache();
}

TEST(TrayPictures, StatusIconsOfOwnStatuses) {
  const std::pair<WORD, UINT> cases[] = {{0, kIconOffline}, {1, kIconOnline},    {2, kIconBusy},     {3, kIconAway},
                                         {4, kIconOffline}, {5, kIconInvisible}, {255, kIconOffline}};
  for (const auto& [status, icon] : cases) EXPECT_EQ(StatusIconOf(status), icon) << status;
}

}  // namespace
