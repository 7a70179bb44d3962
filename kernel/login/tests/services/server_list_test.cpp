/*
 * Runs the server list manager against a fake TCP server and checks what it keeps and what its
 * callers hear. A request goes to the balance port that the fake centre supplies, the scripted
 * reply becomes a list of records, and the waiting sinks get a result code with the list type as
 * key. Callers then fetch a copy of the held list themselves. The server has to listen before its
 * port is read, and the manager needs its service source before the first request.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include "fake_im_center.h"
#include "services/server_list_mgr.h"
#include "services_core.h"
#include "shared/base_data.h"
#include "testing/event_loop.h"
#include "testing/login/recording_keyed_sink.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;
using testing_net::FakeCsServer;

namespace {

using KeyedSink = testing_login::RecordingKeyedSink;

// Return code, message and the records as command 21 answers them; each address is given as
// its four wire bytes.
QByteArray listReply(DWORD code, const QByteArray& message, const std::vector<QByteArray>& addresses) {
  QByteArray body(4, '\0');
  qToBigEndian<quint32>(code, body.data());
  body += message + '\0';
  // An error reply ends after the message and has neither a count nor records.
  if (code != 0) return body;
  // The count is a single byte, so at most 255 addresses fit. One address 0A000001 with code 0 and
  // no message gives 00000000 00 01, then 01 0A000001 1F90 02.
  body += char(addresses.size());
  for (const QByteArray& address : addresses) {
    body += char(1);  // net type
    body += address;
    body += QByteArray::fromHex("1F90");  // port 8080
    body += char(2);
  }
  return body;
}

class ServerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    ASSERT_TRUE(m_server.listen());
    m_center = services_test::FakeImCenter::Make();
    m_center->balancePort = m_server.port();
    m_manager = kernel::CServerListMgr::Make();
    m_manager->SetServiceSource(services_test::SourceWith(m_center));
  }
  // Stops the manager while the server and the core still exist.
  void TearDown() override { (void)m_manager->OnStop(); }

  // Waits for the next request and answers it.
  void answerNext(std::size_t index, const QByteArray& body) {
    // The index counts the requests received since the test began, so a test's second request is
    // number 1.
    ASSERT_TRUE(testing_support::runUntil([&] { return m_server.requests().size() > index; }));
    m_server.reply(m_server.requests()[index], body, false);
  }
  UINT listCount(BYTE type) {
    ComPtr<IBaseArray> list;
    // A type without a list gives 0, the same as an empty list.
    if (FAILED(m_manager->GetServerList(type, list.Put()))) return 0;
    UINT count = 0;
    (void)list->GetCount(&count);
    return count;
  }

  services_test::ServicesCore m_core;
  FakeCsServer m_server{FakeCsServer::Transport::Tcp};
  ComPtr<services_test::FakeImCenter> m_center;
  ComPtr<kernel::CServerListMgr> m_manager;
};

TEST_F(ServerListTest, TwoCallersShareOneRequestAndEachAnswerReplacesTheList) {
  const auto first = KeyedSink::Make();
  const auto second = KeyedSink::Make();
  ComPtr<IBaseArray> none;
  EXPECT_EQ(m_manager->GetServerList(5, none.Put()), E_NOTFOUND);
  ASSERT_EQ(m_manager->RequestServerList(5, first.get()), S_OK);
  // E_PENDING does not mean refusal: the second sink has joined and is answered together with the
  // first.
  EXPECT_EQ(m_manager->RequestServerList(5, second.get()), E_PENDING);
  answerNext(0, listReply(0, "",
                          {QByteArray::fromHex("0A000001"), QByteArray::fromHex("0A000002"),
                           QByteArray::fromHex("0A000003")}));
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->answers.empty(); }));
  EXPECT_EQ(m_server.requests().size(), 1u);
  ASSERT_EQ(first->answers.size(), 1u);
  EXPECT_EQ(first->answers[0].code, CallbackResult::Success);
  EXPECT_EQ(first->answers[0].key, 5u);
  // Success carries no data. The caller reads the list through GetServerList.
  EXPECT_FALSE(first->answers[0].data);
  // The request body: the type and the own network type, sent unenciphered.
  EXPECT_EQ(m_server.requests()[0].body, QByteArray::fromHex("0501"));

  ComPtr<IBaseArray> list;
  ASSERT_EQ(m_manager->GetServerList(5, list.Put()), S_OK);
  ComPtr<IBaseData> record;
  ASSERT_EQ(list->GetData(0, record.Put()), S_OK);
  DWORD ip = 0;
  ASSERT_EQ(record->GetDword(u"dwServerIp", &ip), S_OK);
  // The address keeps its wire order in memory. On a little-endian machine 0A 00 00 01 reads as
  // 0x0100000A, so the low byte is 0x0A and the high byte 0x01.
  EXPECT_EQ(ip & 0xFF, 0x0Au);
  EXPECT_EQ(ip >> 24, 0x01u);
  WORD port = 0;
  ASSERT_EQ(record->GetWord(u"wServerPort", &port), S_OK);
  // Unlike the address, the port is converted: 0x1F90 is 8080.
  EXPECT_EQ(port, 8080);
  // A copy: changing it leaves the held list alone.
  list->Clear();
  EXPECT_EQ(listCount(5), 3u);

  const auto third = KeyedSink::Make();
  ASSERT_EQ(m_manager->RequestServerList(5, third.get()), S_OK);
  answerNext(1, listReply(0, "", {QByteArray::fromHex("0A000009"), QByteArray::fromHex("0A00000A")}));
  ASSERT_TRUE(testing_support::runUntil([&] { return !third->answers.empty(); }));
  // The three old records are replaced by the two new ones, not merged with them.
  EXPECT_EQ(listCount(5), 2u);
  // The first sink was dropped after its answer, so the later reply does not reach it.
  EXPECT_EQ(first->answers.size(), 1u);
}

TEST_F(ServerListTest, ServerErrorKeepsTheOldListAndAnswersMinusFour) {
  const auto sink = KeyedSink::Make();
  ASSERT_EQ(m_manager->RequestServerList(6, sink.get()), S_OK);
  answerNext(0, listReply(0, "", {QByteArray::fromHex("0A000001")}));
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->answers.size() == 1; }));
  ASSERT_EQ(m_manager->RequestServerList(6, sink.get()), S_OK);
  answerNext(1, listReply(5, "busy", {}));
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->answers.size() == 2; }));
  EXPECT_EQ(sink->answers[1].code, CallbackResult::ServerError);
  // Still the one record from the first reply. The error did not clear it.
  EXPECT_EQ(listCount(6), 1u);
}

TEST_F(ServerListTest, NoBalanceServerFailsAtOnceAndKeepsNoSink) {
  m_center->balancePort = 0;
  const auto sink = KeyedSink::Make();
  // Fails within the call, so the sink gets no call-back, and the count below shows that no
  // reference was kept.
  EXPECT_EQ(m_manager->RequestServerList(4, sink.get()), E_FAIL);
  EXPECT_EQ(sink->RefCount(), 1u);
  m_center->balancePort = m_server.port();
  EXPECT_EQ(m_manager->RequestServerList(4, sink.get()), S_OK);  // nothing was left pending
}

}  // namespace
