/*
 * Checks how a request reaches the server and how its outcome reaches those waiting for it. In the
 * fixture tests a request goes from Manager through a real processor to a fake TCP server, and the
 * reply or time-out comes back through an adapter, which uses the key in the original request to
 * find the waiting sinks. The remaining tests call the sink lists, push sinks and small extension
 * helpers directly, without a network. The rule behind the lists is that a waiter hears an outcome
 * once and is then forgotten, while a withdrawn one hears nothing. The server must listen before
 * the processor starts, and the manager must go before the processor stops.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kernel/answer_value.h"
#include "kernel/cs_request.h"
#include "kernel/extension_provider.h"
#include "kernel/join_or_send.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "services_core.h"
#include "shared/base_data.h"
#include "testing/event_loop.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;
using testing_net::FakeCsServer;

namespace {

// Records answers from both call-back forms. The keyed form fills codes and keys, the other only
// codes, so the two vectors can differ in length when one sink waits in both kinds of list.
class CountingSink final : public ComObject<CountingSink, SingleThreadCount, ISinkHelper, IKeyedCallbackSink> {
 public:
  HRESULT OnResult(LONG code, IBaseData*) override {
    codes.push_back(code);
    return S_OK;
  }
  HRESULT OnResult(LONG code, DWORD key, IBaseData*) override {
    codes.push_back(code);
    keys.push_back(key);
    return S_OK;
  }
  std::vector<LONG> codes;
  std::vector<DWORD> keys;

 private:
  ~CountingSink() = default;
};

// Reads the return code and message of any reply.
class EchoCodec final : public CPacketFieldCoder {
 protected:
  // Fields are read in the order of the calls, which must match returnBody: four bytes of code,
  // then a text ended by a zero byte.
  void DescribeReply(IBaseData*) override {
    DecodeField(u"dwRetCode", BVT_DWORD);
    DecodeStrZ(u"strRetMsg", 0);
  }
};

// A minimal keyed manager as Kernel's managers are built: one request per key in flight.
class Manager {
 public:
  explicit Manager(ICSSender* sender)
      : m_sender(sender), m_adapter(CSReplyAdapter<Manager>::Make(this, &Manager::onReply, &Manager::onTimeOut)) {}
  // The adapter was given a plain pointer to this object, so it is detached first and a late reply
  // cannot call into a destroyed manager. Clearing then tells those still waiting that they are
  // cancelled.
  ~Manager() {
    m_adapter->Detach();
    m_requests.Clear();
  }

  // The first caller for a key sends, and later callers join until the key completes. Both get
  // S_OK, so a caller cannot tell from the answer whether it caused a send.
  HRESULT request(DWORD key, IKeyedSinkBase* sink) {
    if (m_requests.IsPending(key)) {
      m_requests.AddSink(key, sink);
      return S_OK;
    }
    ComPtr<IBaseData> request;
    // The key travels as the request's target number and is read back as "dwToUin" when the reply
    // or time-out arrives.
    if (!CSRequest::Create(0x30, 1, key, request.Put())) return E_FAIL;
    request->SetBool(u"bCsCmdNoCyrpt", 1);
    // Small retry values let the time-out test finish quickly.
    request->SetByte(u"CS_cRetryLimit", 1);
    request->SetDword(u"CS_dwRetryInterval", 1);
    const HRESULT hr = CSRequest::SendVia<EchoCodec>(m_sender.get(), request.get(), m_adapter.get());
    // Only a request that went out gets a waiter. After a failed send the key is not pending, so
    // the next call tries again.
    if (hr == S_OK) m_requests.AddSink(key, sink);
    return hr;
  }
  void cancelAll() {
    (void)m_sender->CancelBySink(m_adapter.get());
    // Tells the waiters at once and frees their keys, so a reply that still arrives has nobody to
    // reach.
    m_requests.Clear();
  }

 private:
  // The key is taken from the request because the reply body holds only a code and a text.
  HRESULT onReply(IBaseData* reply, IBaseData* request) {
    DWORD key = 0, code = 0xFFFFFFFF;
    (void)request->GetDword(u"dwToUin", &key);
    // The code is set again in case the failed read changed it. An unreadable reply thus counts as
    // a server error, not as success.
    if (FAILED(reply->GetDword(u"dwRetCode", &code))) code = 0xFFFFFFFF;
    finish(code == 0 ? CallbackResult::Success : CallbackResult::ServerError, key);
    return S_OK;
  }
  // No reply exists here, so the request is the only source of the key.
  HRESULT onTimeOut(IBaseData* request) {
    DWORD key = 0;
    (void)request->GetDword(u"dwToUin", &key);
    finish(CallbackResult::TimeOut, key);
    return S_OK;
  }
  void finish(LONG code, DWORD key) { m_requests.CompleteKey(code, key, nullptr); }

  ComPtr<ICSSender> m_sender;
  ComPtr<CSReplyAdapter<Manager>> m_adapter;
  CKeyedSinkMap m_requests;
};

QByteArray returnBody(DWORD code) {
  QByteArray body(4, '\0');
  // Big-endian with only the lowest byte filled, so codes up to 255 can be expressed: 5 gives 00
  // 00 00 05, then "msg" and a zero byte.
  body[3] = char(code);
  return body + "msg" + '\0';
}

class RequestMachineryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    ASSERT_TRUE(m_server.listen());
    const auto connections = m_core.service<IIMConnectionMgr>();
    ASSERT_TRUE(connections);
    ASSERT_EQ(connections->CreateCSProcessor(m_processor.Put()), S_OK);
    // The port is known only after the server listens, so listen() has to come earlier.
    ASSERT_EQ(m_processor->SetServer(BStr(u"127.0.0.1"_s).get(), m_server.port(), kConnectTcp), S_OK);
    ASSERT_EQ(m_processor->Start(), S_OK);
    // The sender is another interface of the same processor, so the manager's requests use the
    // connection just started.
    ASSERT_EQ(m_processor.As(m_sender), S_OK);
    m_manager = std::make_unique<Manager>(m_sender.get());
  }
  void TearDown() override {
    // The manager detaches its adapter before the processor stops, so requests ended by the stop
    // no longer reach it.
    m_manager.reset();
    (void)m_processor->Stop();
  }

  services_test::ServicesCore m_core;
  FakeCsServer m_server{FakeCsServer::Transport::Tcp};
  ComPtr<IIMCSProcessorForLogin> m_processor;
  ComPtr<ICSSender> m_sender;
  std::unique_ptr<Manager> m_manager;
};

TEST_F(RequestMachineryTest, ReplyAndServerErrorReachEachWaiterOnce) {
  const auto a = CountingSink::Make();
  const auto b = CountingSink::Make();
  ASSERT_EQ(m_manager->request(7, static_cast<IKeyedCallbackSink*>(a.get())), S_OK);
  ASSERT_EQ(m_manager->request(7, static_cast<IKeyedCallbackSink*>(b.get())), S_OK);
  // The same sink asks twice for one key but is kept once, which the single code checked below
  // proves.
  ASSERT_EQ(m_manager->request(7, static_cast<IKeyedCallbackSink*>(a.get())), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_server.requests().empty(); }));
  m_server.reply(m_server.requests()[0], returnBody(0), false);
  ASSERT_TRUE(testing_support::runUntil([&] { return !b->codes.empty(); }));
  EXPECT_EQ(m_server.requests().size(), 1u);
  EXPECT_EQ(a->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(b->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(a->keys, std::vector<DWORD>{7});

  // Finished: the next request for the key sends again.
  ASSERT_EQ(m_manager->request(7, static_cast<IKeyedCallbackSink*>(a.get())), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_server.requests().size() == 2; }));
  // The server's own code 5 is not passed on. Any code other than 0 becomes ServerError.
  m_server.reply(m_server.requests()[1], returnBody(5), false);
  ASSERT_TRUE(testing_support::runUntil([&] { return a->codes.size() == 2; }));
  EXPECT_EQ(a->codes[1], CallbackResult::ServerError);
}

TEST_F(RequestMachineryTest, TimeOutReachesTheWaiterOnce) {
  const auto sink = CountingSink::Make();
  ASSERT_EQ(m_manager->request(9, static_cast<IKeyedCallbackSink*>(sink.get())), S_OK);
  // The server stays silent, so the wait ends only when the request times out.
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::TimeOut});
  // A reply after the time-out finds nobody waiting.
  m_server.reply(m_server.requests()[0], returnBody(0), false);
  // The condition should never become true. The call just runs the loop up to its limit, to give
  // the late reply time to arrive, so its result is ignored.
  testing_support::runUntil([&] { return sink->codes.size() > 1; }, 300);
  EXPECT_EQ(sink->codes.size(), 1u);
}

TEST_F(RequestMachineryTest, CancelTellsEachWaiterOnceAndALateReplyNobody) {
  const auto sink = CountingSink::Make();
  ASSERT_EQ(m_manager->request(3, static_cast<IKeyedCallbackSink*>(sink.get())), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_server.requests().empty(); }));
  m_manager->cancelAll();
  // Checked without running the loop, because cancelling tells the waiters inside the call.
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  m_server.reply(m_server.requests()[0], returnBody(0), false);
  testing_support::runUntil([&] { return sink->codes.size() > 1; }, 300);
  EXPECT_EQ(sink->codes.size(), 1u);
}

TEST(RequestCommand, MatchesOnlyBothNumbersOfTheRequest) {
  struct Case {
    const char* name;
    WORD command;
    WORD subCommand;
    bool matches;
  };
  const Case cases[] = {
      {"both match", 11, 6, true},
      {"other command", 12, 6, false},
      {"other sub-command", 11, 0, false},
  };
  ComPtr<IBaseData> request;
  ASSERT_TRUE(CSRequest::Create(11, 6, 0, request.Put()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CSRequest::IsCommand(request.get(), c.command, c.subCommand), c.matches);
  }
  // Missing numbers match nothing, not even a zero sub-command.
  ComPtr<IBaseData> bare;
  ASSERT_TRUE(BaseData::CreateData(bare.Put()));
  EXPECT_FALSE(CSRequest::IsCommand(bare.get(), 0, 0));
  (void)bare->SetWord(u"wCsCmdNo:", 11);
  EXPECT_FALSE(CSRequest::IsCommand(bare.get(), 11, 0));
  EXPECT_FALSE(CSRequest::IsCommand(nullptr, 11, 6));
}

TEST(SinkLists, CallbackListFiresInOrderOnceAndCancelOnDestruction) {
  const auto a = CountingSink::Make();
  const auto b = CountingSink::Make();
  {
    CCallbackSinkList list;
    EXPECT_FALSE(list.IsBusy());
    // A null sink still marks the list as busy: a request can be under way with nobody to tell.
    list.Add(nullptr);
    EXPECT_TRUE(list.IsBusy());
    list.Add(a.get());
    // Adding the same sink twice keeps one entry, so it hears one code.
    list.Add(a.get());
    list.Add(b.get());
    list.Complete(CallbackResult::Success, nullptr);
    EXPECT_FALSE(list.IsBusy());
    // Left waiting on purpose. The list is destroyed at the end of this block and answers
    // Cancelled.
    list.Add(b.get());
  }
  EXPECT_EQ(a->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(b->codes, (std::vector<LONG>{CallbackResult::Success, CallbackResult::Cancelled}));
}

// Both lists: a sink waits only for a request that went out (any failure to send answers E_FAIL
// and leaves nothing pending), and a withdrawn sink hears nothing, not even the cancel at the end.
TEST(SinkLists, ASinkWaitsOnlyForARequestThatWentOutAndNotOnceWithdrawn) {
  const auto sent = CountingSink::Make();
  const auto unsent = CountingSink::Make();
  const auto withdrawn = CountingSink::Make();
  // The class implements two sink interfaces, and the cast picks the one the keyed map takes.
  const auto keyed = [](const ComPtr<CountingSink>& sink) { return static_cast<IKeyedCallbackSink*>(sink.get()); };
  {
    CCallbackSinkList list;
    CKeyedSinkMap map;
    // The original failure is not handed on. Each of these codes, E_PENDING included, comes back
    // as E_FAIL.
    for (const HRESULT failure : {E_FAIL, E_INVALIDARG, E_PENDING}) {
      EXPECT_EQ(list.AddWhenSent(failure, unsent.get()), E_FAIL);
      EXPECT_EQ(map.AddWhenSent(failure, 7, keyed(unsent)), E_FAIL);
    }
    EXPECT_FALSE(list.IsBusy());
    EXPECT_FALSE(map.IsPending(7));
    EXPECT_EQ(list.AddWhenSent(S_OK, sent.get()), S_OK);
    EXPECT_EQ(map.AddWhenSent(S_OK, 7, keyed(sent)), S_OK);
    // S_FALSE is a success code, so the request counts as sent, and the answer becomes S_OK.
    EXPECT_EQ(list.AddWhenSent(S_FALSE, withdrawn.get()), S_OK);
    EXPECT_EQ(map.AddWhenSent(S_FALSE, 8, keyed(withdrawn)), S_OK);
    EXPECT_EQ(list.Withdraw(withdrawn.get()), S_OK);
    EXPECT_EQ(map.Withdraw(keyed(withdrawn)), S_OK);
    // A sink that never waited is withdrawn with the same answer.
    EXPECT_EQ(list.Withdraw(unsent.get()), S_OK);
    EXPECT_EQ(map.Withdraw(keyed(unsent)), S_OK);
    EXPECT_TRUE(list.IsBusy());
    EXPECT_TRUE(map.IsPending(7));
    map.Clear();
  }
  // One Cancelled comes from clearing the map and one from the list's destruction. Only the map's
  // call carries a key, so keys has a single entry.
  EXPECT_EQ(sent->codes, (std::vector<LONG>{CallbackResult::Cancelled, CallbackResult::Cancelled}));
  EXPECT_EQ(sent->keys, std::vector<DWORD>{7});
  EXPECT_TRUE(unsent->codes.empty());
  EXPECT_TRUE(withdrawn->codes.empty());
}

TEST(SinkLists, KeyedMapPendingMarksAndRemovals) {
  const auto a = CountingSink::Make();
  CKeyedSinkMap map;
  map.AddSink(1, nullptr);
  EXPECT_TRUE(map.IsPending(1));
  map.AddSink(1, static_cast<IKeyedCallbackSink*>(a.get()));
  map.AddSink(2, static_cast<IKeyedCallbackSink*>(a.get()));
  map.RemoveSinkEverywhere(static_cast<IKeyedCallbackSink*>(a.get()));
  // Removing the sink leaves the key pending. The request itself is still out and only its
  // listener is gone.
  EXPECT_TRUE(map.IsPending(2));
  // Returns how many entries were erased, so the second call for the same key gives 0.
  EXPECT_EQ(map.ErasePending(2), 1);
  EXPECT_EQ(map.ErasePending(2), 0);
  map.RemoveKey(1);
  EXPECT_FALSE(map.IsPending(1));
  EXPECT_TRUE(a->codes.empty());
  // The map has given back its references without calling the sink.
  EXPECT_EQ(a->RefCount(), 1u);
}

TEST(SinkLists, KeyedMapWithdrawsAtOneKeyOrEveryKeyForZero) {
  const auto a = CountingSink::Make();
  IKeyedSinkBase* sink = static_cast<IKeyedCallbackSink*>(a.get());
  CKeyedSinkMap map;
  for (const DWORD key : {1, 2, 3}) map.AddSink(key, sink);
  EXPECT_EQ(map.WithdrawAt(1, sink), S_OK);
  // The sink was withdrawn at key 1, so this completion reaches nobody, while the one for key 2
  // does.
  map.CompleteKey(CallbackResult::Success, 1, nullptr);
  map.CompleteKey(CallbackResult::Success, 2, nullptr);
  EXPECT_EQ(a->keys, std::vector<DWORD>{2});
  // Key 0 stands for every key here, so the entry still waiting at 3 goes as well.
  EXPECT_EQ(map.WithdrawAt(0, sink), S_OK);
  map.CompleteKey(CallbackResult::Success, 3, nullptr);
  EXPECT_EQ(a->keys, std::vector<DWORD>{2});
  EXPECT_EQ(a->RefCount(), 1u);
}

// A waiter that asks again from inside its call-back, as a caller refreshing on an answer does.
class AskingAgain final : public ComObject<AskingAgain, SingleThreadCount, ISinkHelper, IKeyedCallbackSink> {
 public:
  std::function<void()> again;
  std::vector<LONG> codes;
  HRESULT OnResult(LONG code, IBaseData*) override { return heard(code); }
  HRESULT OnResult(LONG code, DWORD, IBaseData*) override { return heard(code); }

 private:
  HRESULT heard(LONG code) {
    codes.push_back(code);
    // Asks again only on the first answer, otherwise each completion would add the sink once more.
    if (codes.size() == 1 && again) again();
    return S_OK;
  }
  ~AskingAgain() = default;
};

TEST(SinkLists, AWaiterThatAsksAgainFromItsCallBackWaitsForTheNextAnswer) {
  const auto other = CountingSink::Make();
  {
    CCallbackSinkList list;
    const auto asking = AskingAgain::Make();
    // The captures are references, so the sink holds no counted reference to itself and can still
    // be destroyed.
    asking->again = [&] {
      // While waiters are being called the list is already idle. It must let go of them before
      // calling out, or the new entry would be mixed with the old ones.
      EXPECT_FALSE(list.IsBusy());  // a new request starts
      list.Add(asking.get());
    };
    list.Add(asking.get());
    list.Add(other.get());
    list.Complete(CallbackResult::Success, nullptr);
    // The entry added during the call-back was not served by the same completion. It waits for the
    // next one, so "asking" hears Success and then TimeOut, and "other" only Success.
    EXPECT_TRUE(list.IsBusy());
    EXPECT_EQ(other->codes, std::vector<LONG>{CallbackResult::Success});
    list.Complete(CallbackResult::TimeOut, nullptr);
    EXPECT_EQ(asking->codes, (std::vector<LONG>{CallbackResult::Success, CallbackResult::TimeOut}));
  }
  {
    CKeyedSinkMap map;
    const auto asking = AskingAgain::Make();
    asking->again = [&] {
      EXPECT_FALSE(map.IsPending(4));
      map.AddSink(4, static_cast<IKeyedCallbackSink*>(asking.get()));
    };
    map.AddSink(4, static_cast<IKeyedCallbackSink*>(asking.get()));
    map.AddSink(4, static_cast<IKeyedCallbackSink*>(other.get()));
    map.CompleteKey(CallbackResult::Success, 4, nullptr);
    EXPECT_TRUE(map.IsPending(4));
    map.CompleteKey(CallbackResult::Failed, 4, nullptr);
    EXPECT_EQ(asking->codes, (std::vector<LONG>{CallbackResult::Success, CallbackResult::Failed}));
    // One Success comes from the list above and one from this map. The final Failed reaches only
    // the sink that asked again.
    EXPECT_EQ(other->codes, (std::vector<LONG>{CallbackResult::Success, CallbackResult::Success}));
  }
}

}  // namespace

// An owner of a push sink that records the pushes it hears.
struct PushOwner {
  // Returns a failure code so that the test can tell the owner's answer from the S_OK of an
  // unbound sink.
  HRESULT OnPush(DWORD subCommand, IBaseData*, IBuffer*) {
    heard.push_back(subCommand);
    return HResult(0x80040005);
  }
  std::vector<DWORD> heard;
};

TEST(PushSink, ForwardsToItsOwnerUntilUnbound) {
  PushOwner owner;
  const auto sink = CCSReceiverSinkAdapter<PushOwner>::Make(&owner, &PushOwner::OnPush);
  EXPECT_EQ(sink->OnReceive(7, nullptr, nullptr), HResult(0x80040005));
  // Cuts the link to the owner. Later pushes are answered with S_OK and go nowhere, so the sink
  // may outlive its owner.
  sink->Unbind();
  EXPECT_EQ(sink->OnReceive(8, nullptr, nullptr), S_OK);
  EXPECT_EQ(owner.heard, std::vector<DWORD>{7});
}

TEST(PushSink, IsProvidedOnlyAtTheReceiverPointWithOneMoreReference) {
  PushOwner owner;
  const auto sink = CCSReceiverSinkAdapter<PushOwner>::Make(&owner, &PushOwner::OnPush);
  // Without an out pointer the answer is whatever code the caller gave as the last argument.
  EXPECT_EQ(ProvidePushSink(uuidof<ICSReceiverSink>(), sink.get(), nullptr, E_POINTER), E_POINTER);
  EXPECT_EQ(ProvidePushSink(uuidof<ICSReceiverSink>(), sink.get(), nullptr, E_INVALIDARG), E_INVALIDARG);

  ComPtr<IUnknown> provider;
  EXPECT_EQ(ProvidePushSink(uuidof<ISinkHelper>(), sink.get(), provider.Put(), E_POINTER), E_NOINTERFACE);
  EXPECT_FALSE(provider);
  EXPECT_EQ(sink->RefCount(), 1u);

  ASSERT_EQ(ProvidePushSink(uuidof<ICSReceiverSink>(), sink.get(), provider.Put(), E_POINTER), S_OK);
  EXPECT_EQ(provider.get(), static_cast<IUnknown*>(static_cast<ICSReceiverSink*>(sink.get())));
  // One reference belongs to the test and one to provider.
  EXPECT_EQ(sink->RefCount(), 2u);
}

TEST(SelfAsExtension, EachListedPointGetsItsOwnInterfaceWithOneMoreReference) {
  const auto sink = CountingSink::Make();
  ComPtr<IUnknown> provider;
  ASSERT_EQ((ProvideSelfAs<ISinkHelper, IKeyedCallbackSink>(sink.get(), uuidof<IKeyedCallbackSink>(), provider.Put(),
                                                            E_FAIL)),
            S_OK);
  // Each interface base brings its own IUnknown, so the address must be that of the requested
  // interface. The receiver will cast the pointer back to that type.
  EXPECT_EQ(provider.get(), static_cast<IUnknown*>(static_cast<IKeyedCallbackSink*>(sink.get())));
  EXPECT_EQ(sink->RefCount(), 2u);

  ASSERT_EQ((ProvideSelfAs<ISinkHelper, IKeyedCallbackSink>(sink.get(), uuidof<ISinkHelper>(), provider.Put(), E_FAIL)),
            S_OK);
  EXPECT_EQ(provider.get(), static_cast<IUnknown*>(static_cast<ISinkHelper*>(sink.get())));
  // Still 2, because provider gives up its earlier reference when it is filled again.
  EXPECT_EQ(sink->RefCount(), 2u);
}

TEST(SelfAsExtension, AnotherPointGetsTheGivenAnswerAndNothingHandedOut) {
  const auto sink = CountingSink::Make();
  IUnknown* const untouched = static_cast<ISinkHelper*>(sink.get());
  // A plain pointer, so nothing is counted or released and any write to it would show.
  IUnknown* provider = untouched;
  for (const HRESULT answer : {S_OK, E_NOINTERFACE}) {
    // The given answer comes back even when it is S_OK, so success alone does not mean that a
    // provider was stored.
    EXPECT_EQ(ProvideSelfAs<ISinkHelper>(sink.get(), uuidof<IKeyedCallbackSink>(), &provider, answer), answer);
    EXPECT_EQ(provider, untouched);
  }
  EXPECT_EQ(sink->RefCount(), 1u);
}

TEST(AnswerValue, ReachesTheOutPointerOrRefusesWithoutOne) {
  EXPECT_EQ(AnswerValue(static_cast<WORD*>(nullptr), WORD(7)), E_POINTER);
  WORD word = 0;
  EXPECT_EQ(AnswerValue(&word, WORD(0xFFFF)), S_OK);
  EXPECT_EQ(word, 0xFFFF);
  LONG count = 5;
  EXPECT_EQ(AnswerValue(&count, LONG(-1)), S_OK);
  EXPECT_EQ(count, -1);
}

TEST(JoinOrSend, SendsOnceJoinsWhileUnderWayAndKeepsNoSinkOfAFailedSend) {
  const auto first = CountingSink::Make();
  const auto second = CountingSink::Make();
  const auto unsent = CountingSink::Make();
  CCallbackSinkList waiters;
  int sends = 0;
  const auto goesOut = [&] {
    ++sends;
    return true;
  };
  const auto staysHome = [&] {
    ++sends;
    return false;
  };
  // The failed send answers E_FAIL and leaves the list idle, so the next caller sends again.
  EXPECT_EQ(JoinOrSend(waiters, static_cast<ISinkHelper*>(unsent.get()), S_FALSE, staysHome), E_FAIL);
  EXPECT_FALSE(waiters.IsBusy());
  EXPECT_EQ(JoinOrSend(waiters, static_cast<ISinkHelper*>(first.get()), S_FALSE, goesOut), S_OK);
  // Joining returns the third argument and does not run the send function.
  EXPECT_EQ(JoinOrSend(waiters, static_cast<ISinkHelper*>(second.get()), S_FALSE, goesOut), S_FALSE);
  // One failed and one successful send. The joining call added none.
  EXPECT_EQ(sends, 2);
  waiters.Complete(CallbackResult::Success, nullptr);
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(second->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_TRUE(unsent->codes.empty());
}
