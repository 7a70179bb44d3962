/*
 * Checks the pictures of the tray icon: that the status icon files can be read, that flashing
 * message frames have the expected shape, and that status numbers map to icons. The frame tests
 * also cover what has no frames, which must give an empty list and not a list of blank pictures.
 */
#include <gtest/gtest.h>

#include <QImageReader>

#include "interfaces/contact_info.h"
#include "manager/tray_pictures.h"

using namespace notibar;
using namespace Qt::StringLiterals;

namespace {

// Contact information that knows nobody: a buddy gets the head picture of index 0.
class NoContacts final : public ComObject<NoContacts, SingleThreadCount, IContactInfoCore> {
 public:
  // The only call here that answers E_FAIL: the buddy is unknown, which is different from a call
  // that is not implemented.
  HRESULT GetContactInfo(DWORD, LONG, IBaseData**) override { return E_FAIL; }
  HRESULT IsReady(LONG*) override { return E_NOTIMPL; }
  HRESULT RequestBasicInfo(IBaseArray*, IKeyedSinkBase*, DWORD*) override { return E_NOTIMPL; }
  HRESULT CancelBasicInfoRequests(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RequestAllBuddyInfo(LONG, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelAllBuddyInfoRequest(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateRichInfo(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateRichInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UploadSelfRichInfo(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUploadSelfRichInfo(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can end only through its reference count.
  ~NoContacts() = default;
};

TEST(TrayPictures, EveryStatusIconOfTheSkinLoads) {
  for (const UINT statusIcon : {kIconOnline, kIconOffline, kIconBusy, kIconAway, kIconInvisible}) {
    // The file is really decoded, so a missing or broken picture fails as well as a wrong name.
    const QString file = StatusIconFile(statusIcon);
    EXPECT_FALSE(QImageReader(file).read().isNull()) << file.toStdString();
  }
}

TEST(TrayPictures, MessageFramesAreFivePicturesAndAnEmptySlot) {
  for (const QString& mainType : {u"group"_s, u"discuss"_s, u"system"_s}) {
    // These kinds need no contact information, hence the null pointer.
    const std::vector<QIcon> frames = MessageFrames({}, mainType, u"9"_s, nullptr);
    ASSERT_EQ(frames.size(), 6u) << mainType.toStdString();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(frames[i].isNull()) << mainType.toStdString() << i;
    // The sixth, empty frame is the blank phase of the flashing.
    EXPECT_TRUE(frames[5].isNull());
  }
  EXPECT_TRUE(MessageFrames({}, u"mobile"_s, u"9"_s, nullptr).empty());
  // Without the contact information there is no head picture.
  EXPECT_TRUE(MessageFrames({}, u"buddy"_s, u"7"_s, nullptr).empty());
  // A head picture named but missing gives no frames either, not blank ones.
  const auto contacts = NoContacts::Make();
  EXPECT_TRUE(MessageFrames({}, u"buddy"_s, u"7"_s, contacts.get()).empty());
  // Leaves no cached pictures to later tests.
  ClearPictureCache();
}

TEST(TrayPictures, StatusIconsOfOwnStatuses) {
  const std::pair<WORD, UINT> cases[] = {{0, kIconOffline}, {1, kIconOnline},    {2, kIconBusy},     {3, kIconAway},
                                         {4, kIconOffline}, {5, kIconInvisible}, {255, kIconOffline}};
  for (const auto& [status, icon] : cases) EXPECT_EQ(StatusIconOf(status), icon) << status;
}

}  // namespace
