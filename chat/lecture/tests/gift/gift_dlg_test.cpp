// The gift dialog over a fake gift page and fake services: its receivers, count box, balance
// and page; sending from the button and from the page; the reply; the links; closing when
// another window is active.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "gift/gift_dlg.h"
#include "gift/gift_rules.h"
#include "gift/gift_services.h"
#include "gift/gift_wnd.h"
#include "gift_test_page.h"
#include "interfaces/callback_sinks.h"
#include "port/ui/combo_box.h"
#include "port/ui/text_extent.h"
#include "shared/base_data.h"
#include "testing/manual_clock.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/key_colour_pixels.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;
using namespace talkpane::gift;

namespace {

// Opens the gift dialog over fake services and a fake web page and follows a gift from pick to
// announcement. A gift address followed on the page sets the gift and price, a send checks them
// with the receiver, count and balance, and an accepted one reaches Present in the fake services.
// The sink stored there lets a test answer as the server would; a success sends a text line to the
// notify window and closes the dialog. Delayed work runs on a manual clock, so tests must advance
// it before checking the outcome.
constexpr DWORD kSelf = 10001;
constexpr DWORD kGroup = 50001;

// Answers from plain fields that a test sets and records the requests it gets. The sinks are held
// in ComPtr, so a test chooses when the answer comes, even after the dialog is gone.
class FakeGiftServices final : public GiftServices {
 public:
  struct Present {
    DWORD group, room, to, gift;
    WORD count;
  };
  std::vector<GroupMember> members;
  std::optional<DWORD> balance;
  std::map<GiftPageKind, QString> addresses;
  int refreshes = 0;
  std::vector<Present> presents;
  ComPtr<ISinkHelper> reply;
  ComPtr<ISinkHelper> balanceReply;
  std::vector<QString> opened;

  DWORD SelfUin() override { return kSelf; }
  QString Name(DWORD uin) override { return u"user %1"_s.arg(uin); }
  // Any group but kGroup has no members, so the dialog must be given that group before it lists
  // receivers.
  std::vector<GroupMember> Members(DWORD group) override {
    return group == kGroup ? members : std::vector<GroupMember>{};
  }
  std::optional<DWORD> Balance() override { return balance; }
  // A kind without an address yields an empty string, and the lookup adds that empty entry to the
  // map.
  QString PageAddress(GiftPageKind kind) override { return addresses[kind]; }
  // Only the latest sink is kept; a second refresh before an answer replaces the first.
  void Refresh(DWORD, ISinkHelper* sink) override {
    ++refreshes;
    balanceReply = ComPtr<ISinkHelper>(sink);
  }
  // S_OK says only that the request was taken; whether the gift was sent comes later through
  // reply.
  HRESULT Present(DWORD group, DWORD room, DWORD to, DWORD gift, WORD count, ISinkHelper* sink) override {
    presents.push_back({group, room, to, gift, count});
    reply = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  void Open(const QString& address) override { opened.push_back(address); }
};

class GiftDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two of the four drop out of the receivers: 10003 has role 0 and kSelf is the sender, which
    // leaves 10002 and 10004.
    services->members = {{10002, 1}, {10003, 0}, {kSelf, 1}, {10004, 4}};
    services->balance = 100;
    services->addresses = {{GiftPageKind::kGiftBox, kGiftBoxPage},
                           {GiftPageKind::kDetails, u"http://127.0.0.1:8080/details"_s},
                           {GiftPageKind::kRecharge, u"http://127.0.0.1:8080/pay"_s},
                           {GiftPageKind::kCashOut, u"http://127.0.0.1:8080/cash"_s}};
    // The group and the services' values must be in place before CreateGiftDialog, since the
    // receivers and balance are filled in while it opens.
    dialog->m_group = kGroup;
    dialog->m_notifyWindow = notify.GetSafeHwnd();
    ASSERT_TRUE(dialog->CreateGiftDialog());
    page = static_cast<testing_ui::FakeWebPage*>(dialog->Page()->Page());
  }

  CComboBox* Box(UINT id) { return static_cast<CComboBox*>(dialog->GetDlgItem(int(id))); }
  QString Tip() { return dialog->GetDlgItem(CGiftDlg::kTipLine)->GetWindowText(); }
  // Delivers the click notification straight to the dialog, so the button itself is not exercised.
  void Click(UINT id) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), 0); }

  // Members are destroyed in reverse order, so the clock, pages, services and notify window
  // declared ahead of the dialog outlive it. The dialog's initializer also needs services to exist
  // already.
  testing_support::ScopedManualClock clock;
  testing_ui::FakeWebPages pages;
  std::shared_ptr<FakeGiftServices> services = std::make_shared<FakeGiftServices>();
  testing_ui::RecordingWindow notify{{talkpane::kMsgGiftSent}, {talkpane::kMsgGiftSent}};
  std::unique_ptr<CGiftDlg> dialog = std::make_unique<CGiftDlg>(services);
  testing_ui::FakeWebPage* page = nullptr;
};

TEST_F(GiftDlgTest, OpeningListsTheMembersWithARoleTheCountsTheBalanceAndTheGiftPage) {
  EXPECT_EQ(dialog->Receivers(), (std::vector<DWORD>{10002, 10004}));
  CComboBox* receivers = Box(CGiftDlg::kReceivers);
  ASSERT_EQ(receivers->GetCount(), 2);
  EXPECT_EQ(receivers->GetLBText(1), u"user 10004"_s);
  // Nobody is chosen in advance, so a send has to be refused until the user picks a receiver.
  EXPECT_EQ(receivers->GetCurSel(), -1);
  CComboBox* counts = Box(CGiftDlg::kCount);
  ASSERT_EQ(counts->GetCount(), 5);
  EXPECT_EQ(counts->GetLBText(4), u"99"_s);
  EXPECT_EQ(counts->GetCurrentText(), u"1"_s);
  EXPECT_EQ(dialog->GetDlgItem(CGiftDlg::kBalance)->GetWindowText(), u"帐户余额：100银雀币"_s);
  ASSERT_EQ(page->navigations.size(), 1u);
  EXPECT_EQ(page->navigations[0], QUrl(kGiftBoxPage));
  // A child window counts as hidden while its parent is, so the page must be visible only if the
  // dialog is.
  EXPECT_TRUE(dialog->Page()->IsWindowVisible() || !dialog->IsWindowVisible());
  const int before = services->refreshes;
  dialog->ShowWindow(SW_SHOW);
  EXPECT_EQ(services->refreshes, before + 1) << "showing asks for fresh values for the next dialog";
}

// The dialog opened before the balance's answer came (the account's first moments): the answer,
// when it comes, is shown and checked against; a failed answer keeps what is shown.
TEST_F(GiftDlgTest, ABalanceAnsweredAfterTheDialogOpenedIsShownAndCheckedAgainst) {
  services->balance = 0;
  // Replaces the fixture's dialog; the fixture's page pointer belongs to the old one, so this test
  // fetches the new dialog's page itself.
  dialog = std::make_unique<CGiftDlg>(services);
  dialog->m_group = kGroup;
  ASSERT_TRUE(dialog->CreateGiftDialog());
  dialog->ShowWindow(SW_SHOW);
  ASSERT_TRUE(services->balanceReply);
  const QString shown = dialog->GetDlgItem(CGiftDlg::kBalance)->GetWindowText();
  EXPECT_EQ(shown, u"帐户余额：0银雀币"_s);

  // The service holds 500 before either answer, so the unchanged text after the failure shows that
  // only a successful answer updates the display.
  services->balance = 500;
  (void)services->balanceReply->OnResult(CallbackResult::ServerError, nullptr);
  EXPECT_EQ(dialog->GetDlgItem(CGiftDlg::kBalance)->GetWindowText(), shown);
  (void)services->balanceReply->OnResult(CallbackResult::Success, nullptr);
  EXPECT_EQ(dialog->GetDlgItem(CGiftDlg::kBalance)->GetWindowText(), u"帐户余额：500银雀币"_s);

  static_cast<testing_ui::FakeWebPage*>(dialog->Page()->Page())->follow(QUrl(kGiftBoxPage + u"/gift#id=7&pri=30"_s));
  clock->advance(1);
  Box(CGiftDlg::kReceivers)->SetCurSel(0);
  // Entry 2 is the count 10: 10 x 30 = 300 passes against 500 but would fail against the 0 known
  // at opening.
  Box(CGiftDlg::kCount)->SetCurSel(2);
  EXPECT_EQ(dialog->SendMessage(talkpane::kMsgGiftSendNow), 0) << Tip().toStdString();

  // Holds its own reference, so the sink can still be called once the dialog is destroyed.
  const ComPtr<ISinkHelper> late = services->balanceReply;
  dialog.reset();
  (void)late->OnResult(CallbackResult::Success, nullptr);  // after the dialog is gone: nothing
}

// Fonts here are wider than the skin's twelve pixels: the labels take what their text measures
// and the boxes beside them start after them.
TEST_F(GiftDlgTest, TheLabelsShowTheirWholeTextBesideTheirBoxes) {
  for (const auto& [label, box] : {std::pair{CGiftDlg::kReceiverLabel, CGiftDlg::kReceivers},
                                   std::pair{CGiftDlg::kCountLabel, CGiftDlg::kCount}}) {
    const CWnd* text = dialog->GetDlgItem(int(label));
    CRect labelRect;
    CRect boxRect;
    text->GetWindowRect(&labelRect);
    dialog->GetDlgItem(int(box))->GetWindowRect(&boxRect);
    EXPECT_GE(labelRect.Width(), TextExtentOf(*text).cx) << text->GetWindowText().toStdString();
    EXPECT_GE(boxRect.left, labelRect.right) << text->GetWindowText().toStdString();
  }
}

// The buttons' pictures mark their see-through pixels with the skinned buttons' key colour:
// none of it shows.
TEST_F(GiftDlgTest, TheButtonsShowNoKeyColour) {
  dialog->ShowWindow(SW_SHOW);
  for (UINT id : {CGiftDlg::kDetailsLink, CGiftDlg::kRechargeLink, CGiftDlg::kCashOutLink, CGiftDlg::kSend}) {
    CWnd* button = dialog->GetDlgItem(int(id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(testing_ui::KeyColourPixels(button->Widget()->grab().toImage()), 0) << id;
  }
}

TEST_F(GiftDlgTest, ADoubleClickedGiftSendsOnlyWithAReceiverAndTheReplyShowsTheGiftLine) {
  // The double type asks for a send along with the pick; the send is delayed, so the clock has to
  // move before the tip appears.
  page->follow(QUrl(kGiftBoxPage + u"/gift#id=7&pri=30&type=double"_s));
  clock->advance(1);
  EXPECT_EQ(Tip(), u"提示：请选择一个送礼对象"_s);
  EXPECT_TRUE(services->presents.empty());
  EXPECT_EQ(page->navigations.size(), 1u) << "the pick is not a page";

  Box(CGiftDlg::kReceivers)->SetCurSel(1);
  Box(CGiftDlg::kCount)->SetCurSel(2);
  // 10 x 30 = 300 exceeds 100, and 100 / 30 leaves 3 whole gifts for the tip. The refusal keeps
  // the picked gift, so the next send needs no new pick.
  EXPECT_EQ(dialog->SendMessage(talkpane::kMsgGiftSendNow), -1) << "10 x 30 is more than 100";
  EXPECT_EQ(Tip(), u"提示：余额不足，您最多只能送3个礼物，请充值"_s);
  Box(CGiftDlg::kCount)->SetCurSel(0);
  EXPECT_EQ(dialog->SendMessage(talkpane::kMsgGiftSendNow), 0);
  ASSERT_EQ(services->presents.size(), 1u);
  const auto& sent = services->presents[0];
  EXPECT_EQ(sent.group, kGroup);
  EXPECT_EQ(sent.room, 0u);
  EXPECT_EQ(sent.to, 10004u);
  EXPECT_EQ(sent.gift, 7u);
  EXPECT_EQ(sent.count, 1);

  ComPtr<IBaseData> refusal;
  ASSERT_TRUE(BaseData::CreateData(refusal.Put()));
  (void)refusal->SetStr(u"@CallbackResult_strFailPrompt", u"<b>余额</b>");
  (void)services->reply->OnResult(-4, refusal.get());
  EXPECT_EQ(Tip(), u"<b>余额</b>"_s) << "shown as it stands";
  EXPECT_TRUE(dialog->GetSafeHwnd());

  // The code -2 counts as a sent gift here, unlike the -4 above. No room number is set in this
  // reply, and the line reports it as 0.
  ComPtr<IBaseData> done;
  ASSERT_TRUE(BaseData::CreateData(done.Put()));
  (void)done->SetDword(u"dwGroupId", kGroup);
  (void)done->SetDword(u"dwGiftId", 7);
  (void)done->SetWord(u"wGiftCount", 1);
  (void)done->SetDword(u"dwToUin", 10004);
  (void)services->reply->OnResult(-2, done.get());
  ASSERT_EQ(notify.messages.size(), 1u);
  EXPECT_EQ(notify.messages[0].text, u"dwGroupId=50001#dwRoomId=0#dwGiftId=7#nGiftNumber=1#dwSendtoId=10004#"_s);
  EXPECT_FALSE(dialog->GetSafeHwnd()) << "the dialog closes after a sent gift";
  // Closing destroys the window, not the dialog object, so its page can still be asked; the pick
  // has been forgotten.
  EXPECT_EQ(dialog->Page()->m_giftId, kNoGift);
}

TEST_F(GiftDlgTest, TypingIntoTheCountBoxKeepsTheLeadingNumberWithTheCaretAtItsEnd) {
  QLineEdit* edit = Box(CGiftDlg::kCount)->GetComboBox()->lineEdit();
  ASSERT_NE(edit, nullptr);
  edit->clear();
  // Pasting brings the whole text in one change, so the filter must cut "12a3" at the letter
  // instead of refusing single keys.
  QApplication::clipboard()->setText(u"12a3"_s);
  edit->paste();
  EXPECT_EQ(edit->text(), u"12"_s);
  EXPECT_EQ(edit->cursorPosition(), 2);
  // The x is dropped and the caret stays behind 12, so the 0 lands there and makes 120.
  QTest::keyClicks(edit, u"x0"_s);
  EXPECT_EQ(edit->text(), u"120"_s) << "typing goes on behind the kept number";
  edit->selectAll();
  // Replaces the selected 120 with a lone 0, which cannot start a count, so the box ends up empty.
  QTest::keyClicks(edit, u"0"_s);
  EXPECT_EQ(edit->text(), u""_s);
}

TEST_F(GiftDlgTest, LinksOpenTheirPagesAndAnotherActiveWindowClosesTheDialog) {
  Click(CGiftDlg::kDetailsLink);
  Click(CGiftDlg::kRechargeLink);
  Click(CGiftDlg::kCashOutLink);
  EXPECT_EQ(services->opened, (std::vector<QString>{u"http://127.0.0.1:8080/details"_s, u"http://127.0.0.1:8080/pay"_s,
                                                    u"http://127.0.0.1:8080/cash"_s}));
  // Time alone must not close the dialog: it has not been active yet, so it has no activation to
  // lose.
  clock->advance(40);
  EXPECT_TRUE(dialog->GetSafeHwnd()) << "not yet activated by the window manager";
  dialog->ShowWindow(SW_SHOW);
  QApplication::setActiveWindow(dialog->Widget());
  // Lets the dialog notice that it is active; only after that does losing the activation close it.
  clock->advance(20);
  ASSERT_TRUE(dialog->GetSafeHwnd());
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  clock->advance(20);
  EXPECT_FALSE(dialog->GetSafeHwnd()) << "another window took the activation";
}

}  // namespace
