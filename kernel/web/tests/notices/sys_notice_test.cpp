// System notices pushed by the server: decoded and handed to every registered sink in
// order; other push types and cut-off bodies reach no sink.
#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>

#include "notices/sys_notice_mgr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/core/test_core.h"
#include "testing/login/fake_scripted_service.h"

namespace {

using namespace Qt::StringLiterals;
using testing_login::FakeScriptedService;

// Feeds encoded notice bodies straight into the receiver interface of the notice manager, without
// a server. Body encodes the fields, push wraps them in a buffer, and the manager decodes them and
// calls the sinks registered with the test core. Each Recorder turns a call into one Notice in a
// vector shared by the whole fixture, so its order shows both the order of notices and the order
// of sinks within each.
struct Notice {
  int sink;
  DWORD id;
  BYTE showType;
  BYTE kind;
  QString title, text, url;
};

// Several recorders write to one vector through a raw pointer, so that vector must outlive every
// call. A field that cannot be read keeps its zero or empty value.
class Recorder final : public ComObject<Recorder, SingleThreadCount, IIMSysMsgSink> {
 public:
  Recorder(int number, std::vector<Notice>* out) : m_number(number), m_out(out) {}
  HRESULT OnSysMsg(IBaseData* notice) override {
    Notice n{m_number, 0, 0, 0, {}, {}, {}};
    (void)notice->GetDword(u"dwMsgID", &n.id);
    (void)notice->GetByte(u"cShowType", &n.showType);
    (void)notice->GetByte(u"cMsgType", &n.kind);
    (void)BaseData::GetStr(notice, u"strTitle", n.title);
    (void)BaseData::GetStr(notice, u"strMsg", n.text);
    (void)BaseData::GetStr(notice, u"strUrl", n.url);
    m_out->push_back(n);
    return S_OK;
  }

 private:
  int m_number;
  std::vector<Notice>* m_out;
  ~Recorder() = default;
};

// The fields must be written in this order, with the address last; that is why cutting bytes off
// the end damages the address first.
QByteArray Body(DWORD id, BYTE showType, BYTE kind, const QString& title, const QString& text, const QString& url) {
  QByteArray out;
  FakeScriptedService::PutDword(out, id);
  FakeScriptedService::PutByte(out, showType);
  FakeScriptedService::PutByte(out, kind);
  FakeScriptedService::PutText(out, title);
  FakeScriptedService::PutText(out, text);
  FakeScriptedService::PutText(out, url);
  return out;
}

class SysNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.started());
    auto manager = web_notices::CIMSysMsgMgr::Make();
    ComPtr<IUnknown> provider;
    // The tests reach the manager only through the receiver interface it hands out here.
    ASSERT_EQ(manager->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
    m_receiver = provider.As<ICSReceiverSink>();
    ASSERT_TRUE(m_receiver);
  }
  HRESULT push(DWORD type, const QByteArray& body) {
    CBuffer buffer(body.constData(), DWORD(body.size()));
    return m_receiver->OnReceive(type, nullptr, buffer.GetBuffer());
  }
  // Recorders are numbered in the order they are registered, so Notice::sink can be compared with
  // the call order.
  void addSinks(int count) {
    for (int i = 0; i < count; ++i)
      m_core.registerExtension(uuidof<IIMSysMsgSink>(), static_cast<IIMSysMsgSink*>(Recorder::Make(i, &m_seen).get()));
  }

  testing_core::TestCore m_core{{}};
  ComPtr<ICSReceiverSink> m_receiver;
  std::vector<Notice> m_seen;
};

TEST_F(SysNoticeTest, EveryNoticeReachesEverySinkInOrder) {
  addSinks(2);
  ASSERT_EQ(push(0xFF0F, Body(7, 2, 3, u"维护"_s, u"今晚维护"_s, u"http://example.test/n"_s)), S_OK);
  // The same id again: repeats are not filtered here. An empty address is handed on as it is.
  ASSERT_EQ(push(0xFF0F, Body(7, 1, 0, u"t"_s, u"m"_s, QString())), S_OK);
  // Two notices times two sinks give four entries: 0 and 1 belong to the first notice, 2 and 3 to
  // the second.
  ASSERT_EQ(m_seen.size(), 4u);
  EXPECT_EQ(m_seen[0].sink, 0);
  EXPECT_EQ(m_seen[1].sink, 1);
  EXPECT_EQ(m_seen[0].id, 7u);
  EXPECT_EQ(m_seen[0].showType, 2);
  EXPECT_EQ(m_seen[0].kind, 3);
  EXPECT_EQ(m_seen[0].title, u"维护"_s);
  EXPECT_EQ(m_seen[0].text, u"今晚维护"_s);
  EXPECT_EQ(m_seen[0].url, u"http://example.test/n"_s);
  EXPECT_EQ(m_seen[2].id, 7u);
  EXPECT_EQ(m_seen[3].url, QString());
}

TEST_F(SysNoticeTest, OtherTypesAndBadBodiesReachNoSink) {
  addSinks(1);
  const QByteArray good = Body(9, 1, 1, u"a"_s, u"b"_s, u"c"_s);
  // A type that is not handled is no error, even with a well-formed body: the result is S_OK and
  // no sink is called.
  EXPECT_EQ(push(0xFF17, good), S_OK);
  // Cut before the address, inside the id, and empty.
  EXPECT_EQ(push(0xFF0F, good.left(good.size() - 2)), E_FAIL);
  EXPECT_EQ(push(0xFF0F, good.left(3)), E_FAIL);
  EXPECT_EQ(push(0xFF0F, QByteArray()), E_FAIL);
  // A missing buffer is refused in the same way as an empty one.
  EXPECT_EQ(m_receiver->OnReceive(0xFF0F, nullptr, nullptr), E_FAIL);
  // The first cut body had readable leading fields, yet no partly filled notice was handed out.
  EXPECT_TRUE(m_seen.empty());
  // The codec kept after a failure still decodes the next good notice.
  EXPECT_EQ(push(0xFF0F, good), S_OK);
  EXPECT_EQ(m_seen.size(), 1u);
}

// Having nobody to tell is not a failure, and a notice with three empty texts still decodes.
TEST_F(SysNoticeTest, WithoutSinksTheNoticeIsDropped) { EXPECT_EQ(push(0xFF0F, Body(1, 1, 1, {}, {}, {})), S_OK); }

}  // namespace
