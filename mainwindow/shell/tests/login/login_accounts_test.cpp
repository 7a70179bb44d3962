// The login dialog's account box: filling, choosing, completing typed text, deleting an
// account, and the remembered password.
#include <QTimer>

#include "login/delete_account_dlg.h"
#include "login_fixture.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

namespace {

using namespace login_test;

// A dialog whose mouse cursor the test places.
class PointedLoginDlg : public CLoginDlg {
 public:
  using CLoginDlg::CLoginDlg;
  // Starts far off the screen area of the box, so a choice counts as an ordinary one until a test
  // moves the cursor.
  CPoint cursor{-1000, -1000};

 protected:
  CPoint CursorPosition() const override { return cursor; }
};

// Three saved accounts with different mixes of the remembered and automatic flags. SetUp only
// fills the fake service, so a test can still change the accounts before it opens the dialog.
class AccountBoxTest : public LoginDialogTest {
 protected:
  void SetUp() override {
    m_services->texts[u"MemberPsw"_s] = u"********"_s;
    // Oldest first: ann (nothing remembered), bob (password), carol (password, automatic).
    accounts().accounts = {{u"ann"_s, {}, 2, false, false},
                           {u"bob"_s, kBobDigest, 3, true, false},
                           {u"carol"_s, kAliceDigest, 5, true, true}};
  }
  // Opens the dialog with the movable cursor. The raw pointer is taken before the move, because
  // the local unique_ptr is empty afterwards.
  void openPointed() {
    auto dialog = std::make_unique<PointedLoginDlg>(m_services);
    m_pointed = dialog.get();
    m_dialog = std::move(dialog);
    ASSERT_TRUE(m_dialog->Create(nullptr));
  }
  // Runs dialogs modally and clicks OK, then Cancel when OK is expected to leave it open.
  void answerModalWithOk(bool okEnds) {
    // Stands in for the modal run of every dialog the login dialog asks to show. The clicks are
    // queued before DoModal and fire inside its loop in that order, so Cancel reaches a question
    // that OK did not end. Without it such a dialog would keep the test waiting.
    m_services->modal = [this, okEnds](CDialog& question) {
      ++m_questions;
      QTimer::singleShot(0, [&question] { question.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
      if (!okEnds)
        QTimer::singleShot(0, [&question] { question.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
      return *question.DoModal();
    };
  }

  // Does not own the dialog; it is valid only while m_dialog holds it.
  PointedLoginDlg* m_pointed = nullptr;
  int m_questions = 0;
};

TEST_F(AccountBoxTest, ListsTheNewestFirstAndTakesItsRecord) {
  open();
  ASSERT_EQ(accountBox().GetCount(), 3);
  EXPECT_EQ(accountBox().GetLBText(0), u"carol"_s);
  EXPECT_EQ(accountBox().GetLBText(1), u"bob"_s);
  EXPECT_EQ(accountBox().GetLBText(2), u"ann"_s);
  // The service stores the oldest first and the box shows the reverse, so with three accounts
  // entry 0 is record 2, carol.
  EXPECT_EQ(dialog().AccountList(), (std::vector<QString>{u"carol"_s, u"bob"_s, u"ann"_s}));
  EXPECT_EQ(accountBox().GetEditText(), u"carol"_s);
  EXPECT_EQ(dialog().Status(), 5);
  EXPECT_TRUE(ticked(kIdRememberPassword));
  EXPECT_TRUE(ticked(kIdAutoLogin));
  EXPECT_EQ(passwordBox().GetWindowText(), u"********"_s);
  EXPECT_TRUE(dialog().IsRememberedPasswordInUse());
}

// One box entry and what choosing it must bring: the saved status, the two ticks and the digest of
// the sign-in.
struct ChoiceCase {
  int index;
  const char16_t* account;
  BYTE status;
  bool remembered;
  bool automatic;
  QByteArray digest;  // sent by the login button
};

class AccountChoiceTest : public AccountBoxTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(AccountChoiceTest, ChoosingAnEntryTakesTheRecordCountedFromTheNewest) {
  open();
  chooseEntry(2);  // start from another entry than the one under test
  // The entry counts back from the end of the saved list: entry 0 takes record 2 (carol), entry 1
  // record 1 (bob) and entry 2 record 0 (ann).
  chooseEntry(GetParam().index);
  EXPECT_EQ(dialog().Status(), GetParam().status);
  EXPECT_EQ(ticked(kIdRememberPassword), GetParam().remembered);
  EXPECT_EQ(ticked(kIdAutoLogin), GetParam().automatic);
  EXPECT_EQ(bool(dialog().IsRememberedPasswordInUse()), GetParam().remembered);
  // Without a remembered password the box must be empty, so one is typed. The digest of "123456"
  // is kBobDigest, which is why ann's row expects it.
  if (!GetParam().remembered) {
    EXPECT_TRUE(passwordBox().GetWindowText().isEmpty());
    typePassword(u"123456"_s);
  }
  clickLogin();
  ASSERT_FALSE(centre().logins.empty());
  EXPECT_EQ(centre().logins.back().account, QString::fromUtf16(GetParam().account));
  EXPECT_EQ(centre().logins.back().digest, GetParam().digest);
  EXPECT_TRUE(m_services->notices.empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, AccountChoiceTest,
                         ::testing::Values(ChoiceCase{0, u"carol", 5, true, true, kAliceDigest},
                                           ChoiceCase{1, u"bob", 3, true, false, kBobDigest},
                                           ChoiceCase{2, u"ann", 2, false, false, kBobDigest}));

TEST_F(AccountBoxTest, ChoosingAnAccountRememberedWithoutADigestSignsInWithTheTypedPassword) {
  // Put in front as the oldest of four accounts, dave becomes the last entry, number 3. His record
  // says remembered but holds no digest.
  accounts().accounts.insert(accounts().accounts.begin(), {u"dave"_s, {}, 1, true, false});
  open();
  // Choosing carol first means that a digest left over from her would show up in dave's sign-in.
  chooseEntry(0);  // carol's digest is in use
  chooseEntry(3);
  EXPECT_TRUE(passwordBox().GetWindowText().isEmpty());
  EXPECT_FALSE(dialog().IsRememberedPasswordInUse());
  EXPECT_TRUE(ticked(kIdRememberPassword));
  // There is neither a remembered digest nor typed text yet, so this click must send nothing. The
  // later check for exactly one login counts only the second click.
  clickLogin();
  EXPECT_TRUE(centre().logins.empty());
  typePassword(u"123456"_s);
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].account, u"dave"_s);
  EXPECT_EQ(centre().logins[0].digest, kBobDigest);
}

TEST_F(AccountBoxTest, TypedTextIsCompletedFromTheNewestMatchingAccount) {
  // Added at the end, bobby is the newest account and is found before bob, although "bo" begins
  // both names.
  accounts().accounts.push_back({u"bobby"_s, {}, 1, false, false});
  open();
  typeAccount(u"bo"_s);
  // "bobby" is newer than "bob" and has no remembered password.
  EXPECT_EQ(accountBox().GetEditText(), u"bobby"_s);
  // Only the completed part is selected, so the next typed key replaces it and the typed "bo"
  // stays.
  EXPECT_EQ(accountBox().GetComboBox()->lineEdit()->selectedText(), u"bby"_s);
  EXPECT_EQ(dialog().Status(), 1);
  EXPECT_FALSE(dialog().IsRememberedPasswordInUse());

  // Completing to carol must bring back everything of her record, after bobby's left no password
  // in use.
  typeAccount(u"c"_s);
  EXPECT_EQ(accountBox().GetEditText(), u"carol"_s);
  EXPECT_EQ(dialog().Status(), 5);
  EXPECT_TRUE(ticked(kIdRememberPassword));
  EXPECT_EQ(passwordBox().GetWindowText(), u"********"_s);
  EXPECT_TRUE(dialog().IsRememberedPasswordInUse());
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  EXPECT_EQ(centre().logins[0].digest, kAliceDigest);
}

TEST_F(AccountBoxTest, TypedTextWithoutAMatchOrWhileErasingDropsThePassword) {
  open();
  // Case counts: "Carol" matches nothing.
  typeAccount(u"Carol"_s);
  EXPECT_EQ(accountBox().GetEditText(), u"Carol"_s);
  EXPECT_TRUE(passwordBox().GetWindowText().isEmpty());
  EXPECT_FALSE(ticked(kIdRememberPassword));
  EXPECT_FALSE(ticked(kIdAutoLogin));

  typeAccount(u"carol"_s);
  ASSERT_EQ(passwordBox().GetWindowText(), u"********"_s);
  // Completion would turn "caro" straight back into "carol", so it must not run while text is
  // being erased. The password goes, since the text no longer names the account.
  QTest::keyClick(accountBox().GetComboBox()->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(accountBox().GetEditText(), u"caro"_s);
  EXPECT_TRUE(passwordBox().GetWindowText().isEmpty());
  EXPECT_FALSE(ticked(kIdRememberPassword));
}

TEST_F(AccountBoxTest, WithoutSavedAccountsTheBoxPromptsUntilClicked) {
  accounts().accounts.clear();
  open();
  dialog().ShowWindow(SW_SHOW);
  EXPECT_EQ(accountBox().GetEditText(), u"[Input_Account_Promote]"_s);
  // The click empties the box, so that the prompt does not mix with the account the user types.
  QTest::mouseClick(accountBox().GetComboBox()->lineEdit(), Qt::LeftButton);
  EXPECT_TRUE(accountBox().GetEditText().isEmpty());
}

TEST_F(AccountBoxTest, MissingAccountServiceShowsNoAccounts) {
  m_services->accounts.reset();
  open();
  EXPECT_EQ(accountBox().GetCount(), 0);
  EXPECT_TRUE(dialog().AccountList().empty());
}

// The place of the cursor at the moment of choice decides between choosing and deleting. The test
// tries both sides of the zone's edge: 20 from the right side of the box chooses, 5 deletes.
TEST_F(AccountBoxTest, ChoiceOverTheDeletePictureDeletesAfterTheQuestion) {
  answerModalWithOk(true);
  openPointed();
  CRect box;
  accountBox().GetWindowRect(&box);
  // Just left of the delete zone: an ordinary choice.
  m_pointed->cursor = {box.right - 20, box.top + 5};
  chooseEntry(0);
  // Lets pending events run, so that a question raised late would be counted before the check.
  testing_support::runFor(0);
  EXPECT_EQ(m_questions, 0);

  m_pointed->cursor = {box.right - 5, box.top + 5};
  chooseEntry(0);
  // The question is not answered within the choice itself, so the test runs events until the entry
  // is gone.
  ASSERT_TRUE(testing_support::runUntil([&] { return accountBox().GetCount() == 2; }));
  EXPECT_EQ(m_questions, 1);
  EXPECT_EQ(accounts().removals, std::vector<QString>{u"carol"_s});
  // The next newest account is the box's text now.
  EXPECT_EQ(accountBox().GetCount(), 2);
  EXPECT_EQ(accountBox().GetEditText(), u"bob"_s);
  EXPECT_TRUE(dialog().IsRememberedPasswordInUse());
  // Typing a password after the deletion still replaces the remembered one.
  typePassword(u"secret1"_s);
  EXPECT_FALSE(dialog().IsRememberedPasswordInUse());
  clickLogin();
  ASSERT_EQ(centre().logins.size(), 1u);
  // Bob's remembered digest is kBobDigest, so kAliceDigest here shows that the typed "secret1" was
  // sent in its place.
  EXPECT_EQ(centre().logins[0].digest, kAliceDigest);
}

TEST_F(AccountBoxTest, RefusedDeletionKeepsTheAccounts) {
  // The refused removal leaves the question open after OK, so the queued Cancel has to close it.
  answerModalWithOk(false);
  accounts().removeAnswer = E_FAIL;
  openPointed();
  CRect box;
  accountBox().GetWindowRect(&box);
  m_pointed->cursor = {box.right - 5, box.top + 5};
  chooseEntry(1);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_questions == 1; }));
  // The service was asked once for bob and answered E_FAIL, so the box must still list all three.
  EXPECT_EQ(accounts().removals, std::vector<QString>{u"bob"_s});
  EXPECT_EQ(accountBox().GetCount(), 3);
}

TEST_F(AccountBoxTest, ChangingThePasswordEndsTheAutomaticMode) {
  accounts().optionSave = accounts().optionAuto = true;
  // The last record is carol, the one the dialog takes on opening. With her flag off, the
  // automatic option alone must not sign in.
  accounts().accounts.back().autoLogin = false;  // nothing to sign in automatically
  open();
  EXPECT_TRUE(centre().logins.empty());
  // Filling the box set the remembered password's text, which already ended the mode.
  EXPECT_FALSE(dialog().IsAutomaticMode());
}

TEST_F(AccountBoxTest, SelectLoginAccountChoosesOrFillsInAndFocusesTheBoxLater) {
  // Installed before the dialog opens, so that the focus timer runs on this clock and moves only
  // when the test says so.
  testing_support::ScopedManualClock clock;
  open();
  // A hidden dialog ignores it.
  dialog().SelectLoginAccount(u"bob");
  EXPECT_EQ(accountBox().GetEditText(), u"carol"_s);

  dialog().ShowWindow(SW_SHOW);
  // Case does not count here, unlike in typed text: "BOB" finds bob at entry 1 and takes his
  // status.
  dialog().SelectLoginAccount(u"BOB");
  EXPECT_EQ(accountBox().GetCurSel(), 1);
  EXPECT_EQ(dialog().Status(), 3);
  EXPECT_TRUE(clock->IsRunning(&dialog(), kFocusTimer));
  // An account that is not in the list is not refused but placed in the box as text.
  dialog().SelectLoginAccount(u"newcomer");
  EXPECT_EQ(accountBox().GetEditText(), u"newcomer"_s);
  // Advances the clock by 4200 in all, by which time the focus timer must have stopped by itself.
  clock->advance(700 * 6);
  EXPECT_FALSE(clock->IsRunning(&dialog(), kFocusTimer));
}

}  // namespace
