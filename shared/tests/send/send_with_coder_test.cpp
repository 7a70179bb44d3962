// CsCmd::SendWithCoder against NetWork's client-server sender, found through the platform
// core as modules find it, and the fake server on 127.0.0.1.
#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>

#include "interfaces/cs_processor.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_send.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/net/fake_cs_server.h"
#include "testing/net/recording_reply_sink.h"

using namespace Qt::StringLiterals;
using testing_net::CsRequest;
using testing_net::FakeCsServer;
using testing_net::RecordingReplySink;
using testing_support::runUntil;

namespace {

constexpr DWORD kOwnUin = 10001;
// SetUp gives these same 16 bytes to the fake server and, as "buf16SessionKey", to the sender, so
// that both ends work with one key.
const QByteArray kKey = "0123456789abcdef";

// Request: "dwValue" and "strText"; reply: "dwRetCode" and "strRetMsg".
class ValueCoder : public CPacketFieldCoder {
 protected:
  // The order of the calls is the order of the bytes. With 0x01020304 and "AB" the body is 01 02
  // 03 04, high byte first, then 41 42 and a closing zero.
  void DescribeRequest() override {
    EncodeField(u"dwValue", 6);
    EncodeStrZ(u"strText", 0);
  }
  // Reads in the same manner: 00 00 00 07 followed by "busy" and a zero gives 7 and "busy".
  void DescribeReply(IBaseData*) override {
    DecodeField(u"dwRetCode", 6);
    DecodeStrZ(u"strRetMsg", 0);
  }
};

// Keeps the value of each OnConnect call so that SetUp can wait for the first one. The other
// callbacks only return S_OK. The private destructor keeps the object off the stack, leaving its
// lifetime to the reference count.
class ConnectSink final : public ComObject<ConnectSink, SingleThreadCount, ICSProcessorSink> {
 public:
  HRESULT OnServerPush(WORD, IBaseData*, IBaseData**, IUnknown**) override { return S_OK; }
  HRESULT OnConnect(LONG error) override {
    connects.push_back(error);
    return S_OK;
  }
  HRESULT OnClose(LONG) override { return S_OK; }
  std::vector<LONG> connects;

 private:
  ~ConnectSink() = default;
};

// A platform core whose configuration serves NetWork's connection manager and, when asked,
// its client-server sender.
class SenderCore : public testing_core::TestCore {
 public:
  // Without the sender its entry stays in the configuration but lists no interface, so a lookup of
  // ICSSender finds nothing although the core itself starts.
  explicit SenderCore(bool withSender)
      : TestCore({{u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s, {uuidof<IIMConnectionMgr>()}},
                  {u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s,
                   withSender ? std::vector<IID>{uuidof<ICSSender>()} : std::vector<IID>{}}}) {}

  bool ready() const { return started(); }
};

// Builds a request with subcommand 2 and both fields that ValueCoder writes. The result is empty
// if the command data cannot be made.
ComPtr<IBaseData> makeRequest(WORD command, DWORD value, const char16_t* text) {
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(command, 2, request.Put())) return {};
  (void)request->SetDword(u"dwValue", value);
  (void)request->SetStr(u"strText", text);
  return request;
}

// A missing field gives 0xDEADBEEF instead of 0, so a failed comparison shows whether the field
// was absent or merely zero. strOf uses "<missing>" in the same way to tell absent from empty.
DWORD dwordOf(IBaseData* data, LPCWSTR name) {
  DWORD value = 0;
  return SUCCEEDED(data->GetDword(name, &value)) ? value : 0xDEADBEEF;
}

QString strOf(IBaseData* data, LPCWSTR name) {
  BStr value;
  return SUCCEEDED(data->GetStr(name, value.Put())) ? value.ToQString() : u"<missing>"_s;
}

TEST(SendWithCoder, RefusesAMissingRequest) {
  const auto sink = RecordingReplySink::Make();
  // The null request is refused with E_INVALIDARG although no core exists yet, where a real
  // request gets E_FAIL, as the next test shows.
  EXPECT_EQ(CsCmd::SendWithCoder<ValueCoder>(nullptr, sink.get()), E_INVALIDARG);
}

TEST(SendWithCoder, FailsWithoutCoreOrSender) {
  const auto sink = RecordingReplySink::Make();
  const auto request = makeRequest(0x21, 1, u"x");
  ASSERT_TRUE(request);
  EXPECT_EQ(CsCmd::SendWithCoder<ValueCoder>(request.get(), sink.get()), E_FAIL);  // no core yet

  SenderCore core(false);
  // The core must be up here, or the E_FAIL below would only repeat the case without a core.
  ASSERT_TRUE(core.ready());
  EXPECT_EQ(CsCmd::SendWithCoder<ValueCoder>(request.get(), sink.get()), E_FAIL);
}

// Connects the sender to the fake server before each test. Members are destroyed in reverse order,
// so the core, declared first, goes last, after the processor and the sinks have been released.
class SendWithCoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    // The server must listen first, because its port is passed to SetServer below.
    ASSERT_TRUE(server.listen());
    server.setKey(kKey);
    // The sender the modules get is the one the test starts.
    ComPtr<ICSSender> sender;
    ASSERT_TRUE(CsCmd::GetCsSender(sender.Put()));
    // The same object is asked for its second interface, so the settings made here apply to the
    // sender that SendWithCoder finds later.
    processor = sender.As<IIMCSProcessorForLogin>();
    ASSERT_TRUE(processor);
    // Set before Start so that the connect event cannot be missed; the wait at the end of SetUp
    // depends on it.
    ASSERT_EQ(processor->SetEventSink(events.get()), S_OK);
    ComPtr<IBaseData> options;
    ASSERT_TRUE(BaseData::CreateData(options.Put()));
    (void)options->SetDword(u"dwUin", kOwnUin);
    CBuffer key(kKey.constData(), DWORD(kKey.size()));
    (void)options->SetMem(u"buf16SessionKey", key.GetBuffer());
    ASSERT_EQ(processor->SetOption(options.get()), S_OK);
    ASSERT_EQ(processor->SetServer(BStr(u"127.0.0.1"_s).get(), server.port(), kConnectUdp), S_OK);
    ASSERT_EQ(processor->Start(), S_OK);
    ASSERT_TRUE(runUntil([&] { return !events->connects.empty(); }));
  }
  void TearDown() override {
    // gtest calls TearDown even when an ASSERT in SetUp failed, so the processor may still be
    // null.
    if (processor) (void)processor->Stop();
  }

  SenderCore core{true};
  FakeCsServer server{FakeCsServer::Transport::Udp};
  ComPtr<IIMCSProcessorForLogin> processor;
  ComPtr<ConnectSink> events = ConnectSink::Make();
  ComPtr<RecordingReplySink> sink = RecordingReplySink::Make();
};

TEST_F(SendWithCoderTest, CodesTheRequestAndDecodesTheReply) {
  server.setHandler([this](const CsRequest& r) {
    // The literal is split after \x07 because "b" is a hex digit and would otherwise join the
    // escape. The length 9 is given since the text contains zero bytes: four for the number, four
    // letters and the closing zero.
    server.reply(r, QByteArray("\0\0\0\x07"
                               "busy\0",
                               9));
  });
  const auto request = makeRequest(0x21, 0x01020304, u"AB");
  ASSERT_EQ(CsCmd::SendWithCoder<ValueCoder>(request.get(), sink.get()), S_OK);
  ASSERT_TRUE(runUntil([&] { return sink->answers() == 1; }));

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header.cmd, 0x21);
  EXPECT_EQ(server.requests()[0].header.subCmd, 2);
  // Split for the same reason, as "A" would extend \x04. Four number bytes, two letters and a zero
  // make 7.
  EXPECT_EQ(server.requests()[0].body, QByteArray("\x01\x02\x03\x04"
                                                  "AB\0",
                                                  7));
  // answers() also counts timeouts, so this makes sure that the one answer was a reply.
  ASSERT_EQ(sink->replies.size(), 1u);
  // The sink gets back the very object that was sent, not a copy, so a caller can match replies to
  // requests by pointer.
  EXPECT_EQ(sink->replies[0].request.get(), request.get());
  EXPECT_EQ(dwordOf(sink->replies[0].reply.get(), u"dwRetCode"), 7u);
  EXPECT_EQ(strOf(sink->replies[0].reply.get(), u"strRetMsg"), u"busy"_s);
}

// The request waits for its reply: unanswered, it times out; sent again while it waits, the
// sender's own answer (S_FALSE) comes back.
TEST_F(SendWithCoderTest, WaitsForTheReplyAndPassesTheSendersResultOn) {
  // No handler is set in this test, so the server never replies. The empty text is still a field
  // that is present, which the coder can write. The retry settings below keep the wait for the
  // timeout short.
  const auto request = makeRequest(0x22, 5, u"");
  (void)request->SetByte(u"CS_cRetryLimit", 1);
  (void)request->SetDword(u"CS_dwRetryInterval", 0);
  ASSERT_EQ(CsCmd::SendWithCoder<ValueCoder>(request.get(), sink.get()), S_OK);
  // The event loop has not run since the first send, so the request is still waiting. The second
  // send adds no answer of its own: the sink gets one timeout in all.
  EXPECT_EQ(CsCmd::SendWithCoder<ValueCoder>(request.get(), sink.get()), S_FALSE);
  ASSERT_TRUE(runUntil([&] { return sink->answers() == 1; }));
  ASSERT_EQ(sink->timeOuts.size(), 1u);
  EXPECT_EQ(sink->timeOuts[0].get(), request.get());

  // A request the coder cannot write (no "strText") is refused by the sender.
  ComPtr<IBaseData> incomplete;
  ASSERT_TRUE(CsCmd::MakeCmdData(0x23, 0, incomplete.Put()));
  (void)incomplete->SetDword(u"dwValue", 1);
  // "dwValue" alone is not enough. The error comes back from the call itself, without a wait for
  // the sink.
  EXPECT_EQ(CsCmd::SendWithCoder<ValueCoder>(incomplete.get(), sink.get()), E_FAIL);
}

}  // namespace
