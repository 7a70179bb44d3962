/*
 * Downloads from a local fake HTTP server and checks what CHttpDownload writes, requests and
 * reports. A test installs a handler, runs the download through FinishBeside and then compares the
 * file's hash, the module's state or the starts of the requested ranges. saveState plants the
 * leftovers of an interrupted download, a .con record and a .tmp0 part, so resuming can be tested
 * without breaking a transfer first. The HTTPS test stands apart from the fixture because it needs
 * a TLS server.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include "http_download.h"
#include "testing/fake_http_server.h"
#include "worker_wait.h"

namespace renewkit {
namespace {

using testing_support::FakeHttpServer;
using testing_upgrade::FinishBeside;

QByteArray randomBytes(qsizetype size) {
  QByteArray bytes(size, '\0');
  // The fixed seed gives the same bytes on each run, and random content makes a segment written to
  // the wrong place show up in the hash.
  QRandomGenerator generator(42);
  for (char& c : bytes) c = static_cast<char>(generator.bounded(256));
  return bytes;
}

QByteArray sha1(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); }

class HttpDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.listen());
    m_download.SetTiming({10, 50, 2});
  }
  QString local() const { return m_dir.filePath(QStringLiteral("module.bin")); }
  CModuleInfo module(const QString& version = QStringLiteral("v1")) const {
    CModuleInfo m;
    m.name = QStringLiteral("module.bin");
    m.version = version;
    m.downAddress = m_server.url(QStringLiteral("/files/module.bin"));
    m.localPath = local();
    // Starts at 0, so the 1 that a test sees afterwards was set by the download.
    m.installPending = 0;
    return m;
  }
  // Passes m by reference, since the download writes the size and the states back into it.
  bool run(CModuleInfo& m, int segments) {
    return FinishBeside([&] { return m_download.Download(m, segments); });
  }
  QByteArray downloaded() const {
    QFile file(local());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The first byte of each range request, in order.
  QList<qint64> rangeStarts() const {
    QList<qint64> starts;
    for (const auto& request : m_server.requests()) {
      // A request without a usable range gives a negative start and is left out, which keeps the
      // size queries from the list.
      if (const auto range = FakeHttpServer::rangeOf(request); range.first >= 0) starts.append(range.first);
    }
    return starts;
  }
  void saveState(const QByteArray& version, std::uint32_t total, std::uint32_t received) {
    SegmentRecord record;
    record.saved = true;
    record.version = version;
    record.path = local().toLocal8Bit();
    record.total = total;
    record.Split(1);
    // The record and the part file must agree: received[0] is the number of bytes that .tmp0 gets
    // below.
    record.received[0] = received;
    QFile state(local() + QStringLiteral(".con"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(record.Encode());
    QFile part(local() + QStringLiteral(".tmp0"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(m_body.left(received));
  }

  QTemporaryDir m_dir;
  FakeHttpServer m_server;
  CHttpDownload m_download;
  QByteArray m_body = randomBytes(100000);
};

TEST_F(HttpDownload, OneAndThreeSegmentsReproduceTheSource) {
  m_server.setHandler([&](const FakeHttpServer::Request& r) { return FakeHttpServer::ranged(r, m_body); });
  for (const int segments : {1, 3}) {
    CModuleInfo m = module();
    ASSERT_TRUE(run(m, segments)) << segments;
    EXPECT_EQ(sha1(downloaded()), sha1(m_body));
    EXPECT_EQ(m.size, m_body.size());
    EXPECT_EQ(m.downloadState, static_cast<qint32>(DownloadState::kDownloaded));
    EXPECT_EQ(m.installPending, 1);
    (void)QFile::remove(local() + QStringLiteral(".con"));
  }
  // The second download asked for three ranges (after the size query without one).
  QList<qint64> starts = rangeStarts();
  // The first entry belongs to the single-segment download. The three ranges after it may arrive
  // in any order, so they are sorted; 100000 / 3 gives starts at 0, 33333 and 66666.
  std::sort(starts.begin() + 1, starts.end());
  EXPECT_EQ(starts, (QList<qint64>{0, 0, 33333, 66666}));
}

TEST_F(HttpDownload, SavedStateResumesAndStaleStateStartsOver) {
  m_server.setHandler([&](const FakeHttpServer::Request& r) { return FakeHttpServer::ranged(r, m_body); });
  saveState("V1", 100000, 40000);
  CModuleInfo m = module(QStringLiteral("v1"));  // version texts match without regard to case
  ASSERT_TRUE(run(m, 1));
  // The one range asked for begins at 40000, so the first 40000 bytes must come from .tmp0. The
  // hash then shows that both parts were joined correctly.
  EXPECT_EQ(rangeStarts(), QList<qint64>{40000});
  EXPECT_EQ(sha1(downloaded()), sha1(m_body));

  saveState("v0", 100000, 40000);
  CModuleInfo other = module(QStringLiteral("v1"));
  ASSERT_TRUE(run(other, 1));
  // The saved version v0 does not match v1, so the saved 40000 bytes are dropped. The server's
  // list still holds the first run's requests, hence last().
  EXPECT_EQ(rangeStarts().last(), 0);
  EXPECT_EQ(sha1(downloaded()), sha1(m_body));
}

TEST_F(HttpDownload, PreparedRangesAndStaleCounts) {
  ASSERT_TRUE(m_download.Prepare(local(), 3, QStringLiteral("v"), 10));
  const SegmentRecord& r = m_download.Record();
  EXPECT_EQ(r.count, 3u);
  // The ends are inclusive. 10 / 3 gives 3 bytes for each segment, and the last one also takes the
  // remainder: 0 to 2, 3 to 5 and 6 to 9.
  EXPECT_EQ((std::array{r.first[0], r.last[0], r.first[1], r.last[1], r.first[2], r.last[2]}),
            (std::array<std::uint32_t, 6>{0, 2, 3, 5, 6, 9}));
  ASSERT_TRUE(m_download.Prepare(local(), 7, QStringLiteral("v"), 1000));
  // Seven segments were asked for, but the record is cut to five.
  EXPECT_EQ(m_download.Record().count, 5u);
  EXPECT_FALSE(m_download.Prepare(local(), 1, QStringLiteral("v"), 0));  // no size, nothing saved

  // The saved record has one segment while the call below asks for three, so its ranges do not
  // fit: the state is not resumed and the old part file is removed.
  saveState("v", 100000, 10);
  ASSERT_TRUE(m_download.Prepare(local(), 3, QStringLiteral("v"), 100000));
  EXPECT_FALSE(m_download.Resuming());  // another count
  EXPECT_FALSE(QFile::exists(local() + QStringLiteral(".tmp0")));
  // A state file cut short is not used.
  QFile state(local() + QStringLiteral(".con"));
  ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
  state.write(QByteArray(431, '\1'));
  state.close();
  ASSERT_TRUE(m_download.Prepare(local(), 1, QStringLiteral("v"), 100000));
  EXPECT_FALSE(m_download.Resuming());
}

TEST_F(HttpDownload, WholeBodyAnswerToALaterRange) {
  // The server ignores Range and always answers 200 with the whole file.
  m_server.setHandler([&](const FakeHttpServer::Request&) { return FakeHttpServer::Response{200, {}, m_body}; });
  // The request asks for the bytes from 40000 on, but the answer brings all 100000. Appending them
  // to the saved part would give 140000 bytes, so the hash shows that the part was emptied first.
  saveState("v1", 100000, 40000);
  CModuleInfo single = module();
  ASSERT_TRUE(run(single, 1));  // the segment that begins at 0 starts again from empty
  EXPECT_EQ(sha1(downloaded()), sha1(m_body));

  (void)QFile::remove(local() + QStringLiteral(".con"));
  CModuleInfo three = module();
  EXPECT_FALSE(run(three, 3));  // later segments cannot take the whole body as theirs
  EXPECT_EQ(three.downloadState, static_cast<qint32>(DownloadState::kFailed));
}

TEST_F(HttpDownload, ResetMidBodyContinuesWhereItBroke) {
  int segmentRequests = 0;
  m_server.setHandler([&](const FakeHttpServer::Request& r) {
    FakeHttpServer::Response response = FakeHttpServer::ranged(r, m_body);
    // Counts range requests alone, so the size query is not the one that breaks. The first range
    // answer stops after 30000 bytes, and the second request must begin at 30000.
    if (FakeHttpServer::rangeOf(r).first >= 0 && ++segmentRequests == 1) response.sendOnly = 30000;
    return response;
  });
  CModuleInfo m = module();
  ASSERT_TRUE(run(m, 1));
  EXPECT_EQ(rangeStarts(), (QList<qint64>{0, 30000}));
  EXPECT_EQ(sha1(downloaded()), sha1(m_body));  // each byte once
}

TEST_F(HttpDownload, BadSizesAndServerErrorsFail) {
  const struct {
    const char* what;
    std::function<FakeHttpServer::Response(const FakeHttpServer::Request&)> handler;
  } cases[] = {
      {"not found",
       [](const FakeHttpServer::Request&) {
         return FakeHttpServer::Response{404, {}, "no"};
       }},
      {"no length",
       [&](const FakeHttpServer::Request&) {
         FakeHttpServer::Response response{200, {}, m_body};
         response.omitLength = true;
         return response;
       }},
      {"body shorter than announced",
       [&](const FakeHttpServer::Request& r) {
         // The size query announces 100000 bytes, but the ranges are served from a body of 60000,
         // so the file can never be completed.
         return FakeHttpServer::rangeOf(r).first < 0 ? FakeHttpServer::Response{200, {}, m_body}
                                                     : FakeHttpServer::ranged(r, m_body.left(60000));
       }},
      {"server error on the range",
       [&](const FakeHttpServer::Request& r) {
         return FakeHttpServer::rangeOf(r).first < 0 ? FakeHttpServer::Response{200, {}, m_body}
                                                     : FakeHttpServer::Response{500, {}, "broken"};
       }},
  };
  for (const auto& c : cases) {
    m_server.setHandler(c.handler);
    CModuleInfo m = module();
    EXPECT_FALSE(run(m, 1)) << c.what;
    EXPECT_NE(m.downloadState, static_cast<qint32>(DownloadState::kDownloaded)) << c.what;
  }
}

TEST_F(HttpDownload, StalledTransferFails) {
  m_download.SetTiming({10, 50, 1});
  m_server.setHandler([&](const FakeHttpServer::Request& r) {
    FakeHttpServer::Response response = FakeHttpServer::ranged(r, m_body);
    // The size query is answered normally and the range request gets headers without a body, so
    // the failure has to come from the stall limit during the transfer.
    response.stallAfterHeaders = FakeHttpServer::rangeOf(r).first >= 0;
    return response;
  });
  CModuleInfo m = module();
  EXPECT_FALSE(run(m, 1));
  EXPECT_EQ(m.downloadState, static_cast<qint32>(DownloadState::kFailed));
}

TEST_F(HttpDownload, CancelDuringTheTransferStopsIt) {
  m_server.setHandler([&](const FakeHttpServer::Request& r) {
    FakeHttpServer::Response response = FakeHttpServer::ranged(r, m_body);
    if (FakeHttpServer::rangeOf(r).first >= 0) {
      // At 1000 bytes every 20 ms the whole body takes about two seconds, so the cancel after 100
      // ms falls well inside the transfer.
      response.throttleBytes = 1000;
      response.throttleMs = 20;
      // The first piece of the body is on its way: the user cancels.
      QTimer::singleShot(100, [this] { m_download.Cancel(); });
    }
    return response;
  });
  CModuleInfo m = module();
  EXPECT_FALSE(run(m, 1));
  EXPECT_EQ(m.downloadState, static_cast<qint32>(DownloadState::kCancelled));
  EXPECT_LT(QFileInfo(local() + QStringLiteral(".tmp0")).size(), m_body.size());
}

TEST_F(HttpDownload, StallLimitGrowsWithTheFileWithoutWrapping) {
  EXPECT_EQ(CHttpDownload::StallLimitMs(1024), 300000);
  // 20 MiB are 20480 KiB, and 20480 * 300000 is 6144000000. That is more than a 32-bit int can
  // hold, so the expected value is computed as qint64.
  EXPECT_EQ(CHttpDownload::StallLimitMs(20 * 1024 * 1024), qint64{20} * 1024 * 300000);
}

// Two downloads of the same module from the same server differ in the authority file alone. The
// first must fail with a certificate error and not with just any error; the second shows that the
// server and the address were in order.
TEST(HttpsDownload, CertificateIsCheckedAgainstTheTrustedAuthorities) {
  FakeHttpServer server;
  ASSERT_TRUE(server.listenTls());
  const QByteArray body = randomBytes(5000);
  server.setHandler([&](const FakeHttpServer::Request& r) { return FakeHttpServer::ranged(r, body); });
  QTemporaryDir dir;
  CModuleInfo m;
  m.name = QStringLiteral("m");
  m.downAddress = server.url(QStringLiteral("/m"));
  m.localPath = dir.filePath(QStringLiteral("m"));

  CHttpDownload untrusting;
  untrusting.SetTiming({10, 50, 2});
  EXPECT_FALSE(FinishBeside([&] { return untrusting.Download(m, 1); }));
  EXPECT_TRUE(CHttpDownload::IsCertificateError(untrusting.LastError()));

  CHttpDownload trusting;
  trusting.SetTiming({10, 50, 2});
  trusting.SetCaFile(FakeHttpServer::TestAuthorityFile());
  ASSERT_TRUE(FinishBeside([&] { return trusting.Download(m, 1); }));
  QFile file(m.localPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), body);
}

}  // namespace
}  // namespace renewkit
