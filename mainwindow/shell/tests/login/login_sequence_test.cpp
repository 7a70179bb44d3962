// Signing in from the login dialog: input checks, the digest sent, the call's result,
// Kernel's answers and server codes, the automatic and the command-line sign-in.
#include "login/server_refusal.h"
#include "login_fixture.h"

namespace {

using namespace login_test;

// One typed account and password with the expected outcome. Either `prompt` is set and nothing
// reaches the centre, or it is null and `sent` is the account the centre must receive.
struct InputCase {
  const char16_t* account;
  const char16_t* password;
  const char16_t* prompt;  // null: the login is called
  const char16_t* sent;
};

class InputCheckTest : public LoginDialogTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCheckTest, RefusesInPromptLineOrSendsTrimmedLowerCaseAccount) {
  open();
  typeAccount(QString::fromUtf16(GetParam().account));
  typePassword(QString::fromUtf16(GetParam().password));
  clickLogin();
  if (GetParam().prompt) {
    // A refusal happens before the IM centre is called: no login is recorded, the reason stands in
    // the prompt line and the dialog stays in its input state.
    EXPECT_TRUE(centre().logins.empty());
    EXPECT_EQ(prompt(), QString::fromUtf16(GetParam().prompt));
    EXPECT_TRUE(shown(kIdPromptLine));
    EXPECT_FALSE(dialog().IsSigningIn());
    return;
  }
  // An ASSERT, because the next line reads the first login and would run past the end of an empty
  // list.
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].account, QString::fromUtf16(GetParam().sent));
  EXPECT_FALSE(shown(kIdPromptLine));
}

// The account is judged after trimming, so three spaces count as empty. The password limit lies
// between "12345", refused with PswLack, and "123456", which is sent. "  Alice.W  " loses its
// blanks and capitals and is sent as "alice.w".
INSTANTIATE_TEST_SUITE_P(Inputs, InputCheckTest,
                         ::testing::Values(InputCase{u"", u"secret1", u"[UinIsNull]", nullptr},
                                           InputCase{u"   ", u"secret1", u"[UinIsNull]", nullptr},
                                           InputCase{u"bob", u"", u"[PswInvalid]", nullptr},
                                           InputCase{u"bob", u"12345", u"[PswLack]", nullptr},
                                           InputCase{u"bob", u"123456", nullptr, u"bob"},
                                           InputCase{u"  Alice.W  ", u"secret1", nullptr, u"alice.w"}));

// The texts are set to empty strings, which Text() returns as they are, so the prompt line has
// nothing to show. The refusal must come from the input itself: code that took an empty prompt for
// "no error" would send these logins.
TEST_F(LoginDialogTest, RefusesBadInputEvenWhenItsPromptTextIsMissing) {
  for (const char16_t* key : {u"UinIsNull", u"PswInvalid", u"PswLack"})
    m_services->texts[QString::fromUtf16(key)] = QString();
  open();
  for (const auto& [account, password] : {std::pair{u""_s, u""_s}, {u"bob"_s, u""_s}, {u"bob"_s, u"12345"_s}}) {
    typeAccount(account);
    typePassword(password);
    clickLogin();
    EXPECT_TRUE(centre().logins.empty()) << account.toStdString() << '/' << password.toStdString();
    EXPECT_FALSE(dialog().IsSigningIn());
  }
}

// No account is typed, so the box still holds its grey prompt. Taken as real text it would be sent
// as an account name; the expected answer is the same as for an empty box.
TEST_F(LoginDialogTest, ThePromptOfTheEmptyAccountBoxIsNoAccount) {
  m_services->texts[u"Input_Account_Promote"_s] = u"请输入帐号"_s;
  open();
  typePassword(u"secret1"_s);
  clickLogin();
  EXPECT_TRUE(centre().logins.empty());
  EXPECT_EQ(prompt(), u"[UinIsNull]"_s);
}

TEST_F(LoginDialogTest, SendsTheDigestOfTheTypedPasswordAndShowsItIsSigningIn) {
  open();
  typeAccount(u"alice"_s);
  typePassword(u"secret1"_s);
  // The status chosen before the login travels with the call: after this command the centre
  // receives status 2.
  dialog().SendMessage(WM_COMMAND, kCmdBusy, 0);
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].digest, kAliceDigest);
  EXPECT_EQ(centre().logins[0].status, 2);
  EXPECT_EQ(centre().logins[0].subStatus, 0);
  EXPECT_FALSE(centre().logins[0].offline);
  EXPECT_TRUE(dialog().IsSigningIn());
  // The status line receives the account when the login has been called, before Kernel has
  // answered anything.
  EXPECT_EQ(m_services->statusLines, std::vector<QString>{u"alice"_s});
  EXPECT_TRUE(shown(kIdAnimation));
  for (int id : {kIdAccountBox, kIdPasswordBox, kIdLoginButton, kIdRememberPassword, kIdAutoLogin, kIdRegisterLink})
    EXPECT_FALSE(shown(id)) << id;
  // The manager leaves the state after the hand-over; the automatic box stays hidden.
  dialog().SetSigningIn(FALSE);
  EXPECT_FALSE(shown(kIdAnimation));
  EXPECT_TRUE(shown(kIdAccountBox));
  EXPECT_TRUE(shown(kIdRememberPassword));
  EXPECT_FALSE(shown(kIdAutoLogin));
}

// In MFC, Enter reaches OnOK, which by default ends a dialog. Here Enter must start the sign-in
// from either box and leave the window open and the program running.
TEST_F(LoginDialogTest, EnterSignsInAndKeepsTheDialog) {
  open();
  // Shown first, since IsWindowVisible is checked after each Enter and would say nothing about a
  // window that was hidden all along.
  dialog().ShowWindow(SW_SHOW);
  typeAccount(u"alice"_s);
  typePassword(u"secret1"_s);
  QTest::keyClick(passwordBox().GetLineEdit(), Qt::Key_Return);
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].digest, kAliceDigest);
  EXPECT_TRUE(dialog().IsSigningIn());
  EXPECT_TRUE(dialog().IsWindowVisible());
  EXPECT_TRUE(m_services->quits.empty());
  // While it signs in, Enter starts nothing more.
  QTest::keyClick(passwordBox().GetLineEdit(), Qt::Key_Return);
  EXPECT_EQ(centre().logins.size(), 1u);
  // Back at the input state, Enter in the account box signs in as well.
  (void)centre().answerLastLogin(CallbackResult::Cancelled, nullptr);
  // The cancelled answer must have ended the signing-in state, or the next Enter would be ignored
  // like the second one above.
  ASSERT_FALSE(dialog().IsSigningIn());
  // Typed anew because an answer that returns to the input state empties the password box, as
  // CallbackCodeTest checks.
  typePassword(u"secret1"_s);
  QTest::keyClick(accountBox().GetComboBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(centre().logins.size(), 2u);
  EXPECT_TRUE(dialog().IsWindowVisible());
}

// The saved entry carries a digest, status 3 and the remember mark. Clicking without typing must
// send that stored digest as it is, not the digest of whatever text stands in the password box.
TEST_F(LoginDialogTest, RememberedPasswordSendsTheStoredDigestUntilAPasswordIsTyped) {
  accounts().accounts = {{u"alice"_s, kAliceDigest, 3, true, false}};
  m_services->texts[u"MemberPsw"_s] = u"********"_s;
  open();
  EXPECT_EQ(accountBox().GetEditText(), u"alice"_s);
  EXPECT_TRUE(ticked(kIdRememberPassword));
  EXPECT_TRUE(dialog().IsRememberedPasswordInUse());
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].digest, kAliceDigest);
  // The status comes from the saved account, as no status command was sent in this test.
  EXPECT_EQ(centre().logins[0].status, 3);

  // Typing replaces the remembered password: its own digest is sent.
  dialog().SetSigningIn(FALSE);
  // Typing ends the use of the stored digest, so the second login carries the MD5 of "123456",
  // which is kBobDigest, although the account is still alice's.
  typePassword(u"123456"_s);
  EXPECT_FALSE(dialog().IsRememberedPasswordInUse());
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 2u);
  EXPECT_EQ(centre().logins[1].digest, kBobDigest);
}

// An MD5 digest has 16 bytes and "short" has 5. The login is still called, but with an empty
// digest instead of the damaged one.
TEST_F(LoginDialogTest, StoredDigestOfAWrongSizeIsNotHandedToTheCentre) {
  accounts().accounts = {{u"alice"_s, QByteArray("short"), 1, true, false}};
  open();
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_TRUE(centre().logins[0].digest.isEmpty());
}

// What the call itself returns, before any answer from Kernel. `centre` false takes the IM centre
// away, and `answer` then has no effect.
struct CallCase {
  bool centre;
  HRESULT answer;
  const char16_t* notice;  // null: none
  bool signingIn;
};

class CallResultTest : public LoginDialogTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallResultTest, ReportsTheCallsResult) {
  // Covers both uses of the dollar sign in a text: $ACCOUNT$ becomes the account and $$ a single
  // dollar, so the result is "alice runs already ($5)".
  m_services->texts[u"LoginFailed_AlreadyLogin"_s] = u"$ACCOUNT$ runs already ($$5)"_s;
  // Done before open(), so the dialog has no centre at any point. The checks around centre() are
  // needed because it would dereference the null pointer.
  if (!GetParam().centre) m_services->centre.reset();
  open();
  if (GetParam().centre) centre().loginAnswer = GetParam().answer;
  typeAccount(u"alice"_s);
  typePassword(u"secret1"_s);
  clickLogin();
  if (GetParam().notice)
    EXPECT_EQ(m_services->notices, std::vector<QString>{QString::fromUtf16(GetParam().notice)});
  else
    EXPECT_TRUE(m_services->notices.empty());
  // Converted to bool because IsSigningIn returns a Win32 BOOL, where any value other than zero
  // means true.
  EXPECT_EQ(bool(dialog().IsSigningIn()), GetParam().signingIn);
  // The status line is written only when the call was accepted; a refused call leaves it
  // untouched.
  EXPECT_EQ(m_services->statusLines.size(), GetParam().signingIn ? 1u : 0u);
}

// S_FALSE is a success code in COM, so it starts the sign-in just as S_OK does. A running account
// has its own text, while other failures and a missing centre share the general one.
INSTANTIATE_TEST_SUITE_P(Results, CallResultTest,
                         ::testing::Values(CallCase{true, S_OK, nullptr, true}, CallCase{true, S_FALSE, nullptr, true},
                                           CallCase{true, kAccountRunning, u"alice runs already ($5)", false},
                                           CallCase{true, E_FAIL, u"[LoginFailed]", false},
                                           // Without the IM centre nobody would ever answer.
                                           CallCase{false, S_OK, u"[LoginFailed]", false}));

// One sign-in that Kernel then answers.
class AnswerTest : public LoginDialogTest {
 protected:
  void signIn() {
    // The saved account differs from the typed one. After an answer the tests can therefore tell
    // the refilled list, which holds bob, from the edit field, which keeps alice.
    accounts().accounts = {{u"bob"_s, kBobDigest, 1, false, false}};
    open();
    typeAccount(u"alice"_s);
    typePassword(u"secret1"_s);
    clickLogin();
    ASSERT_EQ(centre().logins.size(), 1u);
    // Hidden so that a test can see whether the answer brings the window back; had it stayed
    // visible, the check would pass without any action.
    dialog().ShowWindow(SW_HIDE);
  }
};

// One answer from Kernel. `retCode` decides whether a data object goes with it, `failPrompt` is
// the message inside that object, and `shown` tells whether the hidden window must reappear.
struct AnswerCase {
  LONG code;
  std::optional<DWORD> retCode;
  const char16_t* failPrompt;
  HRESULT result;
  bool shown;
  int progressHidden;
  const char16_t* notice;
};

class CallbackCodeTest : public AnswerTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CallbackCodeTest, FailuresReturnToTheInputStateAndSayWhy) {
  m_services->texts[u"LoginFailed_AlreadyLogin"_s] = u"$ACCOUNT$ elsewhere"_s;
  signIn();
  const AnswerCase& c = GetParam();
  // Stays null for rows without a return code, so those rows also check that an answer without
  // data is handled.
  ComPtr<IBaseData> data;
  if (c.retCode) data = Refusal(*c.retCode, std::nullopt, c.failPrompt ? QString::fromUtf16(c.failPrompt) : QString());
  EXPECT_EQ(centre().answerLastLogin(c.code, data.get()), c.result);
  EXPECT_FALSE(dialog().IsSigningIn());
  EXPECT_EQ(bool(dialog().IsWindowVisible()), c.shown);
  // Counts the calls to hide the progress panel. The rows expect one for a failure, a server error
  // and a time-out, and none for a cancelled sign-in or for the codes -7 and -9.
  EXPECT_EQ(m_services->progressHidden, c.progressHidden);
  if (c.notice)
    EXPECT_EQ(m_services->notices, std::vector<QString>{QString::fromUtf16(c.notice)});
  else
    EXPECT_TRUE(m_services->notices.empty());
  // The account box is filled again with the typed account in it, the password emptied.
  EXPECT_EQ(accountBox().GetCount(), 1);
  EXPECT_EQ(accountBox().GetEditText(), u"alice"_s);
  EXPECT_TRUE(passwordBox().GetWindowText().isEmpty());
  // The saved options are written on success only; none of these failures may change them.
  EXPECT_TRUE(accounts().stored.empty());
}

// The rows differ in more than the text. Return code 6 leaves the window hidden and swallows its
// prompt "upgrade". Code -7 also keeps it hidden but gives the already-signed-in notice with the
// account filled in. Code -9 shows the window with the general notice and is the one row that
// returns E_FAIL.
INSTANTIATE_TEST_SUITE_P(
    Codes, CallbackCodeTest,
    ::testing::Values(AnswerCase{CallbackResult::Failed, {}, nullptr, S_OK, true, 1, nullptr},
                      AnswerCase{CallbackResult::ServerError, 2u, u"no server", S_OK, true, 1, u"no server"},
                      // A refusal without a prompt still says the sign-in failed.
                      AnswerCase{CallbackResult::ServerError, 3u, nullptr, S_OK, true, 1, u"[LoginFailed]"},
                      AnswerCase{CallbackResult::ServerError, {}, nullptr, S_OK, true, 1, u"[LoginFailed]"},
                      // The upgrade quits the program: nothing is shown.
                      AnswerCase{CallbackResult::ServerError, 6u, u"upgrade", S_OK, false, 1, nullptr},
                      AnswerCase{CallbackResult::TimeOut, {}, nullptr, S_OK, true, 1, nullptr},
                      AnswerCase{CallbackResult::Cancelled, {}, nullptr, S_OK, true, 0, nullptr},
                      AnswerCase{-7, {}, nullptr, S_OK, false, 0, u"alice elsewhere"},
                      AnswerCase{-9, {}, nullptr, E_FAIL, true, 0, u"[LoginFailed]"}));

TEST_F(AnswerTest, SuccessStoresTheOptionsOfTheLogin) {
  signIn();
  EXPECT_EQ(centre().answerLastLogin(CallbackResult::Success, nullptr), S_OK);
  // Success does not end the signing-in state; the dialog waits for SetSigningIn(FALSE) from
  // outside.
  EXPECT_TRUE(dialog().IsSigningIn());
  EXPECT_EQ(accounts().stored, (std::vector<FakeAccountMgr::Options>{{false, false}}));
  EXPECT_TRUE(m_services->notices.empty());

  // Ticked boxes at the call are what is stored; a failing store is told.
  check(kIdRememberPassword).SetCheck(BST_CHECKED);
  check(kIdAutoLogin).SetCheck(BST_CHECKED);
  // The first success left the dialog signing in, so that state is ended by hand before the second
  // login.
  dialog().SetSigningIn(FALSE);
  typePassword(u"secret1"_s);
  clickLogin();
  // Set after the login call, so only the storing on success fails. The answer still returns S_OK:
  // the sign-in stands, and the user is told about the options by a notice.
  accounts().setConfigAnswer = E_FAIL;
  EXPECT_EQ(centre().answerLastLogin(CallbackResult::Success, nullptr), S_OK);
  EXPECT_EQ(accounts().stored.back(), (FakeAccountMgr::Options{true, true}));
  EXPECT_EQ(m_services->notices, std::vector<QString>{u"设置失败！"_s});
}

TEST_F(AnswerTest, SuccessWithoutTheAccountServiceFails) {
  signIn();
  // Removed between the login and its answer. The options can then not be stored, and the answer
  // reports E_FAIL although Kernel said success.
  m_services->accounts.reset();
  EXPECT_EQ(centre().answerLastLogin(CallbackResult::Success, nullptr), E_FAIL);
}

TEST_F(AnswerTest, AnswerAfterTheDialogWentReachesNothing) {
  signIn();
  // This reference keeps the sink alive after the dialog is gone, as a centre with a pending login
  // would. The late answer must return S_OK without touching the destroyed dialog.
  ComPtr<ISinkHelper> sink = centre().logins[0].sink;
  m_dialog.reset();
  EXPECT_EQ(sink->OnResult(CallbackResult::Cancelled, nullptr), S_OK);
  EXPECT_TRUE(m_services->notices.empty());
}

// A refusal that carries a server code. The last two members have defaults, so a row without them
// means no message from the server and the fake's bracketed key as the code's text.
struct ServerCase {
  DWORD code;
  const char16_t* prompt;
  HRESULT result;
  const char16_t* serverText = nullptr;  // the server's message
  const char16_t* ownText = nullptr;     // the code's text as shipped, when set
};

class ServerCodeTest : public AnswerTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ServerCodeTest, RefusalIsShownInThePromptLine) {
  const ServerCase& c = GetParam();
  // Set before the dialog exists. An empty string counts as set and stands for a code whose own
  // text is missing.
  if (c.ownText) m_services->texts[QString::fromUtf16(ServerRefusalKey(c.code))] = QString::fromUtf16(c.ownText);
  signIn();
  // All rows use return code 7 and vary the server code. Such refusals go to the prompt line,
  // while the return codes 2 and 3 in CallbackCodeTest are told in a notice.
  const auto refusal = Refusal(7, c.code, c.serverText ? QString::fromUtf16(c.serverText) : QString());
  EXPECT_EQ(centre().answerLastLogin(CallbackResult::ServerError, refusal.get()), GetParam().result);
  EXPECT_EQ(prompt(), QString::fromUtf16(GetParam().prompt));
  EXPECT_TRUE(shown(kIdPromptLine));
  EXPECT_TRUE(dialog().IsWindowVisible());
  EXPECT_TRUE(m_services->notices.empty());
  EXPECT_TRUE(m_services->passwordChanges.empty());
}

// The text is chosen in the order own text, server's message, general failure. For 0x80005 with
// both, the own text wins; with the own text emptied, the server's message shows. The result is
// separate from the text: 0x8000C and 0x12345 return E_FAIL even when a server message is
// displayed.
INSTANTIATE_TEST_SUITE_P(
    Codes, ServerCodeTest,
    ::testing::Values(
        ServerCase{0x80001, u"[Login_AccountNoExist]", S_OK}, ServerCase{0x80002, u"[Login_AccountDisable]", S_OK},
        ServerCase{0x80003, u"[Login_AccountNoTact]", S_OK}, ServerCase{0x80004, u"[Login_AccountFreez]", S_OK},
        ServerCase{0x80005, u"[Login_PswError]", S_OK}, ServerCase{0x80006, u"[Login_TicketInvalid]", S_OK},
        ServerCase{0x80007, u"[Login_TicketExpire]", S_OK}, ServerCase{0x80008, u"[Login_SystemError]", S_OK},
        ServerCase{0x80009, u"[Login_ProtocolError]", S_OK}, ServerCase{0x8000A, u"[Login_TimeOut]", S_OK},
        ServerCase{0x8000B, u"[Login_DPError]", S_OK},
        // A code's own text comes before the server's message.
        ServerCase{0x80005, u"[Login_PswError]", S_OK, u"密码错误"},
        // Without a text of ours the server's message is shown.
        ServerCase{0x80005, u"密码错误", S_OK, u"密码错误", u""}, ServerCase{0x8000C, u"没有权限", E_FAIL, u"没有权限"},
        ServerCase{0x12345, u"帐号不存在", E_FAIL, u"帐号不存在"},
        // Without either, the refusal still shows a failure.
        ServerCase{0x8000C, u"[LoginFailed]", E_FAIL}, ServerCase{0x12345, u"[LoginFailed]", E_FAIL}));

// This code does not use the prompt line. It gives a notice and opens the password change for the
// account that was typed.
TEST_F(AnswerTest, ExpiredPasswordOpensThePasswordChange) {
  signIn();
  const auto refusal = Refusal(7, 0x8000Du);
  EXPECT_EQ(centre().answerLastLogin(CallbackResult::ServerError, refusal.get()), S_OK);
  EXPECT_TRUE(prompt().isEmpty());
  EXPECT_EQ(m_services->notices, std::vector<QString>{u"[Login_PwdExpire]"_s});
  EXPECT_EQ(m_services->passwordChanges, std::vector<QString>{u"alice"_s});
}

TEST_F(LoginDialogTest, WrongPasswordWithAutomaticSignInDropsBothSavedOptions) {
  // The account is marked for remembering and for automatic sign-in, which ticks both boxes. The
  // manager's optionSave and optionAuto are not set as they are in StartTest, and the login is
  // started by the click.
  accounts().accounts = {{u"alice"_s, kAliceDigest, 1, true, true}};
  open();
  ASSERT_TRUE(ticked(kIdAutoLogin));
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  const auto refusal = Refusal(7, 0x80005u);
  ASSERT_EQ(centre().answerLastLogin(CallbackResult::ServerError, refusal.get()), S_OK);
  // A wrong password must not be tried again at the next start, so one store clears both options,
  // and the boxes follow.
  EXPECT_EQ(accounts().stored, (std::vector<FakeAccountMgr::Options>{{false, false}}));
  EXPECT_FALSE(ticked(kIdAutoLogin));
  EXPECT_FALSE(ticked(kIdRememberPassword));
  EXPECT_EQ(prompt(), u"[Login_PswError]"_s);

  // Without the login-account service the handling fails.
  m_services->accounts.reset();
  // The same login is answered a second time, now without the service that would have to store the
  // cleared options.
  EXPECT_EQ(centre().answerLastLogin(CallbackResult::ServerError, refusal.get()), E_FAIL);
}

// Saved automatic sign-in and the command-line sign-in.
class StartTest : public LoginDialogTest {};

TEST_F(StartTest, AutomaticSignInUsesTheNewestAccountMarkedForIt) {
  accounts().optionSave = accounts().optionAuto = true;
  // The list runs from oldest to newest. The last entry is newer but not marked for automatic
  // sign-in, so carol is chosen: the latest among the marked ones, not simply the latest.
  accounts().accounts = {{u"old"_s, kBobDigest, 1, true, true},
                         {u"carol"_s, kAliceDigest, 3, true, true},
                         {u"newest"_s, kBobDigest, 1, true, false}};
  open();
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].account, u"carol"_s);
  EXPECT_EQ(centre().logins[0].digest, kAliceDigest);
  EXPECT_EQ(centre().logins[0].status, 3);
  EXPECT_TRUE(dialog().StartedAutomatically());
  // An automatic start is reported by StartedAutomatically alone; the dialog does not enter its
  // own signing-in state and shows no animation.
  EXPECT_FALSE(dialog().IsSigningIn());
  EXPECT_FALSE(shown(kIdAnimation));
  EXPECT_TRUE(ticked(kIdRememberPassword));
  EXPECT_TRUE(ticked(kIdAutoLogin));
  EXPECT_EQ(m_services->statusLines, std::vector<QString>{u"carol"_s});
}

// The options are on but no account is marked, so nothing is sent and the box is filled with bob
// as in a normal start.
TEST_F(StartTest, AutomaticSignInWithoutAMarkedAccountLetsTheUserChoose) {
  accounts().optionSave = accounts().optionAuto = true;
  accounts().accounts = {{u"bob"_s, kBobDigest, 1, true, false}};
  open();
  EXPECT_TRUE(centre().logins.empty());
  EXPECT_FALSE(dialog().StartedAutomatically());
  EXPECT_EQ(accountBox().GetEditText(), u"bob"_s);
}

TEST_F(StartTest, AutomaticSignInThatCannotStartShowsTheFilledDialog) {
  accounts().optionSave = accounts().optionAuto = true;
  accounts().accounts = {{u"carol"_s, kAliceDigest, 1, true, true}};
  m_services->texts[u"LoginFailed_AlreadyLogin"_s] = u"$ACCOUNT$ runs"_s;
  centre().loginAnswer = kAccountRunning;
  open();
  EXPECT_FALSE(dialog().StartedAutomatically());
  // The test does not show the window itself: the dialog must do so when its automatic start is
  // refused, or the user would have nothing to sign in with.
  EXPECT_TRUE(dialog().IsWindowVisible());
  EXPECT_EQ(accountBox().GetCount(), 1);
  EXPECT_EQ(m_services->notices, std::vector<QString>{u"carol runs"_s});
  EXPECT_TRUE(m_services->statusLines.empty());
}

struct SignatureCase {
  const char* line;
  QByteArray digest;  // empty: none sent
};

class CommandLineTest : public LoginDialogTest, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(CommandLineTest, SignsInWithTheDigestReadFromStandardInput) {
  accounts().optionSave = accounts().optionAuto = true;  // the command line comes first
  // A marked account with another digest, so that a wrong order of preference would show up as
  // carol in the login below.
  accounts().accounts = {{u"carol"_s, kBobDigest, 1, true, true}};
  // The names are written in mixed case because they are matched without regard to it.
  m_services->args = {u"zv"_s, u"/Account"_s, u"alice"_s, u"/SIG"_s};
  m_services->signatureLine = GetParam().line;
  open();
  EXPECT_EQ(m_services->signatureReads, 1);
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].account, u"alice"_s);
  EXPECT_EQ(centre().logins[0].digest, GetParam().digest);
  EXPECT_TRUE(dialog().StartedAutomatically());
  EXPECT_FALSE(dialog().IsSigningIn());
  EXPECT_FALSE(shown(kIdAnimation));
  EXPECT_EQ(m_services->statusLines, std::vector<QString>{u"alice"_s});
}

// Upper and lower case digits decode to the same digest. A line of 31 digits or an empty one does
// not stop the sign-in: the login is still called for alice, with an empty digest.
INSTANTIATE_TEST_SUITE_P(Signatures, CommandLineTest,
                         ::testing::Values(SignatureCase{"E52D98C459819A11775936D8DFBB7929", kAliceDigest},
                                           SignatureCase{"e52d98c459819a11775936d8dfbb7929", kAliceDigest},
                                           SignatureCase{"e52d98c459819a11775936d8dfbb792", {}},
                                           SignatureCase{"", {}}));

// With either argument missing there is no command-line sign-in, and standard input must not be
// read at all, since a read could wait for a line that does not come.
TEST_F(StartTest, CommandLineNeedsBothArguments) {
  m_services->args = {u"zv"_s, u"/account"_s, u"alice"_s};
  open();
  EXPECT_EQ(m_services->signatureReads, 0);
  EXPECT_TRUE(centre().logins.empty());
  m_dialog.reset();
  m_services->args = {u"zv"_s, u"/sig"_s};
  open();
  EXPECT_EQ(m_services->signatureReads, 0);
  EXPECT_TRUE(centre().logins.empty());
}

// The refused start falls back to the filled dialog. The list holds only the saved bob; the
// account from the command line is not added to it.
TEST_F(StartTest, CommandLineAccountRunningElsewhereFillsTheAccountBox) {
  accounts().accounts = {{u"bob"_s, kBobDigest, 1, false, false}};
  m_services->args = {u"zv"_s, u"/account"_s, u"alice"_s, u"/sig"_s};
  m_services->signatureLine = "e52d98c459819a11775936d8dfbb7929";
  centre().loginAnswer = kAccountRunning;
  open();
  EXPECT_EQ(accountBox().GetCount(), 1);
  EXPECT_EQ(accountBox().GetLBText(0), u"bob"_s);
  EXPECT_TRUE(m_services->statusLines.empty());
  EXPECT_FALSE(dialog().StartedAutomatically());
}

}  // namespace
