/*
 * Runs CHttpTransfer against a local server whose answers each test scripts, and records what the
 * transfer reports to its sink. The download runs on a worker while the reports arrive on the main
 * thread, so a test has to keep the event loop running until completion before it reads the sink.
 * The usual order is to set the server's handler, call Start, wait, then compare the sink, the
 * result file and the requests the server saw.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "shared/http_transfer.h"
#include "testing/event_loop.h"
#include "testing/fake_http_server.h"

using namespace Qt::StringLiterals;
using testing_support::FakeHttpServer;
using testing_support::runUntil;

namespace {

// Both codes start at -1 for nothing reported yet. The waits and the tests for silence depend on
// that, so a sink used for a second transfer must be reset first.
struct RecordingSink : IHttpTransferSink {
  QStringList events;
  int completeCode = -1;
  int errorCode = -1;
  bool onMainThread = true;
  INT64 lastReceived = 0;
  int progressCount = 0;
  QString redirect;

  // Once a report comes on another thread the flag stays false, whatever thread the later ones
  // use.
  void check() { onMainThread = onMainThread && QThread::currentThread() == qApp->thread(); }
  void OnHost(CHttpTransfer*, const QString& host) override {
    check();
    events << u"host:"_s + host;
  }
  void OnBegin(CHttpTransfer*, INT64 offset, INT64 total) override {
    check();
    events << u"begin:%1/%2"_s.arg(offset).arg(total);
  }
  void OnProgress(CHttpTransfer*, INT64 received, INT64) override {
    check();
    lastReceived = received;
    ++progressCount;
  }
  void OnRedirect(CHttpTransfer*, const QString& url) override {
    check();
    redirect = url;
  }
  void OnError(CHttpTransfer*, int code) override {
    check();
    errorCode = code;
  }
  void OnComplete(CHttpTransfer*, int code) override {
    check();
    completeCode = code;
  }
};

// Makes content that depends on its position, so a lost, repeated or misplaced piece shows up in a
// comparison. The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256
// is (1792 + 1) & 0xFF = 1.
QByteArray pattern(qsizetype size) {
  QByteArray body(size, '\0');
  for (qsizetype i = 0; i < size; ++i) body[i] = char((i * 7 + i / 251) & 0xFF);
  return body;
}

class HttpTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_server.listen());
    HttpProxySettings direct;
    direct.accessType = 1;
    SetHttpProxySettings(direct);
    m_transfer.SetTempFolder(m_dir.filePath(u"missing/Temp"_s));  // made on demand
    m_transfer.SetSink(&m_sink);
  }
  bool waitComplete() {
    return runUntil([&] { return m_sink.completeCode >= 0; });
  }
  // Returns a marker text instead of the content on failure, so the comparison in the test fails
  // and its message names the step that went wrong.
  QByteArray resultBytes() {
    QString path;
    if (!m_transfer.GetResultPath(path)) return "<no result>";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll();
  }

  QTemporaryDir m_dir;
  FakeHttpServer m_server;
  RecordingSink m_sink;
  // Declared last and so destroyed first, while the sink, the server and the folder it works with
  // still exist.
  CHttpTransfer m_transfer;
};

TEST_F(HttpTransferTest, DownloadsBodyLargerThanOneRead) {
  const QByteArray body = pattern(200000);
  m_server.setHandler([&](const FakeHttpServer::Request&) {
    return FakeHttpServer::Response{200, {{"Content-Disposition", "attachment; filename=\"pic.png\""}}, body};
  });
  ASSERT_TRUE(m_transfer.Start(m_server.url(u"/files/a.bin"_s)));
  ASSERT_TRUE(waitComplete());
  EXPECT_EQ(m_sink.completeCode, HTTP_RESULT_OK);
  EXPECT_EQ(m_sink.errorCode, -1);
  EXPECT_TRUE(m_sink.onMainThread);
  EXPECT_EQ(resultBytes(), body);
  EXPECT_EQ(m_sink.events.value(0), u"host:127.0.0.1"_s);
  EXPECT_TRUE(m_sink.events.contains(u"begin:0/200000"_s));
  EXPECT_GT(m_sink.progressCount, 1);
  EXPECT_EQ(m_sink.lastReceived, 200000);
  // The name comes from the Content-Disposition header and not from a.bin in the URL.
  EXPECT_EQ(m_transfer.GetRemoteFileName(), u"pic.png"_s);
  EXPECT_EQ(m_transfer.GetHttpStatus(), 200);
  // The temporary file is named by 32 hexadecimal digits.
  QString path;
  ASSERT_TRUE(m_transfer.GetResultPath(path));
  EXPECT_EQ(QFileInfo(path).fileName().size(), 32);
  EXPECT_EQ(m_server.requests().value(0).headers.value("user-agent"),
            "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)");
}

TEST_F(HttpTransferTest, NotFoundAndUnavailableEndWithTheirCodes) {
  for (const auto& [status, code] : {std::pair{404, HTTP_RESULT_NOT_FOUND}, std::pair{503, HTTP_RESULT_UNAVAILABLE}}) {
    // Without the reset the code from the 404 round would end the wait of the 503 round at once.
    m_sink = RecordingSink();
    m_server.setHandler([status = status](const FakeHttpServer::Request&) {
      return FakeHttpServer::Response{status, {}, "nope"};
    });
    ASSERT_TRUE(m_transfer.Start(m_server.url(u"/x"_s)));
    ASSERT_TRUE(waitComplete());
    EXPECT_EQ(m_sink.completeCode, code);
    EXPECT_EQ(m_sink.errorCode, code);
    QString path;
    EXPECT_FALSE(m_transfer.GetResultPath(path));
  }
  EXPECT_EQ(m_server.requests().size(), 2);  // no retries after an HTTP error
}

TEST_F(HttpTransferTest, FollowsRedirectAndLimitsChains) {
  m_server.setHandler([](const FakeHttpServer::Request& request) {
    if (request.path == "/old") return FakeHttpServer::Response{302, {{"Location", "/new"}}, {}};
    return FakeHttpServer::Response{200, {}, "moved here"};
  });
  ASSERT_TRUE(m_transfer.Start(m_server.url(u"/old"_s)));
  ASSERT_TRUE(waitComplete());
  EXPECT_EQ(m_sink.completeCode, HTTP_RESULT_OK);
  // The server sends the relative address /new; the sink is told the full URL resolved against the
  // one requested.
  EXPECT_EQ(m_sink.redirect, m_server.url(u"/new"_s));
  EXPECT_EQ(resultBytes(), "moved here");

  // An endless chain: each redirect resets the per-URL count, the total stops at 9.
  m_sink = RecordingSink();
  // The server's list of requests keeps growing within a test, so the chain is counted from here.
  // The 9 are the first request and eight followed redirects.
  const qsizetype before = m_server.requests().size();
  m_server.setHandler([](const FakeHttpServer::Request&) {
    return FakeHttpServer::Response{307, {{"Location", "/loop"}}, {}};
  });
  ASSERT_TRUE(m_transfer.Start(m_server.url(u"/loop"_s)));
  ASSERT_TRUE(waitComplete());
  EXPECT_EQ(m_sink.completeCode, HTTP_RESULT_FAILED);
  EXPECT_EQ(m_server.requests().size() - before, 9);
}

TEST_F(HttpTransferTest, BrokenBodyResumesWithRange) {
  const QByteArray body = pattern(100000);
  m_server.setHandler([&](const FakeHttpServer::Request& request) {
    const QByteArray range = request.headers.value("range");
    // The last value cuts the answer after 40000 of the 100000 bytes, which forces a second
    // request.
    if (range.isEmpty()) return FakeHttpServer::Response{200, {}, body, 40000};
    // For "bytes=40000-", mid(6) drops "bytes=" and chopped(1) the dash, leaving 40000.
    const qsizetype from = range.mid(6).chopped(1).toLongLong();
    return FakeHttpServer::Response{206, {}, body.mid(from)};
  });
  ASSERT_TRUE(m_transfer.Start(m_server.url(u"/big"_s)));
  ASSERT_TRUE(waitComplete());
  EXPECT_EQ(m_sink.completeCode, HTTP_RESULT_OK);
  EXPECT_EQ(resultBytes(), body);
  ASSERT_EQ(m_server.requests().size(), 2);
  EXPECT_EQ(m_server.requests()[1].headers.value("range"), "bytes=40000-");
  // The second answer carries only 60000 bytes, yet the total reported is that of the whole file:
  // 40000 already stored plus 60000.
  EXPECT_TRUE(m_sink.events.contains(u"begin:40000/100000"_s));
}

TEST_F(HttpTransferTest, WholeBodyAnswerToRangeRestartsFile) {
  const QByteArray body = pattern(5000);
  m_server.setHandler([&](const FakeHttpServer::Request& request) {
    if (request.headers.value("range").isEmpty()) return FakeHttpServer::Response{200, {}, body, 1000};
    // Status 200 instead of 206 means the body starts again at byte 0. The 1000 bytes already
    // stored must be dropped; appending would give a file of 6000 bytes.
    return FakeHttpServer::Response{200, {}, body};  // ignores the range
  });
  ASSERT_TRUE(m_transfer.Start(m_server.url(u"/r"_s)));
  ASSERT_TRUE(waitComplete());
  EXPECT_EQ(m_sink.completeCode, HTTP_RESULT_OK);
  EXPECT_EQ(resultBytes(), body);
}

TEST_F(HttpTransferTest, StopEndsAHangingTransferWithoutReports) {
  m_server.setHandler([](const FakeHttpServer::Request&) {
    FakeHttpServer::Response r;
    r.hang = true;
    return r;
  });
  ASSERT_TRUE(m_transfer.Start(m_server.url(u"/slow"_s)));
  // Waits until the server has the request, so that Stop meets a transfer that is really under
  // way.
  ASSERT_TRUE(runUntil([&] { return !m_server.requests().isEmpty(); }));
  m_transfer.Stop();  // cooperative: returns once the worker has ended
  // Gives a report that might still be queued the chance to arrive; checking right after Stop
  // would miss it.
  testing_support::runFor(50);
  EXPECT_EQ(m_sink.completeCode, -1);
  QString path;
  EXPECT_FALSE(m_transfer.GetResultPath(path));
}

TEST_F(HttpTransferTest, DestroyingARunningTransferIsSafe) {
  m_server.setHandler([](const FakeHttpServer::Request&) {
    FakeHttpServer::Response r;
    r.hang = true;
    return r;
  });
  // Declared outside the block so that it outlives the transfer and can still be checked after the
  // destructor has run.
  RecordingSink sink;
  {
    CHttpTransfer transfer;
    transfer.SetTempFolder(m_dir.path());
    transfer.SetSink(&sink);
    ASSERT_TRUE(transfer.Start(m_server.url(u"/slow"_s)));
    ASSERT_TRUE(runUntil([&] { return !m_server.requests().isEmpty(); }));
  }
  testing_support::runFor(50);
  EXPECT_EQ(sink.completeCode, -1);
}

TEST_F(HttpTransferTest, ObserverMayDeleteTransferOnCompletion) {
  // Deletes the transfer from inside its own completion report, so CHttpTransfer must not touch
  // its members once OnComplete has returned. The sink itself lives on the test's stack and
  // outlasts the transfer.
  struct DeletingSink : IHttpTransferSink {
    CHttpTransfer* owned = nullptr;
    bool done = false;
    void OnComplete(CHttpTransfer* transfer, int) override {
      EXPECT_EQ(transfer, owned);
      delete owned;
      owned = nullptr;
      done = true;
    }
  } sink;
  m_server.setHandler([](const FakeHttpServer::Request&) { return FakeHttpServer::Response{200, {}, "x"}; });
  sink.owned = new CHttpTransfer;
  sink.owned->SetTempFolder(m_dir.path());
  sink.owned->SetSink(&sink);
  ASSERT_TRUE(sink.owned->Start(m_server.url(u"/x"_s)));
  ASSERT_TRUE(runUntil([&] { return sink.done; }));
}

TEST_F(HttpTransferTest, RefusesOtherSchemes) {
  // Start refuses these by its return value, so there is nothing to wait for.
  EXPECT_FALSE(m_transfer.Start(u"https://127.0.0.1/x"_s));
  EXPECT_FALSE(m_transfer.Start(u"file:///etc/passwd"_s));
  EXPECT_FALSE(m_transfer.Start(u"not a url"_s));
}

}  // namespace
