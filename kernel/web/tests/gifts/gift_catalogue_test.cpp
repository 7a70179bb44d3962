// The gift catalogue download against a local HTTP server: tries, checks and outcomes.
#include <gtest/gtest.h>

#include "gifts/gift_mgr.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/fake_http_server.h"
#include "testing/login/groups_core.h"

namespace {

using namespace testing_login::groups;
using GiftWire::kCommand;

// Field order matters: result 0, a byte saying a download is needed, version 21, then the address.
QByteArray NeedsCatalogue(const QString& url) {
  QByteArray reply = FakeScriptedService::Result(0);
  FakeScriptedService::PutByte(reply, 1);
  FakeScriptedService::PutDword(reply, 21);
  FakeScriptedService::PutText(reply, url);
  return reply;
}

// Each catalogue try is one download, which the transfer itself attempts three times.
constexpr qsizetype kAttemptsPerTry = 3;

// requests counts every HTTP attempt, not tries: a server that keeps failing gets 3 tries of 3
// attempts, so 9.
struct CatalogueCase {
  const char* name;
  qsizetype failFirst;  // requests answered with 500 before the body is served
  QByteArray body;
  qsizetype requests;
  LONG code;
};

// Only server errors are tried again; a body that arrives but fails a check expects a single
// request. The oversized body is well-formed with the right root, so its size alone has to fail
// it.
TEST(GiftCatalogueTest, DownloadTriesAndChecks) {
  const CatalogueCase cases[] = {
      {"server error, three tries", 1000, "", 3 * kAttemptsPerTry, CallbackResult::Failed},
      {"third try succeeds", 2 * kAttemptsPerTry, "<gifts-config/>", 2 * kAttemptsPerTry + 1, CallbackResult::Success},
      {"not xml", 0, "this is not xml <", 1, CallbackResult::Failed},
      {"wrong root", 0, "<gifts><gift id=\"1\"/></gifts>", 1, CallbackResult::Failed},
      {"valid, no gifts", 0, "<gifts-config></gifts-config>", 1, CallbackResult::Success},
      {"larger than a catalogue may be", 0,
       "<gifts-config>" + QByteArray(1 << 20, ' ') + "<gift id=\"1\"/></gifts-config>", 1, CallbackResult::Failed},
  };
  for (const CatalogueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new core and server for each case keep request counts and stored state from carrying over.
    GroupsCore core;
    ASSERT_TRUE(core.ready());
    testing_support::FakeHttpServer http;
    ASSERT_TRUE(http.listen());
    qsizetype served = 0;
    http.setHandler([&](const testing_support::FakeHttpServer::Request&) {
      testing_support::FakeHttpServer::Response response;
      // With failFirst 6, requests 1 to 6 get 500 and the seventh, the first attempt of the third
      // try, gets 200.
      response.status = served++ < c.failFirst ? 500 : 200;
      response.body = c.body;
      return response;
    });
    const auto gifts = gifts::CGiftMgr::Make();
    (void)gifts->OnStart();
    // Queued before the refresh starts, so the address request finds its answer waiting.
    core.fake().queue(kCommand, GiftWire::kConfigUrl, NeedsCatalogue(http.url(u"/GiftConfig.xml"_s)));
    const auto refresh = Results::Make();
    ASSERT_EQ(gifts->UpdateGiftsInfo(refresh->plain(), FALSE), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] { return !refresh->results.empty(); }));
    // Comparing the whole list also fails if the caller has been answered twice by now.
    EXPECT_EQ(refresh->codes(), std::vector<LONG>{c.code});
    EXPECT_EQ(http.requests().size(), c.requests);
  }
}

}  // namespace
