// The group picture transfer center against the fake group file server: uploads (whole,
// resumed, refused, falling back to the next server, cancelled running or waiting), downloads
// (whole, refused, stalled, cancelled waiting, with bytes that do not match the server's
// digest).
#include <gtest/gtest.h>

#include <QFile>

#include "interfaces/net_env.h"
#include "network/net_helper.h"
#include "pictures/group_pic_center.h"
#include "pictures_core.h"
#include "testing/event_loop.h"
#include "testing/filesrv/fake_file_server.h"
#include "testing/manual_clock.h"
#include "testing/net/fake_socks5_proxy.h"

namespace pictures_test {
namespace {

// One finished transfer. For a failure the file number and port stay 0, as they do for a download,
// which reports nothing beyond its cookie.
struct Outcome {
  DWORD cookie = 0;
  bool success = false;
  LONG code = 0;
  QString message;
  DWORD fileId = 0;
  WORD port = 0;
};

// Serves as the sink for uploads and downloads alike and puts both into one list, where the cookie
// tells the transfers apart.
class RecordingSinks final : public ComObject<RecordingSinks, SingleThreadCount, IGroupPicSendSink, IGroupPicGetSink> {
 public:
  HRESULT OnSendSuccess(DWORD cookie, DWORD fileId, DWORD, WORD port, IBuffer*) override {
    outcomes.push_back({cookie, true, 0, {}, fileId, port});
    return S_OK;
  }
  HRESULT OnSendFail(DWORD cookie, LONG code, LPCWSTR message) override {
    outcomes.push_back({cookie, false, code, QString::fromUtf16(message), 0, 0});
    return S_OK;
  }
  HRESULT OnGetSuccess(DWORD cookie) override {
    outcomes.push_back({cookie, true, 0, {}, 0, 0});
    return S_OK;
  }
  HRESULT OnGetFail(DWORD cookie, LONG code, LPCWSTR message) override {
    outcomes.push_back({cookie, false, code, QString::fromUtf16(message), 0, 0});
    return S_OK;
  }
  // Returns the first outcome with this cookie, or null while there is none. The pointer leads
  // into the vector and is invalid once another outcome is added, so use it before the event loop
  // runs again.
  const Outcome* find(DWORD cookie) const {
    for (const Outcome& o : outcomes)
      if (o.cookie == cookie) return &o;
    return nullptr;
  }
  std::vector<Outcome> outcomes;

 private:
  ~RecordingSinks() = default;
};

// Fills the buffer with a fixed pattern (3, 10, 17 and so on, repeating every 256 bytes), so a
// wrong length or a shifted offset shows up in a comparison. Size 0 gives an empty array.
QByteArray pictureBytes(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = char((i * 7 + 3) & 0xFF);
  return bytes;
}

const DWORD kLoopback = UtilNetWorkHelper::StringToIP(QStringLiteral("127.0.0.1"));

class GroupPicTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(server.listen());
    // Uploads take their servers from this list, in order. The tests for fallback and for no
    // server replace it before they start a transfer.
    testing_filesrv::FileWorld().servers = {{kLoopback, server.port(), 0}};
    center = core.service<IGroupPicTransferCenter>();
    ASSERT_TRUE(center);
  }
  // Gives access to WaitingCount on the implementation class. The cast holds because the core's
  // service is this class.
  grouppic::CGroupPicTransferCenter* impl() { return static_cast<grouppic::CGroupPicTransferCenter*>(center.get()); }
  // Starts an upload and returns its cookie without waiting. The outcome arrives in sinks once the
  // event loop runs.
  DWORD upload(const QString& path, DWORD group = 7001) {
    DWORD cookie = 0;
    EXPECT_EQ(
        center->SendFile(kGroupPicAppNormal, GroupPicOwner::kGroup, group, BaseData::Wide(path), sinks.get(), &cookie),
        S_OK);
    return cookie;
  }
  // Names the server and port itself, unlike an upload, so changing the server list does not
  // affect downloads.
  DWORD download(const QString& target, DWORD fileId) {
    DWORD cookie = 0;
    EXPECT_EQ(center->RecvFile(0, GroupPicOwner::kGroup, 7001, BaseData::Wide(target), fileId, kLoopback, server.port(),
                               nullptr, sinks.get(), &cookie),
              S_OK);
    return cookie;
  }
  bool waitFor(DWORD cookie) {
    return testing_support::runUntil([&] { return sinks->find(cookie) != nullptr; });
  }

  PicturesCore core;
  testing_filesrv::FakeFileServer server;
  ComPtr<IGroupPicTransferCenter> center;
  ComPtr<RecordingSinks> sinks = RecordingSinks::Make();
};

TEST_F(GroupPicTransferTest, UploadsInPacketsOfAtMost1024BytesAndReportsTheServersNumber) {
  const QByteArray bytes = pictureBytes(2500);
  const DWORD cookie = upload(core.write(u"a.jpg"_s, bytes));
  ASSERT_TRUE(waitFor(cookie));
  const Outcome& done = *sinks->find(cookie);
  ASSERT_TRUE(done.success) << done.code;
  EXPECT_EQ(server.file(done.fileId), bytes);
  EXPECT_EQ(done.port, server.port());
  const auto data = server.requests(grouppic::kSubFileData);
  // 2500 bytes make three packets: 1024, 1024 and 452.
  ASSERT_EQ(data.size(), 3u);
  // The sum is cut back to 16 bits, so a sequence that wraps from 0xFFFF to 0 still counts as
  // consecutive.
  for (std::size_t i = 1; i < data.size(); ++i)  // consecutive sequences per sub-command
    EXPECT_EQ(WORD(data[i].header.seq), WORD(data[i - 1].header.seq + 1));
  const auto post = server.requests(grouppic::kSubPostFile);
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(post[0].body.size(), 51);
  EXPECT_EQ(post[0].header.toUin, 7001u);
  EXPECT_EQ(post[0].header.fromUin, kSelfUin);
}

TEST_F(GroupPicTransferTest, ResumesFromThePositionTheServerHolds) {
  const QByteArray bytes = pictureBytes(3000);
  // The server says it already holds the first 2200 of 3000 bytes. The remaining 800 fit into one
  // packet, hence the single data request below; starting from the beginning would take three.
  server.setResumeBytes(bytes.left(2200));
  const DWORD cookie = upload(core.write(u"b.jpg"_s, bytes));
  ASSERT_TRUE(waitFor(cookie));
  ASSERT_TRUE(sinks->find(cookie)->success);
  EXPECT_EQ(server.file(sinks->find(cookie)->fileId), bytes);
  EXPECT_EQ(server.count(grouppic::kSubFileData), 1);
}

TEST_F(GroupPicTransferTest, AFileTheServerHoldsWholeEndsWithoutData) {
  const QByteArray bytes = pictureBytes(100);
  // The position the server reports equals the file size, so nothing is left to send and the
  // upload must end as a success instead of waiting for a data reply.
  server.setResumeBytes(bytes);
  const DWORD cookie = upload(core.write(u"c.jpg"_s, bytes));
  ASSERT_TRUE(waitFor(cookie));
  EXPECT_TRUE(sinks->find(cookie)->success);
  EXPECT_EQ(server.count(grouppic::kSubFileData), 0);
}

TEST_F(GroupPicTransferTest, FailuresCarryTheirEndCodeAndComeAfterTheCallReturned) {
  struct Case {
    const char* name;
    DWORD postCode;
    QByteArray content;
    // The first three rows map the server's return code to an end code: 3 and 1 have their own,
    // and another value such as 9 counts as a protocol error. The last row has the accepting code
    // 0, so its failure comes from the empty file.
    LONG code;
  } cases[] = {
      {"refused 3", 3, pictureBytes(10), GroupPicEnd::kRefused},
      {"refused 1", 1, pictureBytes(10), GroupPicEnd::kFile},
      {"refused other", 9, pictureBytes(10), GroupPicEnd::kProtocol},
      {"empty file", 0, QByteArray(), GroupPicEnd::kFile},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.setPostReturn(c.postCode, u"nope"_s);
    ++n;
    // Each case uses its own file name and its own group, 8001 to 8004, so that no case builds on
    // an earlier one.
    const DWORD cookie = upload(core.write(u"f%1.jpg"_s.arg(n), c.content), 8000 + n);
    EXPECT_EQ(sinks->find(cookie), nullptr);  // never inside SendFile
    ASSERT_TRUE(waitFor(cookie));
    EXPECT_FALSE(sinks->find(cookie)->success);
    EXPECT_EQ(sinks->find(cookie)->code, c.code);
  }
}

TEST_F(GroupPicTransferTest, FallsBackToTheNextServerWhenOneCannotBeReached) {
  // The inner server listens only to obtain a port number. It is destroyed at the end of the
  // block, which leaves a port where nothing answers.
  WORD closedPort = 0;
  {
    testing_filesrv::FakeFileServer gone;
    ASSERT_TRUE(gone.listen());
    closedPort = gone.port();
  }
  // The dead port stands first, so the upload can succeed only by moving on to the second entry.
  testing_filesrv::FileWorld().servers = {{kLoopback, closedPort, 0}, {kLoopback, server.port(), 0}};
  const QByteArray bytes = pictureBytes(300);
  const DWORD cookie = upload(core.write(u"d.jpg"_s, bytes));
  ASSERT_TRUE(waitFor(cookie));
  ASSERT_TRUE(sinks->find(cookie)->success);
  EXPECT_EQ(server.file(sinks->find(cookie)->fileId), bytes);
}

TEST_F(GroupPicTransferTest, ConnectsThroughTheUsersProxy) {
  testing_net::FakeSocks5Proxy proxy;
  ASSERT_TRUE(proxy.listen());
  ComPtr<IBaseData> settings;
  // The settings must be in place before the upload starts, because they decide how its connection
  // is made.
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetByte(u"cProxy_Type", PROXY_TYPE_SOCKS5);
  settings->SetStr(u"strProxy_Addr", u"127.0.0.1");
  settings->SetWord(u"wProxy_Port", proxy.port());
  const auto env = core.service<INetworkEnv>();
  ASSERT_TRUE(env);
  ASSERT_EQ(env->SetProxySettings(settings.get()), S_OK);

  (void)upload(core.write(u"proxied.jpg"_s, pictureBytes(10)));
  // Waits for the proxy to be asked rather than for the upload to end. The port in that request
  // shows that the file server was its destination.
  ASSERT_TRUE(testing_support::runUntil([&] { return !proxy.requests().empty(); }));
  EXPECT_EQ(proxy.requests()[0].port, server.port());
  EXPECT_EQ(server.requests(grouppic::kSubPostFile).size(), 0u);  // never reached directly
}

TEST_F(GroupPicTransferTest, NoServerAtAllEndsWith200) {
  testing_filesrv::FileWorld().servers.clear();
  const DWORD cookie = upload(core.write(u"e.jpg"_s, pictureBytes(10)));
  ASSERT_TRUE(waitFor(cookie));
  // With an empty list there is nothing to try, yet the failure still arrives through the sink
  // like any other.
  EXPECT_EQ(sinks->find(cookie)->code, GroupPicEnd::kConnection);
}

TEST_F(GroupPicTransferTest, CancellingTheRunningUploadStartsTheNextWaitingOne) {
  // A server that does not answer the first request keeps the first upload running, which forces
  // the second one to wait.
  server.setSilent(grouppic::kSubPostFile, true);
  const DWORD first = upload(core.write(u"g1.jpg"_s, pictureBytes(50)));
  const DWORD second = upload(core.write(u"g2.jpg"_s, pictureBytes(60)));
  ASSERT_TRUE(testing_support::runUntil([&] { return server.count(grouppic::kSubPostFile) == 1; }));
  EXPECT_EQ(impl()->WaitingCount(), 1u);
  // Answers are switched back on before the cancel, so that the second upload, which starts
  // because of it, gets its reply.
  server.setSilent(grouppic::kSubPostFile, false);
  EXPECT_EQ(center->CancelSend(first), S_OK);
  ASSERT_TRUE(waitFor(second));
  EXPECT_TRUE(sinks->find(second)->success);
  // Cancelling is silent: whoever cancels gets S_OK and the sink hears nothing. The cookie is used
  // up, so cancelling again gives E_FAIL.
  EXPECT_EQ(sinks->find(first), nullptr);
  EXPECT_EQ(center->CancelSend(first), E_FAIL);
}

TEST_F(GroupPicTransferTest, CancellingAWaitingTransferDropsItUnheard) {
  // With both kinds of request unanswered, one upload and two downloads occupy the running jobs,
  // and the next of each kind has to wait.
  server.setSilent(grouppic::kSubPostFile, true);
  server.setSilent(grouppic::kSubGetFile, true);
  upload(core.write(u"w1.jpg"_s, pictureBytes(50)));
  const DWORD waitingUpload = upload(core.write(u"w2.jpg"_s, pictureBytes(60)));
  const DWORD id = server.addFile(pictureBytes(40));
  download(core.path(u"w1.jpg"_s), id);
  download(core.path(u"w2.jpg"_s), id);
  const DWORD waitingDownload = download(core.path(u"w3.jpg"_s), id);
  // Waits until the three running transfers have reached the server. The two left over, one upload
  // and one download, are the ones WaitingCount reports.
  ASSERT_TRUE(testing_support::runUntil(
      [&] { return server.count(grouppic::kSubPostFile) == 1 && server.count(grouppic::kSubGetFile) == 2; }));
  EXPECT_EQ(impl()->WaitingCount(), 2u);
  EXPECT_EQ(center->CancelSend(waitingUpload), S_OK);
  EXPECT_EQ(center->CancelRecv(waitingDownload), S_OK);
  // The count drops at once, without the event loop, because a waiting transfer has no connection
  // to close.
  EXPECT_EQ(impl()->WaitingCount(), 0u);
  EXPECT_EQ(center->CancelSend(waitingUpload), E_FAIL);
  EXPECT_EQ(center->CancelRecv(waitingDownload), E_FAIL);
  // No outcome was recorded for either transfer: a cancelled one is not reported, even if it had
  // not started yet.
  EXPECT_EQ(sinks->find(waitingUpload), nullptr);
  EXPECT_EQ(sinks->find(waitingDownload), nullptr);
}

TEST_F(GroupPicTransferTest, DownloadsIntoTheTargetThroughATemporaryFile) {
  const QByteArray bytes = pictureBytes(2000);
  const DWORD id = server.addFile(bytes);
  const QString target = core.path(u"got.jpg"_s);
  const QString plain = core.plain(u"got.jpg"_s);
  // Both names are taken before the download starts, so it has to find a free temporary name
  // instead of writing over files that are not its own.
  core.write(u"got.jpg.gtmp"_s, "x");
  core.write(u"got.jpg.gtmp1"_s, "x");
  const DWORD cookie = download(target, id);
  ASSERT_TRUE(waitFor(cookie));
  ASSERT_TRUE(sinks->find(cookie)->success);
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
  // The download's own temporary file must be gone once the target is there, while .gtmp1, which
  // existed before, must still be there.
  EXPECT_FALSE(QFile::exists(plain + u".gtmp12"_s));
  EXPECT_TRUE(QFile::exists(plain + u".gtmp1"_s));
  EXPECT_EQ(server.count(grouppic::kSubFileDataGet), 3);
}

TEST_F(GroupPicTransferTest, BytesThatDoNotMatchTheDigestNeverReachTheTarget) {
  const DWORD id = server.addFile(pictureBytes(900));
  // The server sends damaged bytes while its digest stays that of the real file, so the transfer
  // itself completes and the comparison at the end fails.
  server.setCorrupt(true);
  const QString target = core.path(u"bad.jpg"_s);
  const DWORD cookie = download(target, id);
  ASSERT_TRUE(waitFor(cookie));
  EXPECT_FALSE(sinks->find(cookie)->success);
  EXPECT_EQ(sinks->find(cookie)->code, GroupPicEnd::kFile);
  // Neither the target nor the temporary file may remain: a damaged file under the target name
  // would later pass for the finished picture.
  EXPECT_FALSE(QFile::exists(core.plain(u"bad.jpg"_s)));
  EXPECT_FALSE(QFile::exists(core.plain(u"bad.jpg.gtmp"_s)));
}

TEST_F(GroupPicTransferTest, RefusedAndStalledDownloadsFail) {
  // Put in place before the first download, so that the no-data time is measured on the manual
  // clock and passes only when the test advances it.
  testing_support::ScopedManualClock clock;
  const DWORD missing = download(core.path(u"m.jpg"_s), 0x4444);
  ASSERT_TRUE(waitFor(missing));
  // The server has no file under 0x4444 and says so. Its text has to reach the sink together with
  // the end code.
  EXPECT_EQ(sinks->find(missing)->code, GroupPicEnd::kFile);
  EXPECT_EQ(sinks->find(missing)->message, u"no such file"_s);

  server.setSilent(grouppic::kSubGetFile, true);
  const DWORD stalled = download(core.path(u"s.jpg"_s), server.addFile(pictureBytes(10)));
  // Two requests, because the refused download above already made one. The clock may move only
  // after the second has arrived, so that the stall is what gets measured.
  ASSERT_TRUE(testing_support::runUntil([&] { return server.count(grouppic::kSubGetFile) == 2; }));
  clock->advance(grouppic::kNoDataMs - 5000);
  EXPECT_FALSE(sinks->find(stalled)) << "no time-out before the no-data time";
  // Brings the total to kNoDataMs + 5000, one full tick beyond the limit, so the check has come
  // round wherever in the tick the download began.
  clock->advance(10000);  // the time rides the core's shared 5 s tick
  ASSERT_TRUE(waitFor(stalled));
  EXPECT_EQ(sinks->find(stalled)->code, GroupPicEnd::kTimeOut);
  EXPECT_FALSE(QFile::exists(core.plain(u"s.jpg.gtmp"_s)));
}

TEST_F(GroupPicTransferTest, AThirdDownloadWaitsForAFreeJob) {
  // Keeps the first two downloads running, which fills both download jobs and leaves the third in
  // the queue.
  server.setSilent(grouppic::kSubGetFile, true);
  const DWORD id = server.addFile(pictureBytes(40));
  const DWORD a = download(core.path(u"1.jpg"_s), id);
  download(core.path(u"2.jpg"_s), id);
  const DWORD c = download(core.path(u"3.jpg"_s), id);
  ASSERT_TRUE(testing_support::runUntil([&] { return server.count(grouppic::kSubGetFile) == 2; }));
  EXPECT_EQ(impl()->WaitingCount(), 1u);
  // Lifted before the cancel, because cancelling a frees a job and starts c, whose request then
  // needs an answer.
  server.setSilent(grouppic::kSubGetFile, false);
  EXPECT_EQ(center->CancelRecv(a), S_OK);
  ASSERT_TRUE(waitFor(c));
  EXPECT_TRUE(sinks->find(c)->success);
}

}  // namespace
}  // namespace pictures_test
