// Custom heads from a small HTTP server: a picture is checked and stored under the name of
// its digest, a non-picture is refused, one download serves every waiter, a return to a
// system face drops the stored head, and the relay over the buddies fetches each in turn.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include "info_fixture.h"
#include "shared/str_util.h"
#include "storage/config.h"
#include "testing/event_loop.h"
#include "testing/fake_http_server.h"

using namespace info_test;
namespace fake = testing_login;

namespace {

// Checks the custom-head manager against a local HTTP server whose files each test chooses. A test
// first announces a face id with face(), which in a batch only records it, then asks for the head
// and waits for the sink or for the contact's record to change. The outcome is judged by that
// record, the stored file, the recorded events and the list of HTTP requests. SetUp must put the
// server's address into the platform configuration before any head is fetched.
QByteArray PngBytes(QRgb colour) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class HeadTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    ASSERT_TRUE(m_http.listen());
    // Files are looked up when a request arrives, so a test can add them after SetUp. A path that
    // was not served gives 404.
    m_http.setHandler([this](const testing_support::FakeHttpServer::Request& request) {
      testing_support::FakeHttpServer::Response response;
      const auto it = m_files.find(request.path);
      if (it == m_files.end())
        response.status = 404;
      else
        response.body = it->second;
      return response;
    });
    ComPtr<IBaseData> platform;
    ASSERT_TRUE(BaseData::CreateData(platform.Put()));
    // The manager puts the Uin in place of %d, so 30001 is fetched from /head?uin=30001. The keys
    // made by serve() and the paths counted by fetches() must have this same form.
    platform->SetStr(u"GetCustomHeadUrl", BaseData::Wide(m_http.url(u"/head?uin=%d"_s)));
    ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0), S_OK);
    m_heads = m_core->service<ICustomHeadMgr>();
    ASSERT_TRUE(m_heads);
    ASSERT_EQ(m_heads.As(m_ex), S_OK);
  }
  // Announces a face id for a contact, as a contact list download does.
  HRESULT face(DWORD uin, DWORD faceId, BOOL inBatch) {
    ComPtr<IBaseData> info;
    (void)BaseData::CreateData(info.Put());
    info->SetDword(u"@dwFaceId", faceId);
    return m_ex->OnContactFaceInfo(uin, info.get(), inBatch);
  }
  ComPtr<IBaseData> record(DWORD uin) {
    ComPtr<IBaseData> data;
    (void)m_heads->GetCustomHeadInfo(uin, data.Put());
    return data;
  }
  void serve(DWORD uin, const QByteArray& body) { m_files["/head?uin=" + QByteArray::number(uin)] = body; }
  int fetches(DWORD uin) const {
    const QByteArray path = "/head?uin=" + QByteArray::number(uin);
    return int(std::count_if(m_http.requests().begin(), m_http.requests().end(),
                             [&](const auto& r) { return r.path == path; }));
  }

  testing_support::FakeHttpServer m_http;
  std::map<QByteArray, QByteArray> m_files;
  ComPtr<ICustomHeadMgr> m_heads;
  ComPtr<ICustomHeadEx> m_ex;
};

TEST_F(HeadTest, APictureIsStoredUnderItsDigestAndEveryWaiterHearsOnce) {
  const QByteArray png = PngBytes(qRgb(200, 10, 10));
  serve(30001, png);
  EXPECT_EQ(face(30001, 0x10001, TRUE), S_OK);  // batch: recorded, not fetched
  const auto first = KeyedSink::Make();
  const auto second = KeyedSink::Make();
  // Two calls before the event loop runs share one download: both return S_OK, each sink is
  // called, and the server sees a single request.
  ASSERT_EQ(m_heads->UpdateHead(30001, FALSE, first.get()), S_OK);
  ASSERT_EQ(m_heads->UpdateHead(30001, FALSE, second.get()), S_OK);
  ASSERT_TRUE(waitFor(first) && waitFor(second));
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(second->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(fetches(30001), 1);
  // The digest is taken over the bytes as downloaded, not over the decoded picture, so equal files
  // get equal names.
  const QByteArray digest = QCryptographicHash::hash(png, QCryptographicHash::Md5);
  const QString expected = u"UserDataMisc:heads\\"_s +
                           StrUtil::HashToFileName(CBuffer(digest.constData(), DWORD(digest.size()))) + u".png"_s;
  const auto stored = record(30001);
  EXPECT_EQ(Str(stored.get(), u"strCustomHeadFile"), expected);
  EXPECT_EQ(Dword(stored.get(), u"dwCustomHeadId"), 0x10001u);
  EXPECT_TRUE(StorageBase::File::IsFileExist(expected));
  EXPECT_NE(std::find(m_events->events.begin(), m_events->events.end(), std::pair<LONG, DWORD>{3, 30001}),
            m_events->events.end());
  // Up to date now: nothing to fetch unless forced.
  EXPECT_EQ(m_heads->UpdateHead(30001, FALSE, nullptr), S_FALSE);

  // Back to a system face: the head is dropped.
  m_events->events.clear();
  // 0xFFFF still counts as a system face, while 0x10001 above was a custom one. The call is not in
  // a batch and yet returns S_FALSE, as there is nothing to download.
  EXPECT_EQ(face(30001, 0xFFFF, FALSE), S_FALSE);
  EXPECT_EQ(Dword(record(30001).get(), u"dwCustomHeadId"), 0u);
  EXPECT_EQ(record(30001)->IsType(u"strCustomHeadFile", 0), S_OK);
  // The list was cleared just before, so this shows that dropping the head announces exactly one
  // event.
  EXPECT_EQ(m_events->events, (std::vector<std::pair<LONG, DWORD>>{{3, 30001}}));
  EXPECT_EQ(m_heads->UpdateHead(30001, TRUE, nullptr), S_FALSE);  // no custom head: even forced
  // Uin 0 is turned away with a code of its own, even when forced.
  EXPECT_EQ(m_heads->UpdateHead(0, TRUE, nullptr), E_PENDING);
}

TEST_F(HeadTest, ADownloadThatIsNoPictureIsRefused) {
  // The server delivers this body like any other file, so the refusal must come from checking the
  // content and not from the HTTP status.
  serve(30002, "<html>not a picture</html>");
  EXPECT_EQ(face(30002, 0x20002, TRUE), S_OK);
  const auto sink = KeyedSink::Make();
  ASSERT_EQ(m_heads->UpdateHead(30002, FALSE, sink.get()), S_OK);
  ASSERT_TRUE(waitFor(sink));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Failed);
  // Although 0x20002 was announced, the record does not take it as dwCustomHeadId, because no
  // picture was stored for it.
  EXPECT_EQ(Dword(record(30002).get(), u"dwCustomHeadId"), 0u);
  EXPECT_EQ(record(30002)->IsType(u"strCustomHeadFile", 0), S_OK);

  // A missing file (404) fails the same way.
  EXPECT_EQ(face(30009, 0x20009, TRUE), S_OK);
  const auto missing = KeyedSink::Make();
  ASSERT_EQ(m_heads->UpdateHead(30009, FALSE, missing.get()), S_OK);
  ASSERT_TRUE(waitFor(missing));
  EXPECT_EQ(missing->outcomes[0].code, CallbackResult::Failed);
}

TEST_F(HeadTest, RelayFetchesTheOwnHeadFirstThenTheBuddiesInOrder) {
  // The order is deliberately mixed and the own Uin is in the list. The requests expected below
  // are the own one first, then 30004 and 30005, so the own head is fetched once and the buddies
  // go in ascending order.
  fake::InfoWorld().buddies = {30005, 30004, kSelf};
  for (DWORD uin : {30004u, 30005u, kSelf}) {
    // The red part differs (4, 5 and 1), which makes three different pictures and so three
    // different digests.
    serve(uin, PngBytes(qRgb(int(uin % 200), 50, 50)));
    // TRUE keeps the announcement from starting a download. Otherwise the request list checked
    // below would not show the order of the relay alone.
    EXPECT_EQ(face(uin, 0x30000 + uin, TRUE), S_OK);
  }
  const auto sink = ResultSink::Make();
  ASSERT_EQ(m_heads->UpdateAllHeads(sink.get()), S_OK);
  ASSERT_TRUE(waitFor(sink));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  ASSERT_EQ(m_http.requests().size(), 3u);
  EXPECT_EQ(m_http.requests()[0].path, "/head?uin=" + QByteArray::number(kSelf));
  EXPECT_EQ(m_http.requests()[1].path, "/head?uin=30004");
  EXPECT_EQ(m_http.requests()[2].path, "/head?uin=30005");
  // Nothing left to fetch.
  EXPECT_EQ(m_heads->UpdateAllHeads(nullptr), E_NOTFOUND);
}

TEST_F(HeadTest, HeadPushesRecordTheFaceAndFetchAtOnce) {
  serve(30007, PngBytes(qRgb(1, 2, 3)));
  ComPtr<IIMComponent> component;
  ASSERT_EQ(m_heads.As(component), S_OK);
  ComPtr<IUnknown> provider;
  ComPtr<ICSReceiverSink> push;
  // The manager hands out its push receiver as an extension, so the test reaches it the same way
  // the push dispatcher would.
  ASSERT_EQ(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  ASSERT_EQ(provider.As(push), S_OK);
  EXPECT_EQ(deliver(push.get(), 0x2352, fake::CustomHeadPush(QByteArray(16, 'h'), 0x50007), 30007), S_OK);
  // A push has no sink to wait for, so the record itself is polled. While the field is missing,
  // Dword gives 0xDEADBEEF, which cannot be taken for 0x50007.
  ASSERT_TRUE(testing_support::runUntil([&] { return Dword(record(30007).get(), u"dwCustomHeadId") == 0x50007; }));
  EXPECT_EQ(deliver(push.get(), 0x2353, fake::SystemHeadPush(30007, 12), 30007), S_OK);
  EXPECT_EQ(Dword(record(30007).get(), u"dwCustomHeadIdSrv"), 0u);
  // One byte is too short for a head push, so a known sub-command fails on its body. The next line
  // fails on the unknown sub-command instead.
  EXPECT_EQ(deliver(push.get(), 0x2352, QByteArray("\x00", 1), 30007), E_FAIL);
  EXPECT_EQ(deliver(push.get(), 0x2399, {}, 30007), E_FAIL);
}

}  // namespace
