// The banner manager against the scripted service and a local HTTP server: a list decoded,
// stored and its pictures downloaded and verified, a missing picture, and a list element
// without an id.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "banners/server_banner_mgr.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/fake_http_server.h"
#include "testing/login/groups_core.h"
#include "testing/manual_clock.h"

namespace {

using namespace Qt::StringLiterals;
using banners::CServerBannerMgr;
using banners::kBannerCommand;
using banners::kBannerSubCommand;
using testing_login::groups::FakeScriptedService;
using testing_login::groups::Results;

const QByteArray kPicture = "banner picture bytes";

struct Event {
  DWORD id;
  LONG kind;
  bool hasRecord;
};

class BannerEvents final : public ComObject<BannerEvents, SingleThreadCount, IServerBannerSink> {
 public:
  HRESULT OnServerBanner(DWORD id, LONG kind, IBaseData* record) override {
    events.push_back({id, kind, record != nullptr});
    return S_OK;
  }
  std::vector<Event> events;

 private:
  ~BannerEvents() = default;
};

struct Element {
  DWORD id;
  QString url;
  QByteArray digest;
  BYTE priorityType;
};

QByteArray ListReply(DWORD version, const std::vector<Element>& elements) {
  QByteArray out = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(out, version);
  FakeScriptedService::PutByte(out, BYTE(elements.size()));
  for (const Element& e : elements) {
    FakeScriptedService::PutDword(out, e.id);
    FakeScriptedService::PutText(out, e.url);
    FakeScriptedService::PutWord(out, WORD(e.digest.size()));
    out += e.digest;
    FakeScriptedService::PutText(out, u"http://link.example/"_s);
    FakeScriptedService::PutDword(out, 1);  // date start
    FakeScriptedService::PutDword(out, 2);  // date end
    FakeScriptedService::PutWord(out, 3);   // time start
    FakeScriptedService::PutWord(out, 4);   // time end
    FakeScriptedService::PutByte(out, e.priorityType);
    FakeScriptedService::PutByte(out, 9);  // priority value
    FakeScriptedService::PutByte(out, 0);  // cookie length
  }
  return out;
}

class ServerBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    ASSERT_TRUE(m_dir.isValid());
    (void)StorageBase::FileView::DeleteFileView(u"GlobalDataMisc:"_s);
    ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.path(), u"GlobalDataMisc:"_s, 0, 0));
    ASSERT_TRUE(m_http.listen());
    m_http.setHandler([](const testing_support::FakeHttpServer::Request& request) {
      testing_support::FakeHttpServer::Response response;
      if (request.path == "/a.png")
        response.body = kPicture;
      else
        response.status = 404;
      return response;
    });
    m_events = BannerEvents::Make();
    m_core.registerSink(uuidof<IServerBannerSink>(), m_events.get());
    m_mgr = CServerBannerMgr::Make();
    ASSERT_EQ(m_mgr->OnStart(), S_OK);
  }
  void TearDown() override {
    m_mgr.reset();
    (void)StorageBase::FileView::DeleteFileView(u"GlobalDataMisc:"_s);
  }

  // Sends the list request answered by `reply` and waits for the waiter's answer.
  // Answers are queued before the first request; an empty `reply` uses the next queued one.
  LONG update(const QByteArray& reply = {}) {
    if (!reply.isEmpty()) m_core.fake().queue(kBannerCommand, kBannerSubCommand, reply);
    auto results = Results::Make();
    if (FAILED(m_mgr->UpdateServerBanners(results->plain()))) return 0;
    if (!testing_support::runUntil([&] { return !results->results.empty(); })) return 0;
    return results->results.front().code;
  }
  ComPtr<IBaseData> record(DWORD id) {
    ComPtr<IBaseData> data;
    if (const auto aspect = m_core.aspect(u"Misc"_s, u"SBInfo"_s)) (void)aspect->GetData(id, data.Put());
    return data;
  }
  DWORD version() {
    ComPtr<IBaseData> header;
    if (const auto aspect = m_core.aspect(u"Misc"_s, u"SBInfo"_s)) (void)aspect->GetReservedData(header.Put());
    return testing_login::groups::Dword(header.get(), u"dwTimeStamp");
  }
  // A whole check run: one tick per stored banner plus the closing tick, which starts the
  // downloads.
  void runCheck(int banners) { m_clock->advance((banners + 1) * banners::kCheckIntervalMs); }
  // One download tick: the 30 s timer rides the core's shared 5 s tick, so it is served
  // within 5 s after it falls due.
  void downloadTick() { m_clock->advance(banners::kDownloadIntervalMs + 5000); }
  void downloadOne(int requests) {
    downloadTick();
    ASSERT_TRUE(testing_support::runUntil([&] { return int(m_http.requests().size()) >= requests; }));
  }

  testing_support::ScopedManualClock m_clock;
  testing_login::groups::GroupsCore m_core;
  QTemporaryDir m_dir;
  testing_support::FakeHttpServer m_http;
  ComPtr<BannerEvents> m_events;
  ComPtr<CServerBannerMgr> m_mgr;
};

QByteArray Md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

TEST_F(ServerBannerTest, ListIsStoredAndPicturesDownloadedThenVerified) {
  const QByteArray digest = Md5(kPicture);
  m_core.fake().queue(kBannerCommand, kBannerSubCommand,
                      ListReply(77, {{1, m_http.url(u"/a.png"_s), digest, 1},
                                     {2, m_http.url(u"/b.png"_s), Md5("other"), 1},
                                     {5, QString(), QByteArray(15, 'x'), 1},
                                     {6, QString(), QByteArray(), 0}}));
  m_core.fake().queue(kBannerCommand, kBannerSubCommand, ListReply(78, {}));
  ASSERT_EQ(update(), CallbackResult::Success);
  EXPECT_EQ(version(), 77u);
  ASSERT_EQ(m_events->events.size(), 3u);
  EXPECT_EQ(m_events->events[0].id, 1u);
  EXPECT_TRUE(m_events->events[0].hasRecord);
  EXPECT_EQ(m_events->events[1].id, 2u);
  EXPECT_EQ(m_events->events[2].id, 6u);  // removal, also of a banner never stored
  EXPECT_FALSE(m_events->events[2].hasRecord);
  EXPECT_FALSE(record(5));  // a 15-byte digest is ignored

  const ComPtr<IBaseData> first = record(1);
  ASSERT_TRUE(first);
  EXPECT_EQ(testing_login::groups::Str(first.get(), u"strLinkUrl"), u"http://link.example/"_s);
  EXPECT_EQ(testing_login::groups::Dword(first.get(), u"dwDateEnd"), 2u);
  CBuffer stored;
  ASSERT_TRUE(BaseData::GetMem(first.get(), u"bufFileHash", stored));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.GetData()), int(stored.GetSize())), digest);

  // Nothing is on disk yet: both go to the download list, worked one per tick.
  runCheck(2);
  downloadOne(1);
  const QString file = CServerBannerMgr::BannerFile(first.get());
  ASSERT_TRUE(testing_support::runUntil(
      [&] { return !testing_login::groups::Str(record(1).get(), u"strLocalFile").isEmpty(); }));
  EXPECT_EQ(testing_login::groups::Str(record(1).get(), u"strLocalFile"), file);
  EXPECT_TRUE(StorageBase::File::IsFileExist(file));

  // The next list starts a check run that verifies the downloaded picture.
  m_events->events.clear();
  ASSERT_EQ(update(), CallbackResult::Success);
  EXPECT_EQ(version(), 78u);
  runCheck(2);
  ASSERT_EQ(m_events->events.size(), 1u);
  EXPECT_EQ(m_events->events[0].id, 1u);
  EXPECT_EQ(m_events->events[0].kind, 1);
}

TEST_F(ServerBannerTest, MissingPictureLeavesTheBannerUnverified) {
  ASSERT_EQ(update(ListReply(3, {{2, m_http.url(u"/b.png"_s), Md5("other"), 1}})), CallbackResult::Success);
  runCheck(1);
  downloadOne(1);
  EXPECT_EQ(m_http.requests().front().path, "/b.png");
  testing_support::runUntil([] { return false; }, 200);
  EXPECT_TRUE(testing_login::groups::Str(record(2).get(), u"strLocalFile").isEmpty());
  EXPECT_FALSE(StorageBase::File::IsFileExist(CServerBannerMgr::BannerFile(record(2).get())));
  // Nothing is retried in this run: the list is empty now.
  downloadTick();
  testing_support::runUntil([] { return false; }, 200);
  EXPECT_EQ(m_http.requests().size(), 1u);
}

TEST_F(ServerBannerTest, ElementWithoutIdFinishesTheWaitersWithFailure) {
  // A second waiter joins the first request; both must hear the outcome.
  m_core.fake().setSilent(kBannerCommand, kBannerSubCommand, true);
  auto first = Results::Make();
  auto second = Results::Make();
  ASSERT_EQ(m_mgr->UpdateServerBanners(first->plain()), S_OK);
  ASSERT_EQ(m_mgr->UpdateServerBanners(second->plain()), S_OK);
  ASSERT_TRUE(m_core.waitRequests(kBannerCommand, kBannerSubCommand, 1));

  ComPtr<IBaseData> reply;
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> list;
  ComPtr<IBaseData> element;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()) && BaseData::CreateData(request.Put()) &&
              BaseData::CreateArray(list.Put()) && BaseData::CreateData(element.Put()));
  request->SetWord(u"wCsCmdNo:", kBannerCommand);
  request->SetWord(u"wSubCmdNo:", kBannerSubCommand);
  reply->SetDword(u"dwRetCode", 0);
  reply->SetDword(u"dwVer", 9);
  element->SetByte(u"cPriorityType", 1);
  ASSERT_EQ(list->AddData(element.get()), S_OK);
  reply->SetArray(u"arrcList", list.get());

  EXPECT_EQ(m_mgr->OnReply(reply.get(), request.get()), E_FAIL);
  ASSERT_EQ(first->codes(), std::vector<LONG>{CallbackResult::Failed});
  ASSERT_EQ(second->codes(), std::vector<LONG>{CallbackResult::Failed});
  EXPECT_EQ(version(), 0u);
  EXPECT_EQ(m_core.fake().count(kBannerCommand, kBannerSubCommand), 1);
}

}  // namespace
