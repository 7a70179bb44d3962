// The socket factories under the user's proxy settings, held by the network environment
// service of a platform core that serves it from this module.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../sock/sock_test_support.h"
#include "common/platform_core.h"
#include "interfaces/net_env.h"
#include "network/socket_factory.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "testing/event_loop.h"
#include "testing/net/fake_http_proxy.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace socktest {
namespace {

// Builds a platform core from two configuration files in a temporary folder and takes the network
// environment service from it. The factories are then called under the proxy settings that a test
// stores in that service.
class CoreWithNetworkEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString config =
        u"<config><components path=\"%1\">"
        u"<component clsname=\"NetworkEnv\" clsid=\"%2\" dllname=\"libNetWork.so\" exit-order=\"0\"/>"
        u"</components><services><service id=\"%3\" clsname=\"NetworkEnv\"/></services></config>"_s.arg(
            QFileInfo(port::ProgramFolder()).fileName(), CLSID_CNetworkEnv.ToString(),
            uuidof<INetworkEnv>().ToString());
    write(u"net.xml"_s, config.toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"net.xml\"/></core-configs></tpc>");
    // The steps build on each other: libCommon creates the core center, LoadConfigFile reads
    // ZV.xml, LoadCoreConfigs follows its entry to net.xml, and then a core can hand out the
    // service.
    m_common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
    ASSERT_TRUE(m_common);
    ASSERT_TRUE(SUCCEEDED(m_common->CreateInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.PutVoid())));
    ASSERT_TRUE(PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()));
    ASSERT_TRUE(PlatformCore::LoadCoreConfigs());
    ComPtr<IIMPlatformCore> core;
    ASSERT_TRUE(PlatformCore::GetCore(core.Put()));
    ASSERT_TRUE(SUCCEEDED(core->GetService(env.Put())));
  }
  void TearDown() override {
    // env is declared before the private members, so left alone it would be destroyed after the
    // center and the module. It is let go here, before Exit.
    env.reset();
    // The center is null when SetUp stopped early; gtest calls TearDown even then.
    if (m_center) (void)m_center->Exit();
  }

  // Stores proxy settings in the service; without user and password both are stored as empty
  // strings. The UTF-16 pointers stay valid during the calls because the two strings outlive them.
  void useProxy(BYTE type, WORD port, const QString& user = {}, const QString& password = {}) {
    ComPtr<IBaseData> settings;
    ASSERT_TRUE(BaseData::CreateData(settings.Put()));
    settings->SetByte(u"cProxy_Type", type);
    settings->SetStr(u"strProxy_Addr", u"127.0.0.1");
    settings->SetWord(u"wProxy_Port", port);
    settings->SetStr(u"strProxy_UserName", reinterpret_cast<LPCWSTR>(user.utf16()));
    settings->SetStr(u"strProxy_Password", reinterpret_cast<LPCWSTR>(password.utf16()));
    ASSERT_EQ(env->SetProxySettings(settings.get()), S_OK);
  }

  ComPtr<INetworkEnv> env;

 private:
  // Returns void because gtest's ASSERT macros need that; a failed assertion leaves this helper,
  // not its caller.
  void write(const QString& name, const QByteArray& content) {
    QFile file(m_dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
};

TEST_F(CoreWithNetworkEnv, HttpProxySettingsGiveATunnelAndNoUdpOrListener) {
  testing_net::FakeHttpProxy proxy;
  ASSERT_TRUE(proxy.listen());
  proxy.requireAuth(testing_net::FakeHttpProxy::Auth::Basic, u"alice"_s, u"s3cret"_s);
  useProxy(PROXY_TYPE_HTTP, proxy.port(), u"alice"_s, u"s3cret"_s);

  Held<VUDPObject> udp;
  // Type 0 follows the user's settings: with an HTTP proxy it yields neither a UDP socket nor a
  // listener, and the out pointer stays null. Type 1 still gives a UDP socket under the same
  // settings.
  EXPECT_EQ(Network::CreateUDP(0, udp.out()), 0);
  EXPECT_EQ(udp.p, nullptr);
  Held<VListenTCP> listener;
  EXPECT_EQ(Network::CreateListenTCP(0, listener.out()), 0);
  Held<VUDPObject> direct;
  EXPECT_EQ(Network::CreateUDP(1, direct.out()), 1);

  // The connector took host, port, user name and password from the settings.
  Held<VConnectTCP> tcp;
  ConnectSink sink;
  ASSERT_EQ(Network::CreateConnectTCP(0, tcp.out()), 1);
  tcp->AddSink(&sink);
  tagConnectParam param;
  param.host = u"target.test"_s;
  param.port = 443;
  ASSERT_TRUE(tcp->Connect(param));
  ASSERT_TRUE(runUntil([&] { return sink.calls > 0; }));
  EXPECT_TRUE(sink.error.isNull()) << sink.error.toStdString();
  EXPECT_NE(sink.stream, nullptr);
  // One Connect costs two requests at a proxy that demands Basic authentication.
  EXPECT_EQ(proxy.requests().size(), 2u);
}

}  // namespace
}  // namespace socktest
