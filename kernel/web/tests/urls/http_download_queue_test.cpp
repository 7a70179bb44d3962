// The keyed download queue against a local HTTP server: shared jobs, front insertion,
// skipped addresses, failed transfers and requesters still waiting when the queue goes.
#include <gtest/gtest.h>

#include <QFile>

#include "http_download_queue.h"
#include "shared/base_data.h"
#include "testing/event_loop.h"
#include "testing/fake_http_server.h"

using namespace Qt::StringLiterals;

namespace {

// Key 0 has no address; every other key is "/file?k=<key>".
class FileQueue final : public CHttpDownloadQueue {
 public:
  explicit FileQueue(const testing_support::FakeHttpServer& http) : m_http(http) {}

 protected:
  // An empty address tells the queue that the job can't be fetched. The key in the address lets
  // the server's request log show which job ran.
  QString GetDownloadUrl(DWORD key, DWORD, IUnknown*) override {
    return key == 0 ? QString() : m_http.url(u"/file?k=%1"_s.arg(key));
  }

 private:
  // Held by reference, so the server must outlive the queue. The fixture owns the server and each
  // queue is local to a test body, which gives that order.
  const testing_support::FakeHttpServer& m_http;
};

struct Outcome {
  LONG code;
  DWORD key;
  QString path;
};

class Sink final : public ComObject<Sink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  // The path stays empty when there is no data or it has no "FilePath", so a failed job is still
  // recorded with its code and key.
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    QString path;
    if (data) {
      BStr value;
      if (SUCCEEDED(data->GetStr(u"FilePath", value.Put()))) path = value.ToQString();
    }
    outcomes.push_back({code, key, path});
    return S_OK;
  }
  std::vector<Outcome> outcomes;

 private:
  ~Sink() = default;
};

class DownloadQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_http.listen());
    // The body repeats the requested path, so a downloaded file shows which key it belongs to. Key
    // 404 is the one that fails.
    m_http.setHandler([](const testing_support::FakeHttpServer::Request& request) {
      testing_support::FakeHttpServer::Response response;
      if (request.path == "/file?k=404")
        response.status = 404;
      else
        response.body = "body of " + request.path;
      return response;
    });
  }
  // Paths in the order the server received them, which is the order the queue ran its jobs.
  QList<QByteArray> paths() const {
    QList<QByteArray> result;
    for (const auto& r : m_http.requests()) result.push_back(r.path);
    return result;
  }

  testing_support::FakeHttpServer m_http;
};

TEST_F(DownloadQueueTest, ThreeRequestsForOneKeyShareOneTransfer) {
  FileQueue queue(m_http);
  std::vector<ComPtr<Sink>> sinks = {Sink::Make(), Sink::Make(), Sink::Make()};
  // All three are added before the event loop runs, so the later two join a job that is still
  // waiting.
  for (const auto& sink : sinks) ASSERT_EQ(queue.Add(7, 0, nullptr, sink.get()), S_OK);
  // Waiting for the last sink is enough: the checks below then expect the other two to have been
  // answered as well.
  ASSERT_TRUE(testing_support::runUntil([&] { return sinks.back()->outcomes.size() == 1; }));
  EXPECT_EQ(paths(), QList<QByteArray>{"/file?k=7"});
  for (const auto& sink : sinks) {
    ASSERT_EQ(sink->outcomes.size(), 1u);
    // In these tests -2 goes with a finished file and -3 with a job that gave none.
    EXPECT_EQ(sink->outcomes[0].code, -2);
    EXPECT_EQ(sink->outcomes[0].key, 7u);
    // One transfer makes one file, and each requester gets the same path to it.
    EXPECT_EQ(sink->outcomes[0].path, sinks[0]->outcomes[0].path);
  }
  QFile file(sinks[0]->outcomes[0].path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "body of /file?k=7");
}

TEST_F(DownloadQueueTest, AFlaggedJobGoesFirst) {
  FileQueue queue(m_http);
  auto sink = Sink::Make();
  ASSERT_EQ(queue.Add(1, 0, nullptr, sink.get()), S_OK);
  ASSERT_EQ(queue.Add(2, 0, nullptr, sink.get()), S_OK);
  // The second argument, 1, puts the job at the front. No transfer has begun yet, so key 3
  // overtakes both waiting jobs and the order becomes 3, 1, 2.
  ASSERT_EQ(queue.Add(3, 1, nullptr, sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->outcomes.size() == 3; }));
  EXPECT_EQ(paths(), (QList<QByteArray>{"/file?k=3", "/file?k=1", "/file?k=2"}));
}

TEST_F(DownloadQueueTest, AJobWithoutAddressIsAnsweredAndSkipped) {
  FileQueue queue(m_http);
  auto empty = Sink::Make();
  auto next = Sink::Make();
  // Key 0 yields an empty address. The job is answered with -3 and the queue moves on to key 5
  // without sending anything for it.
  ASSERT_EQ(queue.Add(0, 0, nullptr, empty.get()), S_OK);
  ASSERT_EQ(queue.Add(5, 0, nullptr, next.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return next->outcomes.size() == 1; }));
  ASSERT_EQ(empty->outcomes.size(), 1u);
  EXPECT_EQ(empty->outcomes[0].code, -3);
  EXPECT_EQ(next->outcomes[0].code, -2);

  // The queue went idle; a later request starts a new pass.
  ASSERT_EQ(queue.Add(0, 0, nullptr, empty.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return empty->outcomes.size() == 2; }));
  ASSERT_EQ(queue.Add(6, 0, nullptr, next.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return next->outcomes.size() == 2; }));
  EXPECT_EQ(next->outcomes[1].key, 6u);
  // Neither of the two jobs for key 0 reached the server.
  EXPECT_EQ(paths(), (QList<QByteArray>{"/file?k=5", "/file?k=6"}));
}

TEST_F(DownloadQueueTest, AFailedTransferAnswersWithoutData) {
  FileQueue queue(m_http);
  auto sink = Sink::Make();
  ASSERT_EQ(queue.Add(404, 0, nullptr, sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->outcomes.size() == 1; }));
  EXPECT_EQ(sink->outcomes[0].code, -3);
  EXPECT_TRUE(sink->outcomes[0].path.isEmpty());
}

TEST_F(DownloadQueueTest, RequestersStillWaitingHearOfTheQueuesEnd) {
  // Created before the queue's block so that it is still there to receive the answers sent while
  // the queue is destroyed.
  auto sink = Sink::Make();
  {
    FileQueue queue(m_http);
    ASSERT_EQ(queue.Add(8, 0, nullptr, sink.get()), S_OK);
    ASSERT_EQ(queue.Add(9, 0, nullptr, sink.get()), S_OK);
  }
  // Checked before the event loop has run at all: both answers must come from within the queue's
  // destructor.
  ASSERT_EQ(sink->outcomes.size(), 2u);
  for (const Outcome& o : sink->outcomes) EXPECT_EQ(o.code, -3);
  // Lets any leftover event run, to show that nobody is answered a second time.
  testing_support::runFor(50);
  EXPECT_EQ(sink->outcomes.size(), 2u);
}

}  // namespace
