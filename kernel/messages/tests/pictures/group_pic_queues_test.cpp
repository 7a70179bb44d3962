// The picture receive queue of a group session: a message waits for its pictures and is
// handed to its session when the first one arrived; names that are not plain picture names
// in the picture folder are refused.
#include <gtest/gtest.h>

#include <QFile>

#include "core/peer_lookups.h"
#include "network/net_helper.h"
#include "pictures/group_pic_msg_queues.h"
#include "pictures_core.h"
#include "testing/event_loop.h"
#include "testing/filesrv/fake_file_server.h"

namespace pictures_test {
namespace {

// Records the group events in order, each with its success flag, so the tests can see how a
// picture download ended.
class GroupEvents final : public ComObject<GroupEvents, SingleThreadCount, IGroupEventSink> {
 public:
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) override {
    // The integer carries an IBaseData pointer or zero. That holds for the picture events tested
    // here; an event that passes something else in extra must not be read this way.
    auto* data = reinterpret_cast<IBaseData*>(extra);
    // A missing data object or a missing flag counts as a failure, so a success in the list was
    // really reported as one.
    BOOL success = FALSE;
    if (data) (void)data->GetBool(u"bSuccess", &success);
    events.push_back({event, group, success != FALSE});
    return S_OK;
  }
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }
  struct Event {
    LONG event;
    DWORD group;
    bool success;
  };
  std::vector<Event> events;

 private:
  ~GroupEvents() = default;
};

class GroupPicQueuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(server.listen());
    // The sink is registered and the queue is given its group before a message comes in. That
    // group number later comes back with the released message.
    core.registerSink(uuidof<IGroupEventSink>(), events.get());
    (void)queue->SetOwner(kGroup, GroupPicOwner::kGroup);
  }
  ComPtr<IBaseData> message(DWORD sender) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    (void)data->SetDword(u"dwSendUin", sender);
    return data;
  }
  // Describes a picture as the sender would: a file number from the fake server, the address to
  // fetch it from, and the name to store it under. Tests vary the name and the number; the rest
  // stays the same.
  void addDescriptor(IBaseArray* array, const QString& fileName, DWORD fileId) {
    ComPtr<IBaseData> d;
    ASSERT_EQ(array->CreateData(d.Put()), S_OK);
    (void)d->SetBool(u"bUserful", TRUE);
    (void)d->SetByte(u"cType", 67);
    (void)d->SetDword(u"dwFileID", fileId);
    (void)d->SetDword(u"dwServerIp", UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s));
    (void)d->SetDword(u"dwServerPort", server.port());
    (void)d->SetStr(u"strFileName", BaseData::Wide(fileName));
    (void)d->SetGuid(u"guidPic", "{11111111-2222-3333-4444-555555555555}"_guid);
  }

  static constexpr DWORD kGroup = 7100;
  // Members are destroyed in reverse order, so the queue, the sink and the server are gone before
  // the core they work with.
  PicturesCore core;
  testing_filesrv::FakeFileServer server;
  ComPtr<GroupEvents> events = GroupEvents::Make();
  ComPtr<grouppic::CGroupPicMsgRecvMgr> queue = grouppic::CGroupPicMsgRecvMgr::Make();
};

TEST_F(GroupPicQueuesTest, AMessageIsHeldUntilItsPictureArrives) {
  const QByteArray bytes("picture bytes of a group message");
  ComPtr<IBaseArray> descriptors;
  ASSERT_TRUE(BaseData::CreateArray(descriptors.Put()));
  addDescriptor(descriptors.get(), u"UserDataImage:p1.jpg"_s, server.addFile(bytes));
  const ComPtr<IBaseData> msg = message(30003);
  // A return of 1 means the queue holds the message and will release it later; 0 means there is
  // nothing to wait for and the caller goes on with it.
  ASSERT_EQ(queue->ReceiveGroupPic(msg.get(), descriptors.get()), 1);
  ASSERT_TRUE(testing_support::runUntil([] { return !testing_filesrv::FileWorld().picturesReady.empty(); }));
  // Compares pointers: the session must get back the very message object that was held, not a copy
  // of it.
  EXPECT_EQ(testing_filesrv::FileWorld().picturesReady[0].data.get(), msg.get());
  EXPECT_EQ(testing_filesrv::FileWorld().picturesReady[0].number, kGroup);
  ASSERT_EQ(events->events.size(), 1u);
  EXPECT_EQ(events->events[0].event, kGroupPicEventReceived);
  EXPECT_TRUE(events->events[0].success);
  QFile file(core.plain(u"p1.jpg"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);

  // The picture is there now: the same message is not held again.
  EXPECT_EQ(queue->ReceiveGroupPic(msg.get(), descriptors.get()), 0);
}

TEST_F(GroupPicQueuesTest, NothingIsFetchedForOwnMessagesOrUnsafeNames) {
  ComPtr<IBaseArray> own;
  ASSERT_TRUE(BaseData::CreateArray(own.Put()));
  addDescriptor(own.get(), u"UserDataImage:p2.jpg"_s, server.addFile("x"));
  // The file exists on the server and its name is acceptable, so the sender being the user is what
  // makes the result 0.
  EXPECT_EQ(queue->ReceiveGroupPic(message(kSelfUin).get(), own.get()), 0);

  // The four names climb out of the picture folder, point into a subfolder, use another storage
  // root, and give an absolute path. The name comes from the sender, so accepting one would let a
  // picture be written outside the folder.
  for (const QString& name : {u"UserDataImage:../../evil.jpg"_s, u"UserDataImage:sub/evil.jpg"_s,
                              u"UserDataRoot:history.db"_s, u"/tmp/evil.jpg"_s}) {
    SCOPED_TRACE(name.toStdString());
    ComPtr<IBaseArray> descriptors;
    ASSERT_TRUE(BaseData::CreateArray(descriptors.Put()));
    addDescriptor(descriptors.get(), name, server.addFile("x"));
    EXPECT_EQ(queue->ReceiveGroupPic(message(30003).get(), descriptors.get()), 0);
  }
  // Gives a wrongly started download time to reach the server. Without this wait the count below
  // would be 0 whether or not one had been started.
  testing_support::runFor(50);
  EXPECT_EQ(server.count(4), 0);
}

TEST_F(GroupPicQueuesTest, AFailedDownloadStillReleasesTheMessage) {
  // The server now delivers damaged bytes, so the transfer runs but its result is rejected.
  server.setCorrupt(true);
  ComPtr<IBaseArray> descriptors;
  ASSERT_TRUE(BaseData::CreateArray(descriptors.Put()));
  addDescriptor(descriptors.get(), u"UserDataImage:p3.jpg"_s, server.addFile("some picture bytes"));
  ASSERT_EQ(queue->ReceiveGroupPic(message(30003).get(), descriptors.get()), 1);
  ASSERT_TRUE(testing_support::runUntil([&] { return !events->events.empty(); }));
  EXPECT_FALSE(events->events[0].success);
  // The message is released once although its picture failed; otherwise its text would stay hidden
  // for good. The damaged picture itself leaves no file behind.
  EXPECT_EQ(testing_filesrv::FileWorld().picturesReady.size(), 1u);
  EXPECT_FALSE(QFile::exists(core.plain(u"p3.jpg"_s)));
}

}  // namespace
}  // namespace pictures_test
