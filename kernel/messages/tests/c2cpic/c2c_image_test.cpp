// One-to-one pictures over a fake peer channel: a received picture is fetched by its content
// name and kept only when its bytes match; names with path parts are refused; pictures
// already on disk are not fetched; a sent picture goes out when the peer asks for it; an
// invisible user withholds pictures from peers not written to; a receive task fails when its
// transfer stops for 30 seconds, not while it moves on slowly.
#include <QCryptographicHash>
#include <QDir>

#include "../core/messages_fixture.h"
#include "c2cpic/c2c_image_mgr.h"
#include "shared/str_util.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_file_receiver.h"
#include "testing/stubs/fake_file_sender.h"
#include "testing/stubs/fake_long_connection.h"

namespace {

using namespace messages_test;
using namespace testing_stubs;

class FakePeer final : public c2cpic::C2CEnvironment {
 public:
  ComPtr<ILongConnection> CreateConnection(DWORD session) override {
    sessions.push_back(session);
    connections.push_back(FakeLongConnection::Make());
    return ComPtr<ILongConnection>(connections.back());
  }
  ComPtr<IFileSender> CreateSender() override { return ComPtr<IFileSender>(sender); }
  ComPtr<IFileReceiver> CreateReceiver() override { return ComPtr<IFileReceiver>(receiver); }
  DWORD SelfUin() override { return kSelf; }
  WORD SelfStatus() override { return status; }
  void ReportStatus(DWORD, IBaseArray* statuses) override {
    UINT count = 0;
    (void)statuses->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      BYTE value = 0;
      if (SUCCEEDED(statuses->GetData(i, item.Put())) && SUCCEEDED(item->GetByte(u"cImageStatus", &value)))
        reported.push_back(value);
    }
  }
  std::vector<DWORD> sessions;
  std::vector<ComPtr<FakeLongConnection>> connections;
  ComPtr<FakeFileSender> sender = FakeFileSender::Make();
  ComPtr<FakeFileReceiver> receiver = FakeFileReceiver::Make();
  WORD status = OnlineStatus::kOnline;
  std::vector<BYTE> reported;
};

const QByteArray kPicture("GIF89a picture bytes");
constexpr GUID kPictureApp = "{00000000-0000-0000-0000-00000000006B}"_guid;

class C2CImageTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(signIn(u"alice"_s));
    m_manager = c2cpic::CC2CImageTransferMgr::Make();
    m_manager->SetEnvironment(m_peer);
    m_folder = StorageBase::File::ConvertToPureFile(u"UserDataImage:"_s);
    ASSERT_TRUE(QDir().mkpath(m_folder));
  }
  void TearDown() override {
    (void)m_manager->OnStop();
    m_manager.reset();
    MessagesTest::TearDown();
  }
  static QString contentName(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) + u".gif"_s;
  }
  static QString transferName(const QByteArray& bytes) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return StrUtil::HashToFileName(CBuffer(digest.constData(), DWORD(digest.size()))) + u".gif"_s;
  }
  // Receives a message with one picture named `name`; the GUIDs still to come.
  UINT receive(const QString& name, BOOL* refused = nullptr) {
    const ComPtr<IIMMsgPack> pack = NewPack();
    AddPicture(pack.get(), name);
    ComPtr<IBaseArray> guids;
    EXPECT_TRUE(BaseData::CreateArray(guids.Put()));
    BOOL all = FALSE;
    EXPECT_EQ(m_manager->ReceiveImages(kPeer, pack.get(), 0, guids.get(), &all, refused), S_OK);
    UINT count = 0;
    (void)guids->GetCount(&count);
    return count;
  }
  // The user's own picture, mine.gif in the picture folder, to be sent.
  void writeOwnPicture() {
    QFile file(m_folder + u"/mine.gif"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kPicture);
  }
  // Runs the peer's side of one received picture: the file arrives with these bytes.
  void deliver(const QByteArray& bytes) {
    ASSERT_EQ(m_peer->connections.size(), 1u);
    FakeLongConnection& connection = *m_peer->connections.front();
    EXPECT_EQ(connection.config->target, kPeer);
    EXPECT_EQ(connection.config->applyType, 4002);
    EXPECT_EQ(connection.config->app, kPictureApp);
    EXPECT_EQ(connection.requests, 1);
    connection.Establish();
    ASSERT_EQ(connection.sent.size(), 1u);
    std::vector<QString> names;
    ASSERT_TRUE(c2cpic::DecodeFileList(connection.sent.front(), names));
    ASSERT_EQ(names, std::vector<QString>{transferName(kPicture)});
    FakeFileReceiver& receiver = *m_peer->receiver;
    EXPECT_EQ(receiver.connection.get(), static_cast<ILongConnection*>(&connection));
    EXPECT_TRUE(FAILED(receiver.Offer(u"other.gif"_s)));
    ASSERT_EQ(receiver.Offer(names.front()), S_OK);
    ASSERT_EQ(receiver.acceptedPaths.size(), 1u);
    QFile file(StorageBase::File::ConvertToPureFile(receiver.acceptedPaths.front()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    receiver.Complete(FileTransferResult::kSuccess);
  }

  std::shared_ptr<FakePeer> m_peer = std::make_shared<FakePeer>();
  ComPtr<c2cpic::CC2CImageTransferMgr> m_manager;
  QString m_folder;
};

TEST_F(C2CImageTest, ReceivedPictureIsFetchedByItsContentName) {
  ASSERT_EQ(receive(contentName(kPicture)), 1u);
  deliver(kPicture);
  EXPECT_EQ(m_peer->reported, std::vector<BYTE>{C2CImageStatus::kDone});
  EXPECT_EQ(m_peer->receiver->acceptedPaths.front(), u"UserDataImage:"_s + transferName(kPicture));
  EXPECT_TRUE(QFile::exists(m_folder + u'/' + transferName(kPicture)));
}

TEST_F(C2CImageTest, MismatchingPictureIsDeletedAndReportedFailed) {
  ASSERT_EQ(receive(contentName(kPicture)), 1u);
  deliver("something else entirely");
  EXPECT_EQ(m_peer->reported, std::vector<BYTE>{C2CImageStatus::kFailed});
  EXPECT_FALSE(QFile::exists(m_folder + u'/' + transferName(kPicture)));
}

TEST_F(C2CImageTest, NamesThatAreNotContentNamesAreRefused) {
  const QString hex = contentName(kPicture).left(32);
  for (const QString& name :
       {u"../../"_s + contentName(kPicture), u"sub/"_s + contentName(kPicture), u"..\\"_s + contentName(kPicture),
        hex + u".exe"_s, hex.left(31) + u"g.gif"_s, hex + u"/../x.gif"_s}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(receive(name), 0u);
  }
  EXPECT_TRUE(m_peer->connections.empty());
}

TEST_F(C2CImageTest, PictureAlreadyOnDiskIsNotFetched) {
  QFile file(m_folder + u'/' + transferName(kPicture));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kPicture);
  file.close();
  EXPECT_EQ(receive(contentName(kPicture)), 0u);
  EXPECT_TRUE(m_peer->connections.empty());
}

TEST_F(C2CImageTest, ASecondPictureWaitsForTheRequestUnlessItFailed) {
  ASSERT_EQ(receive(contentName(kPicture)), 1u);
  ASSERT_EQ(m_peer->connections.size(), 1u);
  ASSERT_EQ(receive(contentName("second picture")), 1u);
  EXPECT_EQ(m_peer->connections.size(), 1u);                 // the request is still under way
  m_peer->connections.front()->state = LongCnnState::kIdle;  // the request failed
  ASSERT_EQ(receive(contentName("third picture")), 1u);
  ASSERT_EQ(m_peer->connections.size(), 2u);
  EXPECT_TRUE(m_peer->connections.front()->closed);
  EXPECT_EQ(m_peer->connections.back()->requests, 1);
}

// On a slow machine every step of the connection and the transfer may come late; each one
// gives the task its full time again, and only a transfer that stops fails.
TEST_F(C2CImageTest, ATransferIsWaitedForWhileItMovesOn) {
  testing_support::ScopedManualClock clock;
  constexpr UINT kStep = c2cpic::PeerTasks::kTimeOutMs - 1000;
  ASSERT_EQ(receive(contentName(kPicture)), 1u);
  ASSERT_EQ(m_peer->connections.size(), 1u);
  FakeLongConnection& connection = *m_peer->connections.front();
  clock->advance(kStep);
  connection.HandShake(LongCnnHandShakeEvent::kRequestSent);
  clock->advance(kStep);
  connection.HandShake(LongCnnHandShakeEvent::kAccepted);
  clock->advance(kStep);
  connection.Establish();
  clock->advance(kStep);
  FakeFileReceiver& receiver = *m_peer->receiver;
  ASSERT_EQ(receiver.Offer(transferName(kPicture)), S_OK);
  clock->advance(kStep);
  (void)receiver.sink->OnProgress(&receiver, 10, 20, 0, 0);
  clock->advance(kStep);
  QFile file(StorageBase::File::ConvertToPureFile(receiver.acceptedPaths.front()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kPicture);
  file.close();
  receiver.Complete(FileTransferResult::kSuccess);
  EXPECT_EQ(m_peer->reported, (std::vector<BYTE>{C2CImageStatus::kDelayed, C2CImageStatus::kDone}));

  // The next picture's connection is up and its list sent, but the peer sends nothing.
  ASSERT_EQ(receive(contentName("second picture")), 1u);
  m_peer->reported.clear();
  clock->advance(kStep);
  EXPECT_EQ(m_peer->reported, std::vector<BYTE>{C2CImageStatus::kDelayed});
  clock->advance(2000);
  EXPECT_EQ(m_peer->reported, (std::vector<BYTE>{C2CImageStatus::kDelayed, C2CImageStatus::kFailed}));
}

TEST_F(C2CImageTest, InvisibleUserWithholdsPicturesFromPeersNotWrittenTo) {
  m_peer->status = OnlineStatus::kInvisible;
  BOOL refused = FALSE;
  EXPECT_EQ(receive(contentName(kPicture), &refused), 0u);
  EXPECT_TRUE(refused);
  EXPECT_EQ(m_manager->OnLongCnnRequest(&kPictureApp, 9, kPeer, nullptr), S_FALSE);
  EXPECT_EQ(m_manager->SendImages(kPeer, NewPack().get()), S_OK);  // writing to the peer
  EXPECT_EQ(receive(contentName(kPicture), &refused), 1u);
  EXPECT_FALSE(refused);
}

TEST_F(C2CImageTest, SentPictureGoesOutWhenThePeerAsksForIt) {
  const QString path = u"UserDataImage:mine.gif"_s;
  ASSERT_NO_FATAL_FAILURE(writeOwnPicture());
  const ComPtr<IIMMsgPack> pack = NewPack();
  AddPicture(pack.get(), path);
  ASSERT_EQ(m_manager->SendImages(kPeer, pack.get()), S_OK);
  ASSERT_EQ(m_manager->OnLongCnnRequest(&kPictureApp, 9, kPeer, nullptr), S_OK);
  ASSERT_EQ(m_peer->sessions, std::vector<DWORD>{9});
  FakeLongConnection& connection = *m_peer->connections.front();
  EXPECT_EQ(connection.accepts, 1);
  EXPECT_EQ(connection.config->applyType, LongCnnApplyType::kPictureTransfer);
  connection.Establish();
  // A list naming a picture the task does not have matches nothing.
  connection.Deliver(c2cpic::EncodeFileList({u"unknown.gif"_s}));
  EXPECT_TRUE(m_peer->sender->sentPaths.empty());
  connection.Deliver(c2cpic::EncodeFileList({transferName(kPicture)}));
  ASSERT_EQ(m_peer->sender->sentPaths, std::vector<QString>{path});
  EXPECT_EQ(m_peer->sender->connection.get(), static_cast<ILongConnection*>(&connection));
  m_peer->sender->Complete(FileTransferResult::kSuccess);
  EXPECT_EQ(m_peer->reported, std::vector<BYTE>{C2CImageStatus::kDone});
}

// The peer asks for the picture of a second message while the first one is still going out:
// the second goes as soon as the first ends.
TEST_F(C2CImageTest, APictureAskedForWhileAnotherGoesOutFollowsIt) {
  const QString path = u"UserDataImage:mine.gif"_s;
  ASSERT_NO_FATAL_FAILURE(writeOwnPicture());
  for (int message = 0; message < 2; ++message) {
    const ComPtr<IIMMsgPack> pack = NewPack();
    AddPicture(pack.get(), path);
    ASSERT_EQ(m_manager->SendImages(kPeer, pack.get()), S_OK);
  }
  ASSERT_EQ(m_manager->OnLongCnnRequest(&kPictureApp, 9, kPeer, nullptr), S_OK);
  FakeLongConnection& connection = *m_peer->connections.front();
  connection.Establish();
  connection.Deliver(c2cpic::EncodeFileList({transferName(kPicture)}));
  connection.Deliver(c2cpic::EncodeFileList({transferName(kPicture)}));
  ASSERT_EQ(m_peer->sender->sentPaths.size(), 1u);
  m_peer->sender->Complete(FileTransferResult::kSuccess);
  EXPECT_EQ(m_peer->sender->sentPaths.size(), 2u);
}

TEST(C2CFileListTest, TruncatedListsAreRefused) {
  std::vector<QString> names;
  const QByteArray good = c2cpic::EncodeFileList({u"a.gif"_s, u"b.jpg"_s});
  ASSERT_TRUE(c2cpic::DecodeFileList(good, names));
  EXPECT_EQ(names, (std::vector<QString>{u"a.gif"_s, u"b.jpg"_s}));
  for (int cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(c2cpic::DecodeFileList(good.left(cut), names)) << cut;
  EXPECT_FALSE(c2cpic::DecodeFileList(QByteArray("\x01\x03"
                                                 "abc",
                                                 5),
                                      names));  // odd UTF-16 length
}

}  // namespace
