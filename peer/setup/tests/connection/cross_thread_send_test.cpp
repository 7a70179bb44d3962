// A connection made for cross-thread sending: reliable sends from other threads queue and
// leave from the main thread on the send-queue tick; unreliable ones leave at once.
#include <atomic>
#include <thread>

#include "connection_fixture.h"

namespace peer_test {
namespace {

// The reliable flag is stored as kNeedReply, the key that decides whether a worker's send is
// queued or leaves at once.
ComPtr<IBaseData> SendInfo(WORD cmd, bool reliable) {
  auto info = NewData();
  info->SetWord(SendInfoKey::kCmd, cmd);
  info->SetBool(SendInfoKey::kNeedReply, reliable);
  return info;
}

HRESULT SendFrom(ILongConnection* connection, IBaseData* info, const QByteArray& data) {
  return connection->Send(info, reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size()));
}

// The worker's loop index is both command and payload, so order, loss and mixed-up data can all be
// read from what the channel recorded.
TEST_F(ConnectionTest, ReliableSendsFromAWorkerQueueAndLeaveInOrderFromTheMainThread) {
  const auto connection = NewConnection(1);
  const std::thread::id main = std::this_thread::get_id();
  constexpr int kCount = 200;
  std::atomic<bool> done = false;
  // Filled by the worker alone and read only after the join, so it needs no lock.
  std::vector<HRESULT> results;
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i)
      results.push_back(SendFrom(connection.get(), SendInfo(WORD(i), true).get(), QByteArray::number(i)));
    // 9999 lies outside the queued commands 0 to 199, which lets the loop below pick out the
    // unreliable packet.
    results.push_back(SendFrom(connection.get(), SendInfo(9999, false).get(), "now"));
    results.push_back(SendFrom(connection.get(), NewData().get(), "no reliability given"));
    done = true;
  });
  // The queue is emptied on the main thread while the worker fills it.
  while (!done) clock->advance(50);
  worker.join();
  // One more tick sends whatever was queued after the last advance of the loop.
  clock->advance(50);

  ASSERT_EQ(results.size(), size_t(kCount + 2));
  // 200 reliable sends and one unreliable send succeed, 201 in all; the send without a reliability
  // value is the one refused.
  EXPECT_EQ(std::count(results.begin(), results.end(), S_OK), kCount + 1);
  EXPECT_EQ(results.back(), E_INVALIDARG);
  std::vector<WORD> reliable;
  for (const auto& sent : Channel().SentPackets()) {
    if (sent.cmd == 9999) {
      EXPECT_NE(sent.thread, main);
      continue;
    }
    EXPECT_EQ(sent.thread, main);
    EXPECT_EQ(sent.data, QByteArray::number(sent.cmd));
    reliable.push_back(sent.cmd);
  }
  ASSERT_EQ(reliable.size(), size_t(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(reliable[size_t(i)], i);
}

TEST_F(ConnectionTest, TheQueueWaitsForTheTickAndTheMainThreadSendsAtOnce) {
  const auto connection = NewConnection(1);
  // Joining at once makes sure that the packet is queued before the main thread looks.
  std::thread([&] { EXPECT_EQ(SendFrom(connection.get(), SendInfo(1, true).get(), "q"), S_OK); }).join();
  EXPECT_TRUE(Channel().SentPackets().empty());
  EXPECT_EQ(SendFrom(connection.get(), SendInfo(2, true).get(), "m"), S_OK);
  ASSERT_EQ(Channel().SentPackets().size(), 1u);
  // Command 2 overtakes command 1, which was queued earlier: a main-thread send does not wait for
  // the queue.
  EXPECT_EQ(Channel().SentPackets()[0].cmd, 2);
  // 49 ms is just short of the 50 ms tick; the next millisecond completes it and empties the
  // queue.
  clock->advance(49);
  EXPECT_EQ(Channel().SentPackets().size(), 1u);
  clock->advance(1);
  ASSERT_EQ(Channel().SentPackets().size(), 2u);
  EXPECT_EQ(Channel().SentPackets()[1].cmd, 1);
}

// Mode 0 has no queue for other threads: the same reliable worker send that waits under mode 1 is
// in the channel before the clock moves.
TEST_F(ConnectionTest, AMainThreadConnectionSendsEveryThreadsDataAtOnce) {
  const auto connection = NewConnection(0);
  std::thread([&] { EXPECT_EQ(SendFrom(connection.get(), SendInfo(1, true).get(), "w"), S_OK); }).join();
  EXPECT_EQ(Channel().SentPackets().size(), 1u);
}

}  // namespace
}  // namespace peer_test
