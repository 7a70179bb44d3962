/*
 * Exercises the service ticket manager over a connection whose replies are enciphered with the
 * core's session key. A ticket arrives in one of three ways: set directly, refreshed without a
 * caller, or requested with a sink that hears the result. Each is held under its type and read
 * back from there. The server must listen before the sender starts, and it needs the key before it
 * sends a reply.
 */
#include <gtest/gtest.h>

#include "services/service_ticket_mgr.h"
#include "services_core.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/event_loop.h"
#include "testing/login/recording_keyed_sink.h"
#include "testing/login/service_replies.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;
using testing_net::FakeCsServer;

namespace {

using KeyedSink = testing_login::RecordingKeyedSink;

class ServiceTicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    ASSERT_TRUE(m_server.listen());
    ASSERT_TRUE(m_core.startSender(m_server.port()));
    // Both sides must share this key, because the replies here are sent enciphered.
    m_server.setKey(services_test::ServicesCore::sessionKey());
    m_tickets = kernel::CServiceTicketMgr::Make();
  }
  void TearDown() override { (void)m_tickets->OnStop(); }

  const testing_net::CsRequest& request(std::size_t index) {
    EXPECT_TRUE(testing_support::runUntil([&] { return m_server.requests().size() > index; }));
    return m_server.requests().at(index);
  }
  QByteArray held(BYTE type) {
    ComPtr<IBaseData> ticket;
    CBuffer bytes;
    // A marker text separates "no ticket held" from a ticket with empty bytes.
    if (FAILED(m_tickets->GetTicket(type, ticket.Put()))) return "<none>";
    (void)BaseData::GetMem(ticket.get(), u"bufTicketData", bytes);
    return bytes.ToByteArray();
  }

  services_test::ServicesCore m_core;
  FakeCsServer m_server{FakeCsServer::Transport::Tcp};
  ComPtr<kernel::CServiceTicketMgr> m_tickets;
};

TEST_F(ServiceTicketTest, TypesAboveTheLimitAreRefusedAndTheSignInTicketIsHeld) {
  ComPtr<IBaseData> ticket;
  EXPECT_EQ(m_tickets->GetTicket(129, ticket.Put()), E_INVALIDARG);
  // 128 is the last type accepted, so it is merely not found, while 129 is already invalid.
  EXPECT_EQ(m_tickets->GetTicket(128, ticket.Put()), E_NOTFOUND);
  EXPECT_EQ(m_tickets->UpdateTicket(200), E_INVALIDARG);
  EXPECT_EQ(m_tickets->RequestTicket(129, nullptr), E_INVALIDARG);
  CBuffer bytes("sign-in", 7);
  ASSERT_EQ(m_tickets->SetTicketData(bytes.GetBuffer()), S_OK);
  // SetTicketData takes no type. Its bytes are held under type 0.
  EXPECT_EQ(held(0), QByteArray("sign-in"));
}

TEST_F(ServiceTicketTest, RefreshSendsOnceAndKeepsTheAnsweredTicket) {
  ASSERT_EQ(m_tickets->UpdateTicket(1), S_OK);
  // S_FALSE says that a refresh for this type is already under way and that nothing more was sent.
  EXPECT_EQ(m_tickets->UpdateTicket(1), S_FALSE);
  EXPECT_EQ(request(0).header.cmd, 20);
  // The body is the type alone, in one byte.
  EXPECT_EQ(request(0).body, QByteArray::fromHex("01"));
  m_server.reply(request(0), testing_login::TicketReply(0, {}, "T1-bytes", 120), true);
  ASSERT_TRUE(testing_support::runUntil([&] { return held(1) == "T1-bytes"; }));
  EXPECT_EQ(m_server.requests().size(), 1u);
  EXPECT_EQ(m_tickets->StopUpdate(1), S_FALSE);  // answered: nothing pending any more
}

TEST_F(ServiceTicketTest, FetchFailuresKeepTheOldTicketAndReachTheCaller) {
  const auto sink = KeyedSink::Make();
  const auto late = KeyedSink::Make();
  ASSERT_EQ(m_tickets->RequestTicket(2, sink.get()), S_OK);
  // A second caller is turned away with S_FALSE and its sink is not kept, so it never hears the
  // answer. It has to ask again later.
  EXPECT_EQ(m_tickets->RequestTicket(2, late.get()), S_FALSE);
  m_server.reply(request(0), testing_login::TicketReply(0, {}, "first", 0), true);
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->answers.size() == 1; }));
  EXPECT_EQ(sink->answers[0].code, CallbackResult::Success);
  EXPECT_EQ(sink->answers[0].key, 2u);

  ASSERT_EQ(m_tickets->RequestTicket(2, sink.get()), S_OK);
  // The code is 0 but the ticket is empty. The manager treats this as a server error, supplies its
  // own message and leaves the held ticket in place.
  m_server.reply(request(1), testing_login::TicketReply(0, {}, {}, 0), true);
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->answers.size() == 2; }));
  EXPECT_EQ(sink->answers[1].code, CallbackResult::ServerError);
  QString message;
  EXPECT_TRUE(BaseData::GetStr(sink->answers[1].data.get(), u"strRetMsg", message));
  EXPECT_EQ(message, u"ticket buf is empty"_s);
  EXPECT_EQ(held(2), QByteArray("first"));

  ASSERT_EQ(m_tickets->RequestTicket(2, sink.get()), S_OK);
  m_server.reply(request(2), testing_login::TicketReply(7, u"refused"_s, {}, 0), true);
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->answers.size() == 3; }));
  EXPECT_EQ(sink->answers[2].code, CallbackResult::ServerError);

  ASSERT_EQ(m_tickets->RequestTicket(2, sink.get()), S_OK);
  (void)request(3);
  ComPtr<IIMCSProcessorForLogin> processor;
  ASSERT_EQ(m_core.service<ICSSender>().As(processor), S_OK);
  (void)processor->Stop();
  // Stopping the processor ends the open request, and its caller hears that as a time-out. The
  // request had to reach the server first, so that it was really open.
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->answers.size() == 4; }));
  EXPECT_EQ(sink->answers[3].code, CallbackResult::TimeOut);
  EXPECT_TRUE(BaseData::GetStr(sink->answers[3].data.get(), u"@CallbackResult_strFailPrompt", message));
  EXPECT_EQ(message, u"CServiceTicketMgr::CsUpdateTicket_OnTimeOut"_s);
  EXPECT_TRUE(late->answers.empty());
  // Three failures of different kinds have left the first ticket untouched.
  EXPECT_EQ(held(2), QByteArray("first"));
}

TEST(TicketRefreshPeriod, FollowsTheServerWithinFiveMinutesAndADay) {
  // Seconds become milliseconds between 300000 and 86400000: 120 would give 120000 and is raised,
  // 3600 passes unchanged as 3600000. The upper limit must apply before a 32-bit multiplication,
  // since 0x20000000 times 1000 wraps to 0 and would come out as the shortest period instead of
  // the longest.
  const std::pair<DWORD, UINT> cases[] = {
      {0, 300000},
      {120, 300000},
      {3600, 3600000},
      {86400, 86400000},
      {86401, 86400000},
      {0x20000000, 86400000},  // 1000 times this wraps to 0
      {0xFFFFFFFF, 86400000},
  };
  for (const auto& [seconds, ms] : cases) EXPECT_EQ(kernel::TicketRefreshPeriodMs(seconds), ms) << seconds;
}

}  // namespace
