// Abuse reports against the fake service: what is sent, one report in flight shared by later
// callers, accepted, refused and unanswered reports.
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "notices/abuse_report_mgr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_scripted_service.h"
#include "testing/net/fake_cs_server.h"

namespace {

using namespace Qt::StringLiterals;
using testing_login::FakeScriptedService;
using web_notices::kReportCommand;
using web_notices::kReportSubCommand;

// Runs the report manager against a scripted server on the local machine. Components supplies the
// network services and a fake centre that knows the own number, and the fixture logs a processor
// in with a shared session key before each test. A report then travels from the manager through
// the sender to the server, and the answer comes back to a Results sink while the event loop runs.
// Tests therefore wait on the sink or on the server's request count before they check anything.
constexpr DWORD kSelf = 10001;
const QByteArray kSessionKey("REPORT-KEY-00016", 16);

// Keeps codes and messages in step: each callback adds one entry to both, with a null string when
// there is no data or no text. It is reference counted with a private destructor, so it is created
// through Make and not on the stack.
class Results final : public ComObject<Results, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override {
    codes.push_back(code);
    QString text;
    if (data) (void)BaseData::GetStr(data, u"strRetMsg", text);
    messages.push_back(text);
    return S_OK;
  }
  std::vector<LONG> codes;
  std::vector<QString> messages;

 private:
  ~Results() = default;
};

// Runs while m_core is being initialised, before SetUp, so the shared world is reset and given the
// own number before the core starts.
std::vector<testing_core::CoreComponent> Components() {
  testing_login::InfoWorld() = {};
  testing_login::InfoWorld().center->uin = kSelf;
  return {
      {u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s, {uuidof<IIMConnectionMgr>()}},
      {u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s, {uuidof<ICSSender>()}},
      {u"ImCenter"_s, testing_login::CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s, {uuidof<IIMCenter>()}},
  };
}

ComPtr<IBaseData> Report(DWORD uin, BYTE kind, DWORD group, const QString& content) {
  ComPtr<IBaseData> report;
  if (!BaseData::CreateData(report.Put())) return {};
  report->SetDword(u"uin", uin);
  report->SetByte(u"cType", kind);
  report->SetDword(u"dwGroupID", group);
  report->SetStr(u"content", BaseData::Wide(content));
  return report;
}

// The body expected on the wire: number, kind, group, then the UTF-8 text closed by one zero byte.
QByteArray Sent(DWORD uin, BYTE kind, DWORD group, const QByteArray& content) {
  QByteArray out;
  FakeScriptedService::PutDword(out, uin);
  FakeScriptedService::PutByte(out, kind);
  FakeScriptedService::PutDword(out, group);
  return out + content + '\0';
}

class AbuseReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.started());
    // The server and the processor must hold the same key, so the same constant is given to both,
    // here and in the options below.
    m_server.setKey(kSessionKey);
    ASSERT_TRUE(m_server.listen());
    const auto sender = m_core.service<ICSSender>();
    ASSERT_TRUE(sender);
    ASSERT_EQ(sender.As(m_processor), S_OK);
    ComPtr<IBaseData> options;
    ASSERT_TRUE(BaseData::CreateData(options.Put()));
    CBuffer key(kSessionKey.constData(), DWORD(kSessionKey.size()));
    options->SetDword(u"dwUin", kSelf);
    options->SetMem(u"buf16SessionKey", key.GetBuffer());
    (void)m_processor->SetOption(options.get());
    ASSERT_EQ(m_processor->SetServer(BStr(u"127.0.0.1"_s).get(), m_server.port(), kConnectTcp), S_OK);
    ASSERT_EQ(m_processor->Start(), S_OK);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and the processor may then still be
    // null.
    if (m_processor) (void)m_processor->Stop();
  }
  QByteArray sentBody(int index) const { return m_fake.requests(kReportCommand, kReportSubCommand).at(index).body; }

  // Declaration order matters: the core must exist before services are looked up, and m_fake is
  // built on m_server. Destruction runs the other way, so the manager goes first and the core
  // last.
  testing_core::TestCore m_core{Components()};
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  FakeScriptedService m_fake{m_server};
  ComPtr<IIMCSProcessorForLogin> m_processor;
  ComPtr<web_notices::CSpitefulReportMgr> m_manager = web_notices::CSpitefulReportMgr::Make();
};

TEST_F(AbuseReportTest, ReportsAreSentAndAnswered) {
  struct Case {
    BYTE kind;
    DWORD reply;
    LONG code;
    DWORD sentGroup;  // the group goes out only for kinds 3 and 4
  };
  const Case cases[] = {
      {1, 0, CallbackResult::Success, 0}, {3, 5, CallbackResult::Failed, 77}, {4, 0, CallbackResult::Success, 77}};
  // All replies are queued up front, one per case. They match the cases by order, which holds
  // because the loop below waits for each answer before it sends the next report.
  for (const Case& c : cases)
    m_fake.queue(kReportCommand, kReportSubCommand, FakeScriptedService::Result(c.reply, u"已受理过"_s));
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const auto sink = Results::Make();
    ASSERT_EQ(m_manager->Report(555, Report(555, c.kind, 77, u"骂人"_s).get(), sink.get()), S_OK);
    // Without this wait the next report would find this one still in flight and return S_FALSE.
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
    EXPECT_EQ(sink->codes, std::vector<LONG>{c.code});
    // Every reply carries the text, but only a refusal passes it on: reply 5 gives Failed with the
    // text, reply 0 gives Success with an empty string.
    EXPECT_EQ(sink->messages.front(), c.code == CallbackResult::Failed ? u"已受理过"_s : QString());
    EXPECT_EQ(sentBody(index++), Sent(555, c.kind, c.sentGroup, u"骂人"_s.toUtf8()));
  }
}

TEST_F(AbuseReportTest, LaterCallersShareTheReportInFlightAndItsTimeOut) {
  // With the server silent, the first report stays in flight for as long as the test needs.
  m_fake.setSilent(kReportCommand, kReportSubCommand, true);
  const auto first = Results::Make();
  const auto second = Results::Make();
  ASSERT_EQ(m_manager->Report(555, Report(555, 1, 0, u"a"_s).get(), first.get()), S_OK);
  // S_FALSE means the caller was added to the waiting ones. The report on 556 itself is not sent,
  // so the request count stays at 1.
  EXPECT_EQ(m_manager->Report(556, Report(556, 1, 0, u"b"_s).get(), second.get()), S_FALSE);
  // The processor may be stopped only once the request has reached the server; otherwise the count
  // checked below could still be 0.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(kReportCommand, kReportSubCommand) == 1; }));
  (void)m_processor->Stop();  // every request still waiting times out
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->codes.empty() && !second->codes.empty(); }));
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(second->codes, std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(m_fake.count(kReportCommand, kReportSubCommand), 1);
  // The waiters are emptied: a new report goes out on its own (and fails: the sender stopped).
  EXPECT_EQ(m_manager->Report(555, Report(555, 1, 0, u"c"_s).get(), first.get()), E_FAIL);
  // The failure is told by the return value alone. The sink is not called again and still holds
  // just the earlier time-out.
  EXPECT_EQ(first->codes.size(), 1u);
}

TEST_F(AbuseReportTest, ReportingOneselfOrNothingSendsNothing) {
  const auto sink = Results::Make();
  EXPECT_EQ(m_manager->Report(kSelf, Report(kSelf, 1, 0, u"me"_s).get(), sink.get()), E_INVALIDARG);
  EXPECT_EQ(m_manager->Report(555, nullptr, sink.get()), E_INVALIDARG);
  // Neither call left a report in flight.
  m_fake.queue(kReportCommand, kReportSubCommand, FakeScriptedService::Result(0));
  // S_OK rather than S_FALSE shows that the two refused calls left nothing waiting. Empty content
  // is accepted.
  EXPECT_EQ(m_manager->Report(555, Report(555, 2, 0, {}).get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(m_fake.count(kReportCommand, kReportSubCommand), 1);
}

}  // namespace
