// The small windows around the login dialog: the account box's entries, the delete-account
// question and the registration page.
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "login/account_combo.h"
#include "login/delete_account_dlg.h"
#include "login/register_dlg.h"
#include "login_fakes.h"
#include "port/ui/gdi.h"
#include "testing/event_loop.h"
#include "testing/ui/fake_web_page.h"

namespace {

using namespace login_test;

// The two formats store the channels in opposite order: COLORREF keeps red in its lowest byte,
// QRgb blue. Pure red is 0x000000FF in the first and 0xFFFF0000 in the second, so comparing them
// directly would fail.
QRgb rgbOf(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

class AccountComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_parent.Create(u"Static"_s, QString(), WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0);
    ASSERT_TRUE(m_box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 230, 30), &m_parent, 6001));
  }
  // Entry `index` drawn into a 220 × 20 image.
  QImage draw(int index, UINT state) {
    QImage image(220, 20, QImage::Format_ARGB32_Premultiplied);
    // Black beforehand, so a pixel that the entry does not paint differs from the expected fill.
    image.fill(Qt::black);
    CDC dc(&image);
    DRAWITEMSTRUCT item;
    item.itemID = UINT(index);
    item.itemState = state;
    item.hDC = &dc;
    item.rcItem = {0, 0, 220, 20};
    // Called directly with a hand-made item, so no drop-down list has to be open for the drawing.
    m_box.DrawItem(&item);
    return image;
  }

  // Declared before the box, so the child is destroyed before its parent.
  CWnd m_parent;
  CXComboBox m_box;
};

TEST_F(AccountComboTest, EntriesAreTwentyPixelsHighAndFilledByState) {
  MEASUREITEMSTRUCT measure;
  m_box.MeasureItem(&measure);
  EXPECT_EQ(measure.itemHeight, 20u);
  m_box.AddString(u"alice"_s);
  // The probe at x 150 lies to the right of the short text, so it sees the fill and no letter.
  EXPECT_EQ(draw(0, 0).pixel(150, 1), rgbOf(CXComboBox::kFill));
  EXPECT_EQ(draw(0, ODS_SELECTED).pixel(150, 1), rgbOf(CXComboBox::kSelectedFill));
}

TEST_F(AccountComboTest, LongTextStopsTenPixelsBeforeTheRightEdge) {
  // 200 wide letters are far longer than the entry, so the text must be cut. The entry is 220
  // pixels wide, which puts the limit at column 210.
  m_box.AddString(QString(200, u'W'));
  const QImage image = draw(0, 0);
  bool inked = false;
  for (int y = 0; y < 20; ++y) {
    // The column just right of the text's rectangle, left of the delete picture, stays clear.
    EXPECT_EQ(image.pixel(210, y), rgbOf(CXComboBox::kFill)) << y;
    // Looks for ink left of the limit; without this, an entry that drew no text would pass the
    // check of the clear column.
    for (int x = 150; x < 200; ++x) inked |= image.pixel(x, y) != rgbOf(CXComboBox::kFill);
  }
  EXPECT_TRUE(inked) << "the text reaches the right part of the entry";
}

// `removal` is the service's answer to the deletion, and `ending` is what the modal loop must
// return.
struct DeleteCase {
  bool service;
  HRESULT removal;
  INT_PTR ending;
  bool removed;
};

class DeleteAccountTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteAccountTest, OkDeletesAndEndsOnlyWhenTheServiceDid) {
  auto services = std::make_shared<FakeServices>();
  services->accounts->accounts = {{u"alice"_s}, {u"bob"_s}};
  services->accounts->removeAnswer = GetParam().removal;
  // Keeps the account list reachable for the last check, even when the services lose their own
  // pointer on the next line.
  ComPtr<FakeAccountMgr> accounts = services->accounts;
  if (!GetParam().service) services->accounts.reset();
  CDleAccountDlg question(services);
  question.SetAccount(u"alice"_s);
  bool stayedOpen = false;
  // DoModal blocks, so the clicks are queued beforehand and run inside its loop.
  QTimer::singleShot(0, [&] {
    question.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    stayedOpen = question.Widget() && question.Widget()->isVisible();
    // When OK did not end the question, this cancel does; otherwise DoModal would not return and
    // the test would hang.
    if (stayedOpen) question.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(*question.DoModal(), GetParam().ending);
  EXPECT_EQ(stayedOpen, GetParam().ending == IDCANCEL);
  EXPECT_EQ(accounts->accounts.size(), GetParam().removed ? 1u : 2u);
}

// OK closes the question only when the service removed the account. A failed removal or a missing
// service leaves it open with both accounts in place, and the ending is then the test's own
// cancel.
INSTANTIATE_TEST_SUITE_P(Services, DeleteAccountTest,
                         ::testing::Values(DeleteCase{true, S_OK, IDOK, true},
                                           DeleteCase{true, E_FAIL, IDCANCEL, false},
                                           DeleteCase{false, S_OK, IDCANCEL, false}));

// A registration dialog that tells when it deleted itself.
class WatchedRegisterDlg : public CRegisterDlg {
 public:
  WatchedRegisterDlg(std::shared_ptr<FakeServices> services, bool* deleted)
      : CRegisterDlg(std::move(services)), m_deleted(deleted) {}
  // Writes through a pointer to the fixture's flag, since the object itself cannot be asked after
  // its deletion.
  ~WatchedRegisterDlg() override { *m_deleted = true; }

 private:
  bool* m_deleted;
};

class RegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Create, because the dialog opens this address while it is being created or shown.
    m_services->texts[u"WebRegister"_s] = u"https://reg.zorvik.test/signup"_s;
    // A plain pointer: the dialog deletes itself when it ends, so a smart pointer would delete it
    // twice.
    m_dialog = new WatchedRegisterDlg(m_services, &m_deleted);
    ASSERT_TRUE(m_dialog->Create(nullptr));
    m_window = m_dialog->Widget();
    m_dialog->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_pages.lastPage());
  }
  void TearDown() override {
    // Only a dialog that did not end during the test is still the fixture's to delete.
    if (!m_deleted) delete m_dialog;
  }
  // The page's own navigation; true when it was let through.
  bool follow(const QString& address) {
    // The fake page records a navigation only if the dialog allowed it, so a count that does not
    // grow means the address was intercepted.
    const std::size_t before = m_pages.lastPage()->navigations.size();
    m_pages.lastPage()->follow(QUrl(address));
    return m_pages.lastPage()->navigations.size() > before;
  }

  std::shared_ptr<FakeServices> m_services = std::make_shared<FakeServices>();
  testing_ui::FakeWebPages m_pages;
  CRegisterDlg* m_dialog = nullptr;
  bool m_deleted = false;
  QPointer<QWidget> m_window;
};

TEST_F(RegisterTest, OpensTheSignUpPage) {
  ASSERT_EQ(m_pages.lastPage()->navigations.size(), 1u);
  EXPECT_EQ(m_pages.lastPage()->navigations[0], QUrl(u"https://reg.zorvik.test/signup"_s));
  EXPECT_TRUE(m_dialog->Widget()->isVisible());
}

TEST_F(RegisterTest, JumpOfTypeThreeHandsTheAccountOverAndEndsTheDialog) {
  EXPECT_FALSE(follow(u"https://reg.zorvik.test/jump.php?jtype=3&promptlogin=1&account=newbie"_s));
  EXPECT_EQ(m_services->selected, std::vector<QString>{u"newbie"_s});
  // The window is hidden at once, while the deletion follows later from the event loop; hence the
  // wait below.
  EXPECT_FALSE(m_window->isVisible());
  // The dialog destroys its window and then deletes itself.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_deleted; }));
  EXPECT_TRUE(m_window.isNull());
}

// The promptlogin value decides only about the hand-over. With 0 the dialog still ends, but the
// account in the address is not selected.
TEST_F(RegisterTest, JumpWithoutPromptEndsTheDialogWithoutTouchingTheLogin) {
  EXPECT_FALSE(follow(u"https://reg.zorvik.test/jump.php?jtype=3&promptlogin=0&account=newbie"_s));
  EXPECT_TRUE(m_services->selected.empty());
  ASSERT_TRUE(testing_support::runUntil([&] { return m_deleted; }));
}

TEST_F(RegisterTest, OtherAddressesAreNavigatedNormally) {
  // Each address misses one condition of the jump: the first is no jump page, the second has type
  // 2, and the third has the right type but a foreign host.
  for (const QString& address :
       {u"https://reg.zorvik.test/step2"_s, u"https://reg.zorvik.test/jump.php?jtype=2&promptlogin=1"_s,
        // A type-3 jump only counts from the sign-up page's own host.
        u"https://elsewhere.test/jump.php?jtype=3&promptlogin=1&account=mallory"_s})
    EXPECT_TRUE(follow(address)) << address.toStdString();
  EXPECT_TRUE(m_services->selected.empty());
  EXPECT_TRUE(m_window->isVisible());
}

}  // namespace
