// Custom group heads: server numbers, fetching one or several groups through a fake download
// queue, the change notice, the stored files and group event 23.
#include <QBuffer>
#include <QImage>

#include "../core/messages_fixture.h"
#include "grouphead/group_head_mgr.h"
#include "interfaces/group_notices.h"
#include "kernel/groups/group_events.h"

namespace {

using namespace messages_test;

// Only records what is asked for. Nothing completes until a test calls the stored call-back, so a
// test decides how long a download stays open and how it ends.
class FakeQueue final : public grouphead::HeadDownloader {
 public:
  struct Pending {
    DWORD group;
    bool atFront;
    Done done;
  };
  HRESULT Request(DWORD group, bool atFront, Done done) override {
    requests->push_back({group, atFront, std::move(done)});
    return S_OK;
  }
  // Shared because the manager gets a queue of its own from the factory. Both queues point to one
  // list, so the fixture sees what the manager asked for.
  std::shared_ptr<std::vector<Pending>> requests = std::make_shared<std::vector<Pending>>();
};

// Keeps the key with each code: the group number for Fetch, the request number for FetchMany.
class KeyedSink final : public ComObject<KeyedSink, SingleThreadCount, IKeyedCallbackSink3> {
 public:
  HRESULT OnResult(LONG code, DWORD key, IBaseData*) override {
    results.emplace_back(code, key);
    return S_OK;
  }
  std::vector<std::pair<LONG, DWORD>> results;

 private:
  ~KeyedSink() = default;
};

// Records head changes alone; other group events are accepted and ignored, so tests can compare
// the whole list.
class HeadEvents final : public ComObject<HeadEvents, SingleThreadCount, IGroupEventSink> {
 public:
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t) override {
    if (event == kGroupEventHeadChanged) changed.push_back(group);
    return S_OK;
  }
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }
  std::vector<DWORD> changed;

 private:
  ~HeadEvents() = default;
};

// Builds a 2 by 2 PNG in memory. The same colour gives the same bytes, which the shared-file check
// depends on.
QByteArray Picture(QRgb colour) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  (void)buffer.open(QIODevice::WriteOnly);
  (void)image.save(&buffer, "PNG");
  return bytes;
}

class GroupHeadTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(signIn(u"alice"_s));
    m_heads = grouphead::CCustomGroupHeadEx::Make();
    // The factory captures the shared list rather than the fixture, so a queue it makes keeps the
    // list alive by itself.
    const auto requests = m_queue.requests;
    m_heads->SetDownloaderFactory([requests] {
      auto queue = std::make_unique<FakeQueue>();
      queue->requests = requests;
      return queue;
    });
    ASSERT_EQ(m_heads->OnStart(), 1);
    m_events = HeadEvents::Make();
    m_core->registerSink(uuidof<IGroupEventSink>(), static_cast<IGroupEventSink*>(m_events.get()));
  }
  void TearDown() override {
    if (m_heads) (void)m_heads->OnStop();  // absent when the set-up stopped early
    m_heads.reset();
    MessagesTest::TearDown();
  }
  // Completes the oldest download with these bytes (none: a failed download).
  void complete(const std::optional<QByteArray>& bytes) {
    ASSERT_FALSE(m_queue.requests->empty());
    // Moved out and erased before the call-back runs, because the call-back may queue the next
    // download at once. That push could reallocate the list and leave a reference to its front
    // dangling.
    FakeQueue::Pending pending = std::move(m_queue.requests->front());
    m_queue.requests->erase(m_queue.requests->begin());
    if (!bytes) {
      pending.done(CallbackResult::Failed, pending.group, QString());
      return;
    }
    // The counter gives each download its own file, so one test can complete several.
    const QString path = m_dirs.path() + u"/download%1.tmp"_s.arg(++m_downloads);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*bytes);
    // Closed before the call-back so that the bytes are on disk when the manager reads the file,
    // and no open handle hinders its removal.
    file.close();
    m_lastDownload = path;
    pending.done(CallbackResult::Success, pending.group, path);
  }
  ComPtr<IBaseData> record(DWORD group) {
    ComPtr<IBaseData> out;
    EXPECT_EQ(m_heads->GetHeadInfo(group, out.Put()), S_OK);
    return out;
  }
  QString fileOf(DWORD group) {
    QString path;
    (void)BaseData::GetStr(record(group).get(), u"strCustomGroupHeadFile", path);
    return path;
  }
  // The number of the head stored locally, which stays 0 until a picture has been fetched.
  // SetServerHeadId alone does not change it.
  DWORD localId(DWORD group) {
    DWORD id = 0;
    (void)record(group)->GetDword(u"dwCustomGroupHeadId", &id);
    return id;
  }
  HRESULT notice(DWORD group, DWORD version) {
    ComPtr<IBaseData> header;
    EXPECT_TRUE(BaseData::CreateData(header.Put()));
    (void)header->SetDword(u"dwFromUin", group);
    // Three zero bytes and the version's low byte form a four-byte number, high byte first:
    // version 3 becomes 00 00 00 03. The helper thus serves versions up to 255.
    const QByteArray body("\0\0\0", 3);
    QByteArray bytes = body + char(version);
    CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
    return m_heads->OnReceive(GroupNotice::kHeadVersion, header.get(), buffer.GetBuffer());
  }

  FakeQueue m_queue;
  ComPtr<grouphead::CCustomGroupHeadEx> m_heads;
  ComPtr<HeadEvents> m_events;
  int m_downloads = 0;
  QString m_lastDownload;
};

TEST_F(GroupHeadTest, NewHeadIsFetchedOnceForTwoCallersAndStored) {
  BOOL due = FALSE;
  ASSERT_EQ(m_heads->SetServerHeadId(5, 3, &due), S_OK);
  EXPECT_TRUE(due);
  const auto first = KeyedSink::Make();
  const auto second = KeyedSink::Make();
  EXPECT_EQ(m_heads->Fetch(5, FALSE, first.get()), S_OK);
  // The download for group 5 is still open, so the second caller joins it: one queue entry, and
  // both sinks are answered when it completes.
  EXPECT_EQ(m_heads->Fetch(5, FALSE, second.get()), S_OK);
  ASSERT_EQ(m_queue.requests->size(), 1u);
  complete(Picture(0xFF0000));
  EXPECT_EQ(first->results, (std::vector<std::pair<LONG, DWORD>>{{CallbackResult::Success, 5}}));
  EXPECT_EQ(second->results, first->results);
  EXPECT_EQ(localId(5), 3u);
  EXPECT_TRUE(fileOf(5).startsWith(u"UserDataMisc:groupheads\\"_s));
  EXPECT_TRUE(fileOf(5).endsWith(u".png"_s));
  EXPECT_TRUE(StorageBase::File::IsFileExist(fileOf(5)));
  EXPECT_FALSE(QFile::exists(m_lastDownload)) << "the downloaded file is removed";
  EXPECT_EQ(m_events->changed, std::vector<DWORD>{5});
  // The local number now equals the server's 3 and the file exists, so the call returns 1 and
  // queues nothing.
  EXPECT_EQ(m_heads->Fetch(5, FALSE, nullptr), 1) << "nothing more to fetch";
  // The same picture for another group shares the file.
  ASSERT_EQ(m_heads->SetServerHeadId(6, 1, &due), S_OK);
  ASSERT_EQ(m_heads->Fetch(6, FALSE, nullptr), S_OK);
  complete(Picture(0xFF0000));
  EXPECT_EQ(fileOf(6), fileOf(5));
}

TEST_F(GroupHeadTest, NoticeOfZeroClearsTheHeadWithoutDownloading) {
  BOOL due = FALSE;
  ASSERT_EQ(m_heads->SetServerHeadId(5, 3, &due), S_OK);
  ASSERT_EQ(m_heads->Fetch(5, FALSE, nullptr), S_OK);
  complete(Picture(0x00FF00));
  // Drops the event of the set-up download, leaving only what the notices cause.
  m_events->changed.clear();
  EXPECT_EQ(notice(5, 3), S_OK);  // the same number with the file present: nothing to do
  EXPECT_TRUE(m_queue.requests->empty());
  // Version 0 means the group has no custom head: number and file are cleared and the change is
  // announced, all without a download.
  EXPECT_EQ(notice(5, 0), S_OK);
  EXPECT_TRUE(m_queue.requests->empty());
  EXPECT_EQ(localId(5), 0u);
  EXPECT_TRUE(fileOf(5).isEmpty());
  EXPECT_EQ(m_events->changed, std::vector<DWORD>{5});
}

TEST_F(GroupHeadTest, DeletedFileIsFetchedAgain) {
  BOOL due = FALSE;
  ASSERT_EQ(m_heads->SetServerHeadId(5, 3, &due), S_OK);
  ASSERT_EQ(m_heads->Fetch(5, FALSE, nullptr), S_OK);
  complete(Picture(0x0000FF));
  // The numbers still agree, 3 and 3, so the missing file alone makes the next Fetch return S_OK
  // and queue a download.
  ASSERT_TRUE(StorageBase::File::DeleteFileW(fileOf(5)));
  EXPECT_EQ(m_heads->Fetch(5, FALSE, nullptr), S_OK);
  EXPECT_EQ(m_queue.requests->size(), 1u);
}

TEST_F(GroupHeadTest, DownloadThatIsNotAPictureFailsAndKeepsTheRecord) {
  BOOL due = FALSE;
  ASSERT_EQ(m_heads->SetServerHeadId(5, 3, &due), S_OK);
  const auto sink = KeyedSink::Make();
  ASSERT_EQ(m_heads->Fetch(5, FALSE, sink.get()), S_OK);
  // The download itself reports success; the bytes fail as a picture. The stored number stays 0,
  // no change is announced, and the temporary file is removed all the same.
  complete(QByteArray("<html>not a picture</html>"));
  EXPECT_EQ(sink->results, (std::vector<std::pair<LONG, DWORD>>{{CallbackResult::Failed, 5}}));
  EXPECT_EQ(localId(5), 0u);
  EXPECT_FALSE(QFile::exists(m_lastDownload));
  EXPECT_TRUE(m_events->changed.empty());
}

TEST_F(GroupHeadTest, SeveralGroupsGoOnAfterAFailedDownload) {
  BOOL due = FALSE;
  ASSERT_EQ(m_heads->SetServerHeadId(5, 3, &due), S_OK);
  ASSERT_EQ(m_heads->SetServerHeadId(7, 4, &due), S_OK);
  ComPtr<IBaseArray> groups;
  ASSERT_TRUE(BaseData::CreateArray(groups.Put()));
  (void)groups->AddDword(5);
  (void)groups->AddDword(7);
  const auto sink = KeyedSink::Make();
  DWORD request = 0;
  ASSERT_EQ(m_heads->FetchMany(groups.get(), sink.get(), &request), S_OK);
  // Groups are fetched one after the other: 7 is queued only once the download for 5 has ended, in
  // success or failure.
  ASSERT_EQ(m_queue.requests->size(), 1u);
  EXPECT_EQ(m_queue.requests->front().group, 5u);
  complete(std::nullopt);
  ASSERT_EQ(m_queue.requests->size(), 1u);
  EXPECT_EQ(m_queue.requests->front().group, 7u);
  complete(Picture(0x123456));
  // One call-back for the whole request, keyed by its number. It reports success although group 5
  // failed, so the outcome per group has to be read from the records.
  EXPECT_EQ(sink->results, (std::vector<std::pair<LONG, DWORD>>{{CallbackResult::Success, request}}));
  EXPECT_EQ(localId(7), 4u);
  EXPECT_EQ(localId(5), 0u);
  ComPtr<IBaseArray> empty;
  ASSERT_TRUE(BaseData::CreateArray(empty.Put()));
  // An empty list and a null one are both answered with ERROR_NOT_FOUND, while group 0 in a single
  // Fetch gives E_PENDING.
  EXPECT_EQ(m_heads->FetchMany(empty.get(), nullptr, nullptr), HRESULT(0x80070490));
  EXPECT_EQ(m_heads->FetchMany(nullptr, nullptr, nullptr), HRESULT(0x80070490));
  EXPECT_EQ(m_heads->Fetch(0, FALSE, nullptr), E_PENDING);
}

}  // namespace
