// The host as a process: registration switches, start on demand, two clients, the caller
// key, the peer check, and the end after the last client.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>

#include "fakes.h"
#include "host_server.h"
#include "marshald/app_manager.h"
#include "marshald/registration.h"
#include "port/local_server.h"
#include "port/messages.h"
#include "testing/event_loop.h"
#include "testing/host/host_environment.h"

using namespace Qt::StringLiterals;

namespace spanhost {
namespace {

// Runs the built host program as a separate process and calls it through the marshald client
// functions, as real clients do. The fixture's runHost covers runs that end by themselves, such as
// the registration switches, while connectHost creates a manager that starts the host when needed.
// Tests that connect must register the class first. The last test is different: it builds a
// HostServer inside the test process to choose which user is allowed.
const QString kHostProgram = QStringLiteral(ZV_SPANHOST_PATH);

// The host's environment, private to the test, and running the host program directly.
class HostEnvironment : public testing_host::HostEnvironment {
 protected:
  // Returns the exit code, or -1 when the program did not start or did not finish within 15
  // seconds; the tests expect 0 or 1, so -1 always shows as a failure. The wait after kill lets
  // the process end before the QProcess is destroyed.
  static int runHost(const QStringList& arguments) {
    QProcess host;
    host.start(kHostProgram, arguments);
    if (!host.waitForFinished(15000)) {
      host.kill();
      host.waitForFinished();
      return -1;
    }
    return host.exitCode();
  }
};

// Counts the CheckValid calls that arrive, which proves that a pointer obtained from the host
// leads back to this very object.
class CountingApp final : public ComObject<CountingApp, SingleThreadCount, DispatchStub<IIMStdApp>> {
 public:
  HRESULT CheckValid() override {
    ++checks;
    return S_OK;
  }
  int checks = 0;

 private:
  ~CountingApp() = default;
};

// The window only has to exist for the host's liveness check, so its procedure handles nothing.
LRESULT idleProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

ComPtr<IIMAppManager> connectHost() {
  ComPtr<IIMAppManager> manager;
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. Callers therefore
  // check the pointer themselves.
  EXPECT_EQ(marshald::CoCreateLocalServer(CLSID_IMAppManager, uuidof<IIMAppManager>(), manager.PutVoid()), S_OK);
  return manager;
}

TEST_F(HostEnvironment, RegistrationSwitchesInAnyLetterCaseWriteAndRemoveTheClass) {
  EXPECT_EQ(runHost({}), 1);
  EXPECT_EQ(runHost({u"RegServer"_s}), 1);  // a switch needs its "-" or "/"
  EXPECT_TRUE(marshald::RegisteredLocalServer(CLSID_IMAppManager).isEmpty());

  EXPECT_EQ(runHost({u"-rEgSeRvEr"_s}), 0);
  EXPECT_EQ(marshald::RegisteredLocalServer(CLSID_IMAppManager), kHostProgram);
  // A registration run writes the class and exits; it does not stay behind to serve.
  EXPECT_FALSE(hostRunning());

  EXPECT_EQ(runHost({u"/UNREGSERVER"_s}), 0);
  EXPECT_TRUE(marshald::RegisteredLocalServer(CLSID_IMAppManager).isEmpty());
}

TEST_F(HostEnvironment, UnregisteredClassIsNotCreated) {
  ComPtr<IIMAppManager> manager;
  EXPECT_EQ(marshald::CoCreateLocalServer(CLSID_IMAppManager, uuidof<IIMAppManager>(), manager.PutVoid()),
            REGDB_E_CLASSNOTREG);
  // The lookup fails before anything is started.
  EXPECT_FALSE(hostRunning());
}

TEST_F(HostEnvironment, StartsOnDemandServesTwoClientsAndEndsAfterTheLast) {
  ASSERT_TRUE(marshald::RegisterHostServer(kHostProgram));
  ComPtr<IIMAppManager> first = connectHost();
  ComPtr<IIMAppManager> second = connectHost();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(hostRunning());

  // Must stay alive while the client is to be listed: destroying it further down is what removes
  // the entry.
  const HWND window = CreateMessageWindow(u"test_client", idleProc);
  auto app = CountingApp::Make();
  BStr account(u"alice"_s);
  BStr name(u"ZV"_s);
  REGINFO info{
      kRegInfoSize, port::GetCurrentProcessId(), 0, 1, LONG(reinterpret_cast<std::intptr_t>(window)), account.get(), 10,
      name.get()};
  ASSERT_EQ(first->RegisterApp(&info, app.get()), S_OK);
  // Registration makes the host call CheckValid once. The calls through `found` and `listed` below
  // then bring the count to 2 and 3.
  EXPECT_EQ(app->checks, 1);

  BStr key(marshald::CallerKey());
  LONG exists = 0;
  // Asked through the second connection about a client registered through the first, so both must
  // have reached the same host.
  ASSERT_EQ(second->IsExistApp(key.get(), &info, kAppOptAccount | kAppOptUin, &exists), S_OK);
  EXPECT_EQ(exists, 1);
  LONG count = 0;
  // Only the size is set. The category stays 0, which is the one the client registered with.
  REGINFO category{kRegInfoSize};
  ASSERT_EQ(second->GetAppNumber(key.get(), &category, kAppOptCategory, &count), S_OK);
  EXPECT_EQ(count, 1);

  // The second client reaches the first one's object through the host.
  ComPtr<IIMStdApp> found;
  ASSERT_EQ(second->EnumApp(key.get(), nullptr, found.Put()), S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->CheckValid(), S_OK);
  EXPECT_EQ(app->checks, 2);
  ComPtr<IIMStdApp> after;
  // The list holds one client, so nothing follows it.
  EXPECT_EQ(second->EnumApp(key.get(), found.get(), after.Put()), E_FAIL);
  found.reset();

  // A snapshot taken through the host lists the first client's application, then ends.
  DWORD snapshot = 0;
  ASSERT_EQ(second->CreateAppSnapshot(key.get(), &category, kAppOptCategory, &snapshot), S_OK);
  ComPtr<IIMStdApp> listed;
  ASSERT_EQ(second->EnumAppNext(snapshot, listed.Put()), S_OK);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->CheckValid(), S_OK);
  EXPECT_EQ(app->checks, 3);
  EXPECT_EQ(second->EnumAppNext(snapshot, after.Put()), E_OUTOFMEMORY);
  listed.reset();

  // A wrong or null key is refused, and the out value is left alone.
  BStr wrong(u"00000000-0000-0000-0000-000000000000"_s);
  // A value that is neither 0 nor 1, so any write by the refused calls would show.
  exists = 5;
  EXPECT_EQ(second->IsExistApp(wrong.get(), &info, kAppOptAccount, &exists), E_INVALIDARG);
  EXPECT_EQ(second->IsExistApp(nullptr, &info, kAppOptAccount, &exists), E_INVALIDARG);
  EXPECT_EQ(exists, 5);

  // A destroyed window takes its client off the list.
  DestroyWindow(window);
  // The count itself notices the missing window; no UnregisterApp call is needed.
  ASSERT_EQ(second->GetAppNumber(key.get(), &category, kAppOptCategory, &count), S_OK);
  EXPECT_EQ(count, 0);

  first.reset();
  // One client leaving must not end the host while the second still holds its manager.
  EXPECT_TRUE(hostRunning());
  second.reset();
}

TEST_F(HostEnvironment, ExitPlatformEndsTheHost) {
  ASSERT_TRUE(marshald::RegisterHostServer(kHostProgram));
  ComPtr<IIMAppManager> manager = connectHost();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->ExitPlatform(), S_OK);
  // The call can return before the process has ended, so the test polls for up to 15 seconds.
  EXPECT_TRUE(testing_support::runUntil([] { return !hostRunning(); }, 15000));
  BStr key(marshald::CallerKey());
  LONG exists = 0;
  REGINFO info{kRegInfoSize};
  // The manager pointer outlives its host. Calls on it fail with a code instead of hanging or
  // starting a new host.
  EXPECT_EQ(manager->IsExistApp(key.get(), &info, 0, &exists), RPC_E_DISCONNECTED);
}

TEST_F(HostEnvironment, OnlyTheSameUsersProcessesAreServed) {
  test::FakeModule module;
  const QString path = port::PrivateRuntimePath(u"peer-test.sock"_s);
  // The connecting socket belongs to this process in both cases, so the allowed user is varied
  // instead: the own identifier is served, the next number is not.
  struct Case {
    unsigned allowedUser;
    bool served;
  } cases[] = {{unsigned(::getuid()), true}, {unsigned(::getuid()) + 1, false}};
  for (const Case& c : cases) {
    // Lives for one pass only, so the path is given up before the next server listens on it.
    HostServer server(module, marshald::CallerKey(), c.allowedUser);
    ASSERT_TRUE(server.Listen(path));
    QLocalSocket socket;
    socket.connectToServer(path);
    // Connecting succeeds even for a refused user, since the peer is checked after the connection
    // is made. Refusal therefore shows as a later disconnect, with no connection counted.
    ASSERT_TRUE(socket.waitForConnected(5000));
    if (c.served) {
      EXPECT_TRUE(testing_support::runUntil([&] { return server.ConnectionCount() == 1; }));
      EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
    } else {
      EXPECT_TRUE(testing_support::runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
      EXPECT_EQ(server.ConnectionCount(), 0u);
    }
  }
}

}  // namespace
}  // namespace spanhost
