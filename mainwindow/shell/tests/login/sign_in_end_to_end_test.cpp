// The login dialog signs in through Kernel's real IM centre against the fake login service
// on 127.0.0.1; the server then signs the account out because it signed in elsewhere.
#include <QTemporaryDir>

#include "interfaces/cs_receiver.h"
#include "interfaces/platform_core.h"
#include "login_fixture.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/login_core.h"

namespace {

using namespace login_test;

class KickWatch final : public ComObject<KickWatch, SingleThreadCount, IIMNetEventSink> {
 public:
  HRESULT OnKicked(BSTR prompt) override {
    kicked = ToQString(prompt, true);
    return S_OK;
  }
  HRESULT OnNetLost(LONG*) override { return S_OK; }
  HRESULT OnNetRestored(LONG*) override { return S_OK; }
  QString kicked;

 private:
  ~KickWatch() = default;
};

// Points the per-user folders of the sign-in into a temporary folder for the test's time.
class ScopedHome {
 public:
  ScopedHome() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      qputenv(name, m_dir.path().toLocal8Bit());
    }
  }
  ~ScopedHome() {
    for (const auto& [name, value, set] : m_saved) {
      if (set)
        qputenv(name, value);
      else
        qunsetenv(name);
    }
  }

 private:
  QTemporaryDir m_dir;
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  std::vector<Saved> m_saved;
};

class EndToEndTest : public LoginDialogTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.listen());
    m_server.addAccount(u"alice"_s, kAliceDigest, 10001);
    m_server.setServerList({{0x0100007F, m_server.port(), 1}});
    m_core = std::make_unique<testing_login::LoginCore>(std::initializer_list<WORD>{m_server.port()});
    ASSERT_TRUE(m_core->ready());
    m_services->centre.reset();
    m_services->realCentre = m_core->service<IIMCenter>();
    ASSERT_TRUE(m_services->realCentre);

    m_core->registerSink(uuidof<IIMNetEventSink>(), static_cast<IIMNetEventSink*>(m_kicks.get()));
    // The centre hears the kick-off push (sub-command 0xff03) through its receiver sink.
    ComPtr<IIMComponent> component;
    ASSERT_EQ(m_services->realCentre.As(component), S_OK);
    ComPtr<IUnknown> pushSink;
    ASSERT_EQ(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, pushSink.Put()), S_OK);
    ComPtr<IBaseData> config;
    ComPtr<IBaseArray> info;
    ComPtr<IBaseData> element;
    ASSERT_TRUE(BaseData::CreateData(config.Put()));
    config->SetStr(u"candelay", u"false");
    ASSERT_EQ(config->CreateArray(u"info", info.Put()), S_OK);
    ASSERT_EQ(info->CreateData(element.Put()), S_OK);
    element->SetStr(u"cmd", u"0xff03");
    m_core->registerSink(uuidof<ICSReceiverSink>(), pushSink.get(), config.get());
  }
  void TearDown() override {
    m_dialog.reset();
    m_services->realCentre.reset();
    m_core.reset();
  }

  void signIn(const QString& password, std::size_t storedBefore) {
    typeAccount(u" Alice"_s);
    typePassword(password);
    clickLogin();
    ASSERT_TRUE(dialog().IsSigningIn());
    ASSERT_TRUE(testing_support::runUntil([&] { return accounts().stored.size() > storedBefore; }));
  }

  ScopedHome m_home;
  testing_login::FakeLoginService m_server;
  std::unique_ptr<testing_login::LoginCore> m_core;
  ComPtr<KickWatch> m_kicks = KickWatch::Make();
};

// One test: Kernel's balance-server list is process-wide, so a second test's server would
// follow the first one's.
TEST_F(EndToEndTest, RefusedThenSignedInKickedOffAndSignedInAgain) {
  open();
  typeAccount(u"alice"_s);
  typePassword(u"wrong-one"_s);
  clickLogin();
  ASSERT_TRUE(dialog().IsSigningIn());
  ASSERT_TRUE(testing_support::runUntil([&] { return !dialog().IsSigningIn(); }));
  EXPECT_TRUE(accounts().stored.empty());
  EXPECT_TRUE(m_services->notices.empty());
  // The service's refusal code has no text of its own: its message is shown.
  EXPECT_EQ(prompt(), u"密码错误"_s);
  EXPECT_EQ(m_services->realCentre->IsOffline(), S_FALSE);

  signIn(u"secret1"_s, 0);
  EXPECT_TRUE(m_services->notices.empty());
  EXPECT_EQ(m_server.count(3), 2);
  DWORD uin = 0;
  ASSERT_EQ(m_services->realCentre->GetUin(&uin), S_OK);
  EXPECT_EQ(uin, 10001u);
  EXPECT_EQ(m_services->realCentre->IsOffline(), S_OK);

  m_server.pushKickOff(u"您的帐号在别处登录"_s, 77);
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_kicks->kicked.isEmpty(); }));
  EXPECT_EQ(m_kicks->kicked, u"您的帐号在别处登录"_s);
  EXPECT_EQ(m_services->realCentre->IsOffline(), S_FALSE);

  // Back at the dialog the user signs in again.
  dialog().SetSigningIn(FALSE);
  signIn(u"secret1"_s, 1);
  EXPECT_EQ(m_server.count(3), 3);
  EXPECT_EQ(m_services->realCentre->IsOffline(), S_OK);
}

}  // namespace
