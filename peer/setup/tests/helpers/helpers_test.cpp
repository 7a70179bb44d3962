#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>

#include "helpers/bound_method.h"
#include "helpers/peer_identity.h"
#include "helpers/permission_mask.h"
#include "helpers/platform_servers.h"
#include "interfaces/server_list.h"
#include "kernel/version.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/stubs/fake_im_center.h"

namespace {

using namespace peerway;
using namespace Qt::StringLiterals;

TEST(PermissionMask, SixtyFourBitsInByteOrder) {
  PermissionMask mask = 0;
  EXPECT_TRUE(SetPermission(9, mask));
  EXPECT_TRUE(SetPermission(63, mask));
  BYTE bytes[8];
  std::memcpy(bytes, &mask, 8);
  EXPECT_EQ(bytes[1], 0x02);  // bit 9: byte 1, bit 1
  EXPECT_EQ(bytes[7], 0x80);
  EXPECT_TRUE(HasPermission(9, mask));
  EXPECT_FALSE(HasPermission(10, mask));

  EXPECT_FALSE(SetPermission(64, mask, true));  // out of range: nothing changes, not even the clearing
  EXPECT_FALSE(ClearPermission(64, mask, true));
  EXPECT_FALSE(HasPermission(70, ~PermissionMask(0)));
  EXPECT_TRUE(HasPermission(63, mask));

  EXPECT_TRUE(SetPermission(0, mask, true));
  EXPECT_EQ(mask, 1u);
  EXPECT_TRUE(ClearPermission(0, mask, true));
  EXPECT_EQ(mask, ~PermissionMask(1));
  EXPECT_TRUE(ClearPermission(5, mask));
  EXPECT_FALSE(HasPermission(5, mask));
}

ComPtr<IBaseData> Versions(std::optional<BYTE> main, std::optional<BYTE> sub) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.put()));
  if (main) data->SetByte(u"cMainVer", *main);
  if (sub) data->SetByte(u"cSubVer", *sub);
  return data;
}

TEST(PeerIdentity, VersionWordAndOwnIdentity) {
  BYTE main = 9;
  BYTE sub = 9;
  EXPECT_EQ(VersionWord(Versions(3, 7).get(), &main, &sub), 307);
  EXPECT_EQ(main, 3);
  EXPECT_EQ(sub, 7);
  EXPECT_EQ(VersionWord(Versions(2, std::nullopt).get()), 200);
  EXPECT_EQ(VersionWord(nullptr), 0);

  auto center = testing_stubs::FakeImCenter::create();
  center->uin = 10001;
  const ServiceSource source = [center](REFIID riid, void** service) -> HRESULT {
    return riid == uuidof<IIMCenter>() ? center->QueryInterface(riid, service) : E_NOINTERFACE;
  };
  EXPECT_EQ(OwnUin(source), 10001u);
  EXPECT_EQ(OwnUin([](REFIID, void**) { return E_NOINTERFACE; }), 0u);

  ComPtr<IBaseData> identity;
  ASSERT_TRUE(MakeOwnIdentityOptions(identity.put(), source));
  DWORD uin = 0;
  EXPECT_EQ(identity->GetDword(u"dwUin", &uin), S_OK);
  EXPECT_EQ(uin, 10001u);
  EXPECT_EQ(VersionWord(identity.get()), Version::GetMainVersion() * 100 + Version::GetSubVersion());
}

// Server list 5 as the login's server list service holds it.
class FakeServerLists final : public ComObject<FakeServerLists, SingleThreadCount, DispatchStub<IServerListMgr>> {
 public:
  ComPtr<IBaseArray> syncServers;  // null: no list

  void add(BYTE netType, const char16_t* ip, WORD port) {
    if (!syncServers) (void)BaseData::CreateArray(syncServers.put());
    ComPtr<IBaseData> entry;
    ASSERT_EQ(syncServers->CreateData(entry.put()), S_OK);
    entry->SetByte(u"cNetType", netType);
    entry->SetDword(u"dwServerIp", UtilNetWorkHelper::StringToIP(QString::fromUtf16(ip)));
    entry->SetWord(u"wServerPort", port);
  }
  HRESULT GetServerList(BYTE type, IBaseArray** list) override {
    if (type != 5 || !syncServers) return E_NOTFOUND;
    *list = ComPtr<IBaseArray>(syncServers).detach();
    return S_OK;
  }
  HRESULT RequestServerList(BYTE, IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSink(IKeyedCallbackSink*) override { return E_NOTIMPL; }

 private:
  ~FakeServerLists() = default;
};

class SyncServerTest : public ::testing::Test {
 protected:
  void TearDown() override { configure(u""_s, 0); }

  static void configure(const QString& ip, WORD port) {
    ComPtr<IBaseData> settings;
    ASSERT_TRUE(BaseData::CreateData(settings.put()));
    settings->SetStr(u"LONGCONN_SERVER_SYNSERVERIP1", BaseData::Wide(ip));
    settings->SetWord(u"LONGCONN_SERVER_SYNSERVER1PORT", port);
    ASSERT_TRUE(SUCCEEDED(BaseConfig::SetConfigData(u"platform"_s, settings.get(), 0)));
  }

  ServiceSource source() const {
    return [lists = m_lists](REFIID riid, void** service) -> HRESULT {
      return riid == uuidof<IServerListMgr>() ? lists->QueryInterface(riid, service) : E_NOINTERFACE;
    };
  }

  // Draws the given numbers in turn.
  static std::function<int()> Draws(std::deque<int> numbers) {
    return [numbers]() mutable {
      const int next = numbers.empty() ? 0 : numbers.front();
      if (!numbers.empty()) numbers.pop_front();
      return next;
    };
  }

  ComPtr<FakeServerLists> m_lists = FakeServerLists::create();
};

TEST_F(SyncServerTest, EachEligibleEntryIsKeptOnAnOddDraw) {
  m_lists->add(2, u"10.0.0.1", 8001);  // net type 2: never a sync server
  m_lists->add(1, u"10.0.0.2", 8002);
  m_lists->add(0, u"10.0.0.3", 8003);
  m_lists->add(1, u"10.0.0.4", 8004);
  struct Case {
    std::deque<int> draws;
    const char16_t* ip;
    WORD port;
  };
  for (const Case& c : {Case{{1}, u"10.0.0.2", 8002}, Case{{2, 3}, u"10.0.0.3", 8003},
                        Case{{0, 0, 0}, u"10.0.0.4", 8004}, Case{{0, 0, 1}, u"10.0.0.4", 8004}}) {
    ServerAddress server;
    ASSERT_TRUE(FindSyncServer(server, source(), Draws(c.draws)));
    EXPECT_EQ(server.ip, QString::fromUtf16(c.ip));
    EXPECT_EQ(server.port, c.port);
  }
}

TEST_F(SyncServerTest, WithoutAnEligibleEntryTheSettingsServe) {
  m_lists->add(2, u"10.0.0.1", 8001);
  ServerAddress server{u"kept"_s, 1};
  EXPECT_FALSE(FindSyncServer(server, source(), Draws({1})));
  EXPECT_EQ(server.ip, u"kept"_s);

  configure(u"127.0.0.9"_s, 8009);
  ASSERT_TRUE(FindSyncServer(server, source(), Draws({1})));
  EXPECT_EQ(server.ip, u"127.0.0.9"_s);
  EXPECT_EQ(server.port, 8009);

  m_lists->syncServers.reset();  // no list at all
  server = {};
  ASSERT_TRUE(FindSyncServer(server, source(), Draws({1})));
  EXPECT_EQ(server.port, 8009);
}

TEST_F(SyncServerTest, ASettingNeedsBothAddressAndPort) {
  ServerAddress server;
  configure(u"127.0.0.9"_s, 0);
  EXPECT_FALSE(ReadPlatformServer(u"LONGCONN_SERVER_SYNSERVERIP1"_s, u"LONGCONN_SERVER_SYNSERVER1PORT"_s, server));
  configure(u""_s, 8009);
  EXPECT_FALSE(ReadPlatformServer(u"LONGCONN_SERVER_SYNSERVERIP1"_s, u"LONGCONN_SERVER_SYNSERVER1PORT"_s, server));
  EXPECT_TRUE(server.ip.isEmpty());
}

struct Owner {
  int replies = 0;
  HRESULT OnReply(IBaseData*, IBaseData*) { return ++replies; }
};

TEST(BoundMethods, ForwardUntilDetached) {
  Owner owner;
  auto both = CCsReplyAdapter<Owner>::create(&owner, &Owner::OnReply, nullptr);
  EXPECT_EQ(both->OnReply(nullptr, nullptr), 1);
  EXPECT_EQ(both->OnTimeOut(nullptr), 0);  // no member for it
  both->Detach();
  EXPECT_EQ(both->OnReply(nullptr, nullptr), 0);
  EXPECT_EQ(owner.replies, 1);
}

}  // namespace
