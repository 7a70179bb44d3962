// The checks before a message goes: the picture limits per session kind and the send data.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/input_sender.h"
#include "session_fixture.h"

using namespace Qt::StringLiterals;

namespace session_test {
namespace {

using talkpane::PictureCheck;

// Needs a core but no window: the checks and the send data are called directly on packs built
// here.
class SendChecksTest : public ::testing::Test {
 protected:
  SendChecksTest() : core(10000, CoreOptions(false)) {}

  // A file of `size` bytes (sparse, so large ones cost nothing).
  QString file(qint64 size) {
    // The counter gives each picture its own name, so several in one pack never overwrite each
    // other.
    const QString path = dir.filePath(QString::number(++files) + u".jpg"_s);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_TRUE(out.resize(size));
    return path;
  }
  // Puts one text first and then a picture per size in the given order; an empty list gives a pack
  // of text only.
  ComPtr<IIMMsgPack> pictures(const std::vector<qint64>& sizes) {
    const ComPtr<IIMMsgPack> pack = NewPack();
    AddText(pack.get(), u"look"_s);
    for (qint64 size : sizes) AddPicture(pack.get(), file(size));
    return pack;
  }

  testing_ui::UiCore core;
  QTemporaryDir dir;
  int files = 0;
};

// A single picture must stay below 1048576 bytes, so exactly that size is refused. Two of 614400
// bytes each pass alone but add up to 1228800, over the total. A buddy chat takes five pictures,
// the other kinds one. The last row breaks both the size and the count rule and pins that the size
// is reported.
TEST_F(SendChecksTest, PictureLimitsPerSessionKind) {
  constexpr qint64 kLimit = 1048576;
  struct Case {
    const char* what;
    LONG type;
    std::vector<qint64> sizes;
    PictureCheck expected;
  } const cases[] = {
      {"text only", kChatSessionGroup, {}, PictureCheck::kFine},
      {"one byte below the limit", kChatSessionBuddy, {kLimit - 1}, PictureCheck::kFine},
      {"exactly the limit", kChatSessionBuddy, {kLimit}, PictureCheck::kOneTooLarge},
      {"two small ones over the total", kChatSessionBuddy, {600 * 1024, 600 * 1024}, PictureCheck::kTotalTooLarge},
      {"five in a buddy chat", kChatSessionBuddy, {10, 10, 10, 10, 10}, PictureCheck::kFine},
      {"six in a buddy chat", kChatSessionBuddy, {10, 10, 10, 10, 10, 10}, PictureCheck::kTooMany},
      {"one in a temporary chat", kChatSessionTemp, {10}, PictureCheck::kFine},
      {"two in a temporary chat", kChatSessionTemp, {10, 10}, PictureCheck::kTooMany},
      {"two in a discussion", kChatSessionDiscussion, {10, 10}, PictureCheck::kTooMany},
      {"two in a group", kChatSessionGroup, {10, 10}, PictureCheck::kTooMany},
      {"a large one before too many", kChatSessionGroup, {kLimit, 10}, PictureCheck::kOneTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary pack lives until the end of this full expression, so the raw pointer stays
    // valid during the check.
    EXPECT_EQ(talkpane::CheckPictures(pictures(c.sizes).get(), c.type), c.expected);
  }
}

// A missing file is reported as its own result and not as an error of size or count, so the sender
// can tell it apart and still send the rest.
TEST_F(SendChecksTest, VanishedPicturesAndPartsThatAreNotSent) {
  const ComPtr<IIMMsgPack> gone = pictures({10});
  AddPicture(gone.get(), dir.filePath(u"deleted.jpg"_s));
  EXPECT_EQ(talkpane::CheckPictures(gone.get(), kChatSessionBuddy), PictureCheck::kSomeMissing);
  // A vanished picture does not count: one more existing one is still allowed in a group.
  const ComPtr<IIMMsgPack> groupPack = pictures({10});
  AddPicture(groupPack.get(), dir.filePath(u"deleted.jpg"_s));
  EXPECT_EQ(talkpane::CheckPictures(groupPack.get(), kChatSessionGroup), PictureCheck::kSomeMissing);

  const ComPtr<IIMMsgPack> withFile = pictures({});
  ComPtr<IIMMsgFile> part;
  ASSERT_EQ(withFile->AddElem(MSG_ELEM_FILE, part.Put()), S_OK);
  // This picture alone would give kOneTooLarge. The file part stands before it, so the expected
  // kUnknownPart shows that the check ends at the first part it doesn't know.
  AddPicture(withFile.get(), file(1048576));
  EXPECT_EQ(talkpane::CheckPictures(withFile.get(), kChatSessionBuddy), PictureCheck::kUnknownPart);
}

// Groups and discussions are addressed by the session's key and carry the sender inside iMsgData.
// Buddy and temporary chats put the own number under key and have no sender there; the other
// side's 10002 or 10003 must not turn up in that field.
TEST_F(SendChecksTest, SendDataPerSessionKind) {
  struct Case {
    LONG type;
    DWORD key;
    QString mainType;
    QString subType;
    QString keyText;
    bool withSender;
  } const cases[] = {
      {kChatSessionBuddy, 10002, u"buddy"_s, u"ccmsg"_s, u"3000000000"_s, false},
      {kChatSessionGroup, 50001, u"group"_s, u"groupmsg"_s, u"50001"_s, true},
      {kChatSessionTemp, 10003, u"buddy"_s, u"tempmsg"_s, u"3000000000"_s, false},
      {kChatSessionDiscussion, 70001, u"discuss"_s, u"discussmsg"_s, u"70001"_s, true},
  };
  // Read as a signed 32-bit number it would come out as -1294967296 in the key text.
  const DWORD self = 3000000000u;  // above 2^31: stays positive
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainType.toStdString() + '/' + c.subType.toStdString());
    const ComPtr<IIMMsgPack> pack = NewPack();
    const ComPtr<IBaseData> data = talkpane::BuildSendData(c.type, c.key, self, pack.get());
    ASSERT_NE(data, nullptr);
    QString text;
    EXPECT_TRUE(BaseData::GetStr(data.get(), u"maintype", text) && text == c.mainType);
    EXPECT_TRUE(BaseData::GetStr(data.get(), u"subtype", text) && text == c.subType);
    EXPECT_TRUE(BaseData::GetStr(data.get(), u"key", text) && text == c.keyText) << text.toStdString();
    ComPtr<IBaseData> message;
    DWORD sender = 0;
    // The three conditions run in this order because iMsgData may be absent; the sender is read
    // only once there is an object to ask.
    const bool hasSender = SUCCEEDED(data->GetData(u"iMsgData", message.Put())) && message &&
                           SUCCEEDED(message->GetDword(u"dwSendUin", &sender));
    EXPECT_EQ(hasSender, c.withSender);
    if (c.withSender) {
      EXPECT_EQ(sender, self);
    }
    ComPtr<IIMMsgPack> carried;
    ASSERT_EQ(data->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), reinterpret_cast<void**>(carried.Put())), S_OK);
    // The data must carry the very same pack, not a copy with equal content.
    EXPECT_EQ(carried.get(), pack.get());
  }
}

}  // namespace
}  // namespace session_test
