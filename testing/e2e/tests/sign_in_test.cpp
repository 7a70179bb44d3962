// Signing in through the sign-in dialog of the real client: Enter signs in and the main
// window lists what the server gave; refusals, input checks and a missing or unreachable
// server come back to the dialog with a message; remembered accounts sign in by themselves;
// signing out leads back to the dialog.
#include <QFile>

#include "client_fixture.h"
#include "testing/net/port_hold.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

TEST_F(ClientTest, EnterSignsInAndTheMainWindowListsBuddiesAndGroups) {
  startClient();
  signIn(kAlice);
  EXPECT_TRUE(mainWindowLists({kBob.uin, kCarol.uin, kDemoGroup}));
  EXPECT_FALSE(m_client.isShown(loginWindow()));
  const QJsonArray items = m_client.listItems();
  const auto bob =
      std::find_if(items.begin(), items.end(), [](const QJsonValue& i) { return i[u"id"_s].toInteger() == kBob.uin; });
  ASSERT_NE(bob, items.end());
  EXPECT_TRUE(QJsonValue(*bob)[u"text"_s].toString().contains(QString::fromUtf16(kBob.name)));
}

// The OpenGL driver (on a plain X server Mesa's, some 60 MB with its compiler) is the web
// engine's alone: neither the sign-in window nor the main window loads it. Only an X server
// with OpenGL shows it; the offscreen run skips this.
TEST_F(ClientTest, SigningInLoadsNoOpenGLDriver) {
  if (qEnvironmentVariable("ZV_E2E_PLATFORM") != u"xcb"_s) GTEST_SKIP() << "the offscreen platform has no OpenGL";
  const auto openGlFiles = [&] {
    QFile maps(u"/proc/%1/maps"_s.arg(m_client.processId()));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly)) return QStringList{u"(no maps)"_s};
    for (const QByteArray& line : maps.readAll().split('\n'))
      for (const char* driverPart : {"xcbglintegrations", "_dri.so", "libGLX_mesa", "libEGL_mesa"})
        if (line.contains(driverPart)) found.append(QString::fromUtf8(line.mid(line.indexOf('/'))));
    found.removeDuplicates();
    return found;
  };
  startClient();
  EXPECT_EQ(openGlFiles().join(u'\n').toStdString(), "");
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  EXPECT_EQ(openGlFiles().join(u'\n').toStdString(), "");
}

TEST_F(ClientTest, RefusalsAreShownAndTheDialogTakesInputAgain) {
  startClient();
  struct Case {
    const char16_t* account;
    const char16_t* password;
    const char16_t* refusal;  // what the server answered
  } cases[] = {{u"alice", u"wrong-password", u"refused alice password"},
               {u"nobody", u"whatever1", u"refused nobody unknown"}};
  for (const Case& c : cases) {
    const QString prompt = m_client.control(loginWindow(), kPromptLine)[u"text"_s].toString();
    signIn(QString::fromUtf16(c.account), QString::fromUtf16(c.password));
    ASSERT_TRUE(m_platform.waitForLine(QString::fromUtf16(c.refusal))) << QString::fromUtf16(c.account).toStdString();
    EXPECT_TRUE(dialogReadyForInput());
    EXPECT_TRUE(m_client.waitUntil([&] {
      const QJsonObject line = m_client.control(loginWindow(), kPromptLine);
      return line[u"visible"_s].toBool() && !line[u"text"_s].toString().isEmpty() &&
             line[u"text"_s].toString() != prompt;
    })) << QString::fromUtf16(c.account).toStdString();
  }
  // The dialog still signs in.
  signIn(kAlice);
  EXPECT_TRUE(mainWindowLists({kBob.uin}));
}

TEST_F(ClientTest, InputChecksPromptAndSendNothing) {
  startClient();
  struct Case {
    const char16_t* account;
    const char16_t* password;
  } cases[] = {{u"", u"alice123"}, {u"alice", u""}, {u"alice", u"12345"}};
  QStringList prompts;
  for (const Case& c : cases) {
    m_client.type(loginWindow(), kAccountBox, QString::fromUtf16(c.account));
    m_client.type(loginWindow(), kPasswordBox, QString::fromUtf16(c.password));
    m_client.click(loginWindow(), kLoginButton);
    ASSERT_TRUE(m_client.waitUntil([&] {
      const QJsonObject line = m_client.control(loginWindow(), kPromptLine);
      return line[u"visible"_s].toBool() && !line[u"text"_s].toString().isEmpty() &&
             (prompts.isEmpty() || line[u"text"_s].toString() != prompts.back());
    })) << QString::fromUtf16(c.account).toStdString()
        << "/" << QString::fromUtf16(c.password).toStdString();
    prompts.append(m_client.control(loginWindow(), kPromptLine)[u"text"_s].toString());
    EXPECT_TRUE(dialogReadyForInput());
  }
  // A correct sign-in afterwards is the first request the server sees.
  signIn(kAlice);
  EXPECT_TRUE(mainWindowLists({kBob.uin}));
  EXPECT_EQ(signInRequests(), 1);
}

TEST_F(ClientTest, MissingAndUnreachableServersAreToldThenTheServerReturns) {
  // The service's own settings file says where it will serve; it is not started yet.
  const QString serviceSettings = m_home.path(u"service.tdc"_s);
  ASSERT_TRUE(QFile::copy(m_home.settingsFile(), serviceSettings));
  // Until the service serves again, its ports stay held: nobody listens there, and no other
  // process is given one of them meanwhile.
  testing_net::PortHold servicePorts(m_platform.signInPorts());
  ASSERT_TRUE(servicePorts.holding());
  m_platform.stop();
  {
    // No server at all: every balance server blanked (the shipped files name no session
    // server).
    QFile settings(m_home.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "{";
    for (int i = 0; i < 10; ++i) text += QByteArray("\"NET_LOGIN_IP_") + QByteArray::number(i) + "\"=str:\"\",";
    text.chop(1);
    settings.write(text + "}");
  }
  startClient();
  signIn(kAlice);
  EXPECT_TRUE(boxSays(u"GetSessionSvrIP"_s));
  EXPECT_TRUE(dialogReadyForInput());
  m_client.stop();

  // The servers configured, nobody listening there.
  ASSERT_TRUE(QFile::remove(m_home.settingsFile()));
  ASSERT_TRUE(QFile::copy(serviceSettings, m_home.settingsFile()));
  startClient();
  signIn(kAlice);
  EXPECT_TRUE(boxSays(u"无法登录"_s));
  EXPECT_TRUE(dialogReadyForInput());

  // The server comes back: the same client signs in.
  ASSERT_TRUE(m_platform.start(m_home, serviceSettings));
  servicePorts.release();
  signIn(kAlice);
  EXPECT_TRUE(mainWindowLists({kBob.uin}));
}

TEST_F(ClientTest, RememberedAccountSignsInByItselfOnTheNextStart) {
  startClient();
  m_client.type(loginWindow(), kAccountBox, u"alice"_s);
  m_client.type(loginWindow(), kPasswordBox, u"alice123"_s);
  for (int box : {kRememberPassword, kAutoLogin}) {
    m_client.click(loginWindow(), box);
    ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(loginWindow(), box)[u"checked"_s].toBool(); }));
  }
  m_client.press(loginWindow(), kPasswordBox, u"Return"_s);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(quitFromMainMenu());

  // The next start signs in without the dialog showing; the dialog lists the account.
  ASSERT_TRUE(m_client.start(m_home));
  EXPECT_TRUE(mainWindowLists({kBob.uin}));
  EXPECT_EQ(signInRequests(), 2);
  EXPECT_EQ(m_client.control(loginWindow(), kAccountBox)[u"edit"_s].toString(), u"alice"_s);
}

TEST_F(ClientTest, SigningOutLeadsBackToTheDialogAndAnotherAccountSignsIn) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin, kCarol.uin}));
  m_client.callManager(u"LogoutToLogin"_s);
  ASSERT_TRUE(dialogReadyForInput());
  signIn(kBob);
  EXPECT_TRUE(m_platform.waitForLine(u"signed-in 10002"_s));
  EXPECT_TRUE(mainWindowLists({kAlice.uin, kCarol.uin}));
}

// The offscreen desktop has no tray: closing the main window offers to minimise it instead of
// hiding it to a tray, and the offered choice leaves it on the task bar to come back from, or
// for a second start of the program to bring back.
TEST_F(ClientTest, ClosingTheMainWindowWithoutATrayMinimisesIt) {
  constexpr int kCaptionClose = 3305;
  constexpr int kPutAwayChoice = 6320;
  const QString closeBox = u"关闭提示"_s;
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  m_client.click(mainWindow(), kCaptionClose);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(closeBox); })) << "no close question";
  const QJsonObject putAway = m_client.control(closeBox, kPutAwayChoice);
  EXPECT_EQ(putAway[u"text"_s].toString(), u"最小化到任务栏，不退出程序"_s);
  EXPECT_TRUE(putAway[u"checked"_s].toBool());
  m_client.click(closeBox, kBoxOk);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(closeBox); }));
  ASSERT_TRUE(m_client.waitUntil([&] { return shownWindow(m_client, mainWindow())[u"minimized"_s].toBool(); }))
      << "the main window is hidden with no way back";
  // Starting the program again, as a user who looks for it does, brings the window back: there
  // is no tray to open it from.
  EXPECT_TRUE(RunClientToEnd(m_home, {}));
  EXPECT_TRUE(m_client.waitUntil([&] {
    const QJsonObject shown = shownWindow(m_client, mainWindow());
    return !shown.isEmpty() && !shown[u"minimized"_s].toBool();
  })) << "the second start leaves the main window minimised";
}

// The demo platform names no group hall page: the hall button says so instead of opening a
// blank window.
TEST_F(ClientTest, TheGroupHallWithoutItsPageSaysSo) {
  constexpr int kGroupHallButton = 6323;
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  m_client.click(mainWindow(), kGroupHallButton);
  EXPECT_TRUE(boxSays(u"群分类页面暂时无法打开"_s));
  EXPECT_FALSE(m_client.isShown(u"群分类列表"_s));
}

}  // namespace
}  // namespace e2e
