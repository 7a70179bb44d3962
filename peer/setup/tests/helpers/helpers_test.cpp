/*
 * Checks small helpers one by one: permission bits in a 64-bit mask, the version word and own
 * identity, the choice of a sync server, and callbacks bound to an owner's methods. The sync
 * server tests feed a fake server list and scripted random draws into the lookup, with the
 * platform settings as its fallback. Those settings are shared state outside the fixture, so they
 * are cleared after each of its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>

#include "../support/server_fakes.h"
#include "helpers/bound_method.h"
#include "helpers/peer_identity.h"
#include "helpers/permission_mask.h"
#include "helpers/platform_servers.h"
#include "interfaces/server_list.h"
#include "kernel/version.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/stubs/signed_in_services.h"

namespace {

using namespace peerway;
using namespace Qt::StringLiterals;

TEST(PermissionMask, SixtyFourBitsInByteOrder) {
  PermissionMask mask = 0;
  EXPECT_TRUE(SetPermission(9, mask));
  EXPECT_TRUE(SetPermission(63, mask));
  BYTE bytes[8];
  // The raw bytes are read because the layout matters here and not just the number. Bit 9 falls in
  // byte 1 because the low byte comes first in memory.
  std::memcpy(bytes, &mask, 8);
  EXPECT_EQ(bytes[1], 0x02);  // bit 9: byte 1, bit 1
  EXPECT_EQ(bytes[7], 0x80);
  EXPECT_TRUE(HasPermission(9, mask));
  EXPECT_FALSE(HasPermission(10, mask));

  EXPECT_FALSE(SetPermission(64, mask, true));  // out of range: nothing changes, not even the clearing
  EXPECT_FALSE(ClearPermission(64, mask, true));
  // Every bit of this mask is set, so the answer can come only from the range check.
  EXPECT_FALSE(HasPermission(70, ~PermissionMask(0)));
  EXPECT_TRUE(HasPermission(63, mask));

  // With true as the last argument the old mask is dropped first: setting starts from no bits and
  // clearing from all of them. Bits 9 and 63 are therefore gone, and the results are 1 and all
  // ones but bit 0.
  EXPECT_TRUE(SetPermission(0, mask, true));
  EXPECT_EQ(mask, 1u);
  EXPECT_TRUE(ClearPermission(0, mask, true));
  EXPECT_EQ(mask, ~PermissionMask(1));
  EXPECT_TRUE(ClearPermission(5, mask));
  EXPECT_FALSE(HasPermission(5, mask));
}

// An empty optional leaves the field out altogether, which is not the same as a version of 0.
ComPtr<IBaseData> Versions(std::optional<BYTE> main, std::optional<BYTE> sub) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  if (main) data->SetByte(u"cMainVer", *main);
  if (sub) data->SetByte(u"cSubVer", *sub);
  return data;
}

TEST(PeerIdentity, VersionWordAndOwnIdentity) {
  // The outputs start at 9, a value not in the data, so a call that failed to write them would be
  // noticed.
  BYTE main = 9;
  BYTE sub = 9;
  EXPECT_EQ(VersionWord(Versions(3, 7).get(), &main, &sub), 307);
  EXPECT_EQ(main, 3);
  EXPECT_EQ(sub, 7);
  // The word is main times 100 plus sub, 3 * 100 + 7 = 307 above. A missing sub version counts as
  // 0, giving 200.
  EXPECT_EQ(VersionWord(Versions(2, std::nullopt).get()), 200);
  EXPECT_EQ(VersionWord(nullptr), 0);

  const ServiceSource source = testing_stubs::SignedInServices(10001);
  EXPECT_EQ(OwnUin(source), 10001u);
  EXPECT_EQ(OwnUin([](REFIID, void**) { return E_NOINTERFACE; }), 0u);

  ComPtr<IBaseData> identity;
  ASSERT_TRUE(MakeOwnIdentityOptions(identity.Put(), source));
  DWORD uin = 0;
  EXPECT_EQ(identity->GetDword(u"dwUin", &uin), S_OK);
  EXPECT_EQ(uin, 10001u);
  EXPECT_EQ(VersionWord(identity.get()), Version::GetMainVersion() * 100 + Version::GetSubVersion());
}

class SyncServerTest : public ::testing::Test {
 protected:
  // The settings outlive the fixture object. Left in place, they would give a later test a
  // fallback server it does not expect.
  void TearDown() override { peer_test::ConfigureSyncServer(u""_s, 0); }

  ServiceSource source() const {
    return [lists = m_lists](REFIID riid, void** service) -> HRESULT {
      return riid == uuidof<IServerListMgr>() ? lists->QueryInterface(riid, service) : E_NOINTERFACE;
    };
  }

  // An entry of server list 5 (the sync servers) of network type `netType`.
  void addSyncServer(BYTE netType, const char16_t* ip, WORD port) {
    m_lists->Add(kSyncServerList, ip, port)->SetByte(u"cNetType", netType);
  }

  static constexpr BYTE kSyncServerList = 5;
  ComPtr<peer_test::FakeServerLists> m_lists = peer_test::FakeServerLists::Make();
};

TEST_F(SyncServerTest, EachEligibleEntryIsKeptOnAnOddDraw) {
  addSyncServer(2, u"10.0.0.1", 8001);  // net type 2: never a sync server
  addSyncServer(1, u"10.0.0.2", 8002);
  addSyncServer(0, u"10.0.0.3", 8003);
  addSyncServer(1, u"10.0.0.4", 8004);
  struct Case {
    std::deque<int> draws;
    const char16_t* ip;
    WORD port;
  };
  // The net type 2 entry uses up no draw. With 1 the first eligible entry, 8002, is kept; 2 passes
  // over it and 3 keeps 8003; three even draws still end on the last one, 8004, so the lookup does
  // not come back empty-handed.
  for (const Case& c : {Case{{1}, u"10.0.0.2", 8002}, Case{{2, 3}, u"10.0.0.3", 8003},
                        Case{{0, 0, 0}, u"10.0.0.4", 8004}, Case{{0, 0, 1}, u"10.0.0.4", 8004}}) {
    ServerAddress server;
    ASSERT_TRUE(FindSyncServer(server, source(), peer_test::Draws(c.draws)));
    EXPECT_EQ(server.ip, QString::fromUtf16(c.ip));
    EXPECT_EQ(server.port, c.port);
  }
}

TEST_F(SyncServerTest, WithoutAnEligibleEntryTheSettingsServe) {
  addSyncServer(2, u"10.0.0.1", 8001);
  // Filled beforehand to show that a failed lookup leaves the caller's address as it was.
  ServerAddress server{u"kept"_s, 1};
  EXPECT_FALSE(FindSyncServer(server, source(), peer_test::Draws({1})));
  EXPECT_EQ(server.ip, u"kept"_s);

  peer_test::ConfigureSyncServer(u"127.0.0.9"_s, 8009);
  ASSERT_TRUE(FindSyncServer(server, source(), peer_test::Draws({1})));
  EXPECT_EQ(server.ip, u"127.0.0.9"_s);
  EXPECT_EQ(server.port, 8009);

  m_lists->lists.erase(kSyncServerList);  // no list at all
  // Cleared so that the port checked below must come from this lookup and not from the one before.
  server = {};
  ASSERT_TRUE(FindSyncServer(server, source(), peer_test::Draws({1})));
  EXPECT_EQ(server.port, 8009);
}

TEST_F(SyncServerTest, ASettingNeedsBothAddressAndPort) {
  ServerAddress server;
  peer_test::ConfigureSyncServer(u"127.0.0.9"_s, 0);
  EXPECT_FALSE(ReadPlatformServer(u"LONGCONN_SERVER_SYNSERVERIP1"_s, u"LONGCONN_SERVER_SYNSERVER1PORT"_s, server));
  peer_test::ConfigureSyncServer(u""_s, 8009);
  EXPECT_FALSE(ReadPlatformServer(u"LONGCONN_SERVER_SYNSERVERIP1"_s, u"LONGCONN_SERVER_SYNSERVER1PORT"_s, server));
  EXPECT_TRUE(server.ip.isEmpty());
}

// The running count doubles as the return value, so 1 from the adapter proves that the call got
// through, and 0 that it did not.
struct Owner {
  int replies = 0;
  HRESULT OnReply(IBaseData*, IBaseData*) { return ++replies; }
};

TEST(BoundMethods, ForwardUntilDetached) {
  Owner owner;
  auto both = CCsReplyAdapter<Owner>::Make(&owner, &Owner::OnReply, nullptr);
  EXPECT_EQ(both->OnReply(nullptr, nullptr), 1);
  EXPECT_EQ(both->OnTimeOut(nullptr), 0);  // no member for it
  // The adapter is counted and may outlive its owner, to which it was given a plain pointer. After
  // Detach a call returns 0 and must not touch the owner, so replies stays at 1.
  both->Detach();
  EXPECT_EQ(both->OnReply(nullptr, nullptr), 0);
  EXPECT_EQ(owner.replies, 1);
}

}  // namespace
