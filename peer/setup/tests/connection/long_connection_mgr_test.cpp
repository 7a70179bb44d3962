// The manager: session ids, parked requests, the quick-relay table and the account they
// belong to.
#include "connection_fixture.h"

namespace peer_test {
namespace {

using ManagerTest = ConnectionTest;

// Starts two below the end of the 16-bit range to reach the wrap quickly: 65534, 65535, and then
// 1, because 0 is not given out as a session id.
TEST_F(ManagerTest, ActiveSessionIdsCountOnAndSkipZeroAfter65535) {
  manager = CLongConnectionMgr::Make(environment, WORD(65534));
  std::vector<DWORD> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(SessionOf(NewConnection().get()));
  EXPECT_EQ(ids, (std::vector<DWORD>{65534, 65535, 1}));
  // A start of 0 begins at 1.
  manager = CLongConnectionMgr::Make(environment, WORD(0));
  EXPECT_EQ(SessionOf(NewConnection().get()), 1u);
}

TEST_F(ManagerTest, ModesBeyondOneAndMissingOutputsMakeNothing) {
  ComPtr<ILongConnection> connection;
  EXPECT_EQ(manager->CreateLongConnection(2, connection.Put(), 0, 0), E_INVALIDARG);
  EXPECT_EQ(manager->CreateLongConnection(0, nullptr, 0, 0), E_INVALIDARG);
  // No smart channel was made, so the arguments are checked before anything is built.
  EXPECT_TRUE(channels.empty());
  EXPECT_FALSE(connection);
}

// The two handshakers carry different peer numbers, 11 and 22, so the target of the adopted
// connection shows which entry the table kept.
TEST_F(ManagerTest, AParkedRequestIsAdoptedOnce) {
  auto first = FakeSmartHandShaker::Make();
  first->peerUin = 11;
  auto second = FakeSmartHandShaker::Make();
  second->peerUin = 22;
  const auto request = NewData();
  EXPECT_EQ(manager->AddPendingRequest(5, nullptr, request.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(manager->AddPendingRequest(5, first.get(), nullptr, nullptr), E_INVALIDARG);
  ASSERT_EQ(manager->AddPendingRequest(5, first.get(), request.get(), nullptr), S_OK);
  // A second request under a number still parked is refused and does not replace the first.
  EXPECT_EQ(manager->AddPendingRequest(5, second.get(), request.get(), nullptr), E_FAIL);

  ComPtr<ILongConnection> adopted;
  // The last argument names the parked request to adopt; creating the connection takes it out of
  // the table.
  ASSERT_EQ(manager->CreateLongConnection(0, adopted.Put(), 0, 5), S_OK);
  DWORD target = 0;
  Config(adopted.get())->GetTargetUin(&target);
  EXPECT_EQ(target, 11u);  // the first entry stayed
  ComPtr<ILongConnection> again;
  // Number 5 was used up by the first adoption, so it now counts as unknown.
  EXPECT_EQ(manager->CreateLongConnection(0, again.Put(), 0, 5), E_INVALIDARG);
  EXPECT_FALSE(again);
  // S_FALSE means there was nothing left to remove, which is not an error.
  EXPECT_EQ(manager->RemovePendingRequest(5), S_FALSE);
}

TEST_F(ManagerTest, StopEmptiesBothTables) {
  auto shaker = FakeSmartHandShaker::Make();
  ASSERT_EQ(manager->AddPendingRequest(9, shaker.get(), NewData().get(), nullptr), S_OK);
  ASSERT_EQ(manager->SetQuickServerRelay(kPeer, 1), S_OK);
  ASSERT_EQ(manager->OnStop(), S_OK);
  ComPtr<ILongConnection> connection;
  EXPECT_EQ(manager->CreateLongConnection(0, connection.Put(), 0, 9), E_INVALIDARG);
  // Both outputs start at 7, so the zeros below prove that a failed lookup clears them.
  DWORD value = 7;
  DWORD stamp = 7;
  EXPECT_EQ(manager->GetQuickServerRelay(kPeer, &value, &stamp), E_FAIL);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(stamp, 0u);
  EXPECT_EQ(manager->GetQuickServerRelay(kPeer, nullptr, &stamp), E_INVALIDARG);
}

TEST_F(ManagerTest, QuickRelayEntriesAreStampedWithTheWallClock) {
  // The test's wall clock, whose value comes back as the entry's stamp.
  now = 5000;
  ASSERT_EQ(manager->SetQuickServerRelay(kPeer, 3), S_OK);
  DWORD value = 0;
  DWORD stamp = 0;
  ASSERT_EQ(manager->GetQuickServerRelay(kPeer, &value, &stamp), S_OK);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(stamp, 5000u);
}

TEST_F(ManagerTest, AnotherAccountFindsNothingOfTheFormerOne) {
  center->uin = 1001;
  auto shaker = FakeSmartHandShaker::Make();
  ASSERT_EQ(manager->AddPendingRequest(9, shaker.get(), NewData().get(), nullptr), S_OK);
  ASSERT_EQ(manager->SetQuickServerRelay(kPeer, 1), S_OK);
  // Changing the account is enough: the next lookups find neither the relay entry nor the parked
  // request, without any call to OnStop.
  center->uin = 1002;
  DWORD value = 0;
  DWORD stamp = 0;
  EXPECT_EQ(manager->GetQuickServerRelay(kPeer, &value, &stamp), E_FAIL);
  ComPtr<ILongConnection> connection;
  EXPECT_EQ(manager->CreateLongConnection(0, connection.Put(), 0, 9), E_INVALIDARG);
  // The same account keeps what it parked.
  ASSERT_EQ(manager->AddPendingRequest(9, shaker.get(), NewData().get(), nullptr), S_OK);
  // Number 9 could be parked afresh although it was used under account 1001, and it is adopted
  // normally as long as the account stays the same.
  EXPECT_EQ(manager->CreateLongConnection(0, connection.Put(), 0, 9), S_OK);
}

}  // namespace
}  // namespace peer_test
