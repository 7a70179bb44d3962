// The network environment service: proxy settings, the WAN address, the link record and the
// classification of the connection.
#include <gtest/gtest.h>

#include "interfaces/net_env.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "sock/network_env_service.h"

using namespace Qt::StringLiterals;

namespace {

ComPtr<IBaseData> proxySettings(BYTE type) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  data->SetByte(u"cProxy_Type", type);
  data->SetStr(u"strProxy_Addr", u"127.0.0.1");
  data->SetWord(u"wProxy_Port", 3128);
  return data;
}

class NetworkEnv : public ::testing::Test {
 protected:
  void SetUp() override { UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s}); }
  void TearDown() override {
    UtilNetWorkHelper::SetLocalAddresses({});
    (void)UtilNetWorkHelper::SetWanIP(0);
  }

  ComPtr<netsock::CNetworkEnv> env = netsock::CNetworkEnv::Make();
};

TEST_F(NetworkEnv, ProxySettingsAreKeptOnlyWhileTheyNameAProxy) {
  BYTE type = 9;
  BOOL nat = 9;
  BOOL open = 9;
  ASSERT_EQ(env->GetNetworkType(&type, &nat, &open), S_OK);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(nat, 1);
  EXPECT_EQ(open, 0);
  ComPtr<IBaseData> held;
  EXPECT_EQ(env->GetProxySettings(held.Put()), E_FAIL);

  const auto http = proxySettings(4);
  ASSERT_EQ(env->SetProxySettings(http.get()), S_OK);
  ASSERT_EQ(env->GetProxySettings(held.Put()), S_OK);
  EXPECT_EQ(held.get(), http.get());
  ASSERT_EQ(env->GetNetworkType(&type, &nat, &open), S_OK);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(nat, 0);
  EXPECT_EQ(open, 0);

  ASSERT_EQ(env->SetProxySettings(proxySettings(0).get()), S_OK);
  EXPECT_EQ(env->GetProxySettings(held.Put()), E_FAIL);
  EXPECT_EQ(env->SetProxySettings(nullptr), S_OK);
}

TEST_F(NetworkEnv, WanAddressOfOneOfOurOwnMeansAPublicConnection) {
  const DWORD ip = UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s);
  ASSERT_EQ(env->SetWanAddress(ip, 4000), S_OK);
  DWORD storedIp = 0;
  WORD storedPort = 0;
  ASSERT_EQ(env->GetWanAddress(&storedIp, &storedPort), S_OK);
  EXPECT_EQ(storedIp, ip);
  EXPECT_EQ(storedPort, 4000);
  EXPECT_EQ(UtilNetWorkHelper::GetWanIP(), ip);
  BYTE type = 9;
  BOOL nat = 9;
  BOOL open = 9;
  ASSERT_EQ(env->GetNetworkType(&type, &nat, &open), S_OK);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(nat, 0);
  EXPECT_EQ(open, 1);
}

TEST_F(NetworkEnv, LinkRecordIsReturnedAsStored) {
  LONG kind = 0;
  ASSERT_EQ(env->GetLinkType(&kind), S_OK);
  EXPECT_EQ(kind, 2);
  BStr text(u"relay-7");
  ASSERT_EQ(env->SetLinkInfo(text.get(), 77, 5), S_OK);
  BStr copy;
  WORD number = 0;
  ASSERT_EQ(env->GetLinkInfo(copy.Put(), &number, &kind), S_OK);
  EXPECT_EQ(copy.ToQString(), u"relay-7");
  EXPECT_NE(copy.get(), text.get());
  EXPECT_EQ(number, 77);
  EXPECT_EQ(kind, 5);
}

}  // namespace
