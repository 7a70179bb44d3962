// A sign-in ends exactly once, whatever ends it (its outcome, a cancel, a lost connection, a
// second sign-in asked for meanwhile), and the next sign-in starts clean.
#include <functional>
#include <optional>

#include "session_fixture.h"
#include "testing/net/fake_cs_server.h"

namespace {

using namespace session_test;

// Counts the login events the centre tells.
class LoginEvents final : public ComObject<LoginEvents, SingleThreadCount, IIMLoginEventSink> {
 public:
  HRESULT OnLoginStart() override {
    ++starts;
    if (onStart) onStart();
    return S_OK;
  }
  HRESULT OnLoginEnd() override {
    ++ends;
    return S_OK;
  }
  HRESULT OnLoginSucc(LONG, LONG) override {
    ++successes;
    return S_OK;
  }
  int starts = 0;
  int ends = 0;
  int successes = 0;
  std::function<void()> onStart;

 private:
  ~LoginEvents() = default;
};

class SignInEndTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    m_events = LoginEvents::Make();
    m_core->registerSink(uuidof<IIMLoginEventSink>(), static_cast<IIMLoginEventSink*>(m_events.get()));
    // The first request of the held command waits until the test answers it.
    m_service.server().setHandler([this](const testing_net::CsRequest& request) {
      if (request.header.cmd == m_holdCommand && request.header.subCmd == 0 && !m_held) {
        m_held = request;
        return;
      }
      m_service.handle(request);
    });
  }

  // Starts a sign-in as alice without waiting for its outcome.
  ComPtr<ResultSink> startLogin(HRESULT expected = S_OK) {
    auto sink = ResultSink::Make();
    BStr account(u"alice"_s);
    EXPECT_EQ(
        m_center->Login(account.get(), reinterpret_cast<const BYTE*>(kDigest.constData()), 1, 0, FALSE, sink.get()),
        expected);
    return sink;
  }

  // Signs in while command `command` is held; returns once the service holds it.
  ComPtr<ResultSink> loginUntilHeld(WORD command) {
    m_holdCommand = command;
    auto sink = startLogin();
    EXPECT_TRUE(testing_support::runUntil([&] { return m_held.has_value(); }));
    return sink;
  }

  bool logining() {
    BOOL running = 1;
    (void)m_center->IsLogining(&running);
    return running != 0;
  }

  // The next sign-in runs through to one success, and every sign-in so far told its end once.
  void expectCleanNextSignIn() {
    m_holdCommand = 0;
    const auto sink = login(u"alice"_s, kDigest);
    EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
    EXPECT_FALSE(logining());
    EXPECT_EQ(m_events->ends, m_events->starts);
  }

  ComPtr<LoginEvents> m_events;
  WORD m_holdCommand = 0;
  std::optional<testing_net::CsRequest> m_held;
};

class CancelTest : public SignInEndTest, public ::testing::WithParamInterface<WORD> {};

// Cancelled while a command waits for its answer: the answer that still comes is ignored.
TEST_P(CancelTest, CancelEndsOnceAndTheLateAnswerIsIgnored) {
  const auto sink = loginUntilHeld(GetParam());
  ASSERT_EQ(m_center->CancelLogin(), S_OK);
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_EQ(m_events->ends, 1);
  EXPECT_FALSE(logining());
  EXPECT_EQ(m_center->CancelLogin(), E_FAIL);
  m_service.handle(*m_held);

  expectCleanNextSignIn();
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_EQ(m_events->successes, 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, CancelTest, ::testing::Values(WORD(1), WORD(2), WORD(3)));

// Cancelled by a login-event sink as the sign-in starts, inside the Login or Relogin call:
// the caller's sink hears the cancel, nothing of the cancelled sign-in goes on and the next
// sign-in runs.
class CancelAtStartTest : public SignInEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelAtStartTest, CancelFromTheStartEventEndsOnceAndSendsNothing) {
  const bool relogin = GetParam();
  if (relogin) {
    ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
    (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  }
  const int commandsBefore = m_service.count(1);
  m_events->onStart = [this] { EXPECT_EQ(m_center->CancelLogin(), S_OK); };
  auto sink = ResultSink::Make();
  if (relogin)
    EXPECT_EQ(m_center->Relogin(sink.get()), S_OK);
  else
    sink = startLogin();
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_FALSE(logining());
  m_events->onStart = nullptr;

  expectCleanNextSignIn();
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_EQ(m_service.count(1), commandsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, CancelAtStartTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Relogin" : "Login"; });

class LostConnectionTest : public SignInEndTest, public ::testing::WithParamInterface<UnansweredCommand> {};

// The server drops the connection while a command waits: the sign-in goes on as after that
// command's time-out and ends with one failure.
TEST_P(LostConnectionTest, LostConnectionEndsOnceWithTheCommandsFailure) {
  const auto sink = loginUntilHeld(GetParam().command);
  m_service.server().dropConnections();
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_EQ(sink->failure, GetParam().failure);
  EXPECT_FALSE(logining());

  expectCleanNextSignIn();
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
}

INSTANTIATE_TEST_SUITE_P(Commands, LostConnectionTest, kUnansweredCommands);

// A second Login while one runs is refused and its sink never hears; a Relogin joins the
// running sign-in and hears its one end.
TEST_F(SignInEndTest, SecondSignInWhileOneRunsIsRefusedAndReloginJoins) {
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);

  const auto first = loginUntilHeld(3);
  const auto second = startLogin(E_FAIL);
  auto joined = ResultSink::Make();
  ASSERT_EQ(m_center->Relogin(joined.get()), S_OK);
  EXPECT_TRUE(logining());
  m_service.handle(*m_held);
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->codes.empty(); }));
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(joined->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_TRUE(second->codes.empty());
  EXPECT_EQ(m_events->starts, 2);
  EXPECT_EQ(m_events->successes, 2);

  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  expectCleanNextSignIn();
  EXPECT_EQ(first->codes.size(), 1u);
  EXPECT_EQ(joined->codes.size(), 1u);
}

// The upgrade prompt runs its own loop; a cancel there and a new sign-in started meanwhile:
// the cancelled sign-in ends once, as cancelled, and its quit order does not end the new one.
TEST_F(SignInEndTest, SignInCancelledDuringTheUpgradePromptEndsOnce) {
  m_service.setUpgrade(2, 1, u"http://127.0.0.1/patch/zv-3.2.exe"_s);
  ComPtr<ResultSink> next;
  testing_login::UpgradeState().whilePrompting = [&] {
    testing_login::UpgradeState().whilePrompting = nullptr;
    EXPECT_EQ(m_center->CancelLogin(), S_OK);
    m_service.setUpgrade(2, 0, QString());
    next = startLogin();
  };
  const auto sink = startLogin();
  ASSERT_TRUE(testing_support::runUntil([&] { return next && !next->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  EXPECT_EQ(next->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(m_events->starts, 2);
  EXPECT_EQ(m_events->ends, 2);
  EXPECT_EQ(m_service.count(3), 1);
}

}  // namespace
