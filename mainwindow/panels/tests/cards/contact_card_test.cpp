/*
 * Drives real contact cards, for the main window and the chat window, through window messages and
 * direct calls, and reads the results back from their controls. The services are fakes over a
 * shared state, so a test changes that state and then looks at the card or at the recorded
 * actions. Time moves only when the manual clock is advanced, and the pointer is wherever the
 * state says, which makes the hiding rules exact to the millisecond. Most tests start from
 * CardFixture; the sink test builds its card by hand because it has to outlive it.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "card_fakes.h"
#include "cards/card_placement.h"
#include "cards/contact_card.h"
#include "homedeck/mini_card_dlg.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using namespace cards_test;

namespace {

constexpr DWORD kFriend = 20001;

// The member order matters. The clock comes first so that it is in place before the card can start
// a timer and is still there when the card is destroyed, and the state precedes the card because
// the card's initializer passes it on.
struct CardFixture {
  explicit CardFixture(const ContactCardKind& kind, bool compact = false)
      : card(kind, std::make_shared<FakeCardServices>(state)) {
    // The numbers come back in the texts: head 7 in the picture path, city 110 in the residence,
    // 2016 as the year the stock age counts from, and bits 0 and 2 as the experience flags.
    state->contacts[kFriend] = {u"张三"_s, 1, 7, 110, 2016, 0b101};
    state->contacts[kSelf] = {u"我自己"_s, 2, 3, 0, 0, 0};
    state->texts = {{u"GotoMySNS"_s, u"我的空间"_s},
                    {u"GotoMyBlog"_s, u"我的微博"_s},
                    {u"GotoFriendSNS"_s, u"%s的空间"_s},
                    {u"GotoFriendBlog"_s, u"%s的微博"_s},
                    {u"CONTACT_InvestExperience_0"_s, u"股票"_s},
                    {u"CONTACT_InvestExperience_2"_s, u"基金"_s}};
    // Has to be set before CreateCard, because the compact test expects the detail controls hidden
    // as soon as the card exists.
    card.m_compact = compact;
    EXPECT_TRUE(card.CreateCard());
  }

  CWnd* control(UINT id) const { return card.GetDlgItem(int(id)); }
  QString text(UINT id) const { return control(id) ? control(id)->GetWindowText() : u"<none>"_s; }
  CRect screenRect(UINT id) const {
    CRect rect;
    control(id)->GetWindowRect(&rect);
    return rect;
  }
  CRect cardRect() const {
    CRect rect;
    card.GetWindowRect(&rect);
    return rect;
  }
  // Takes the same steps in the same order as a caller would: account first, then the refresh that
  // reads it, then the placement. For an account other than the own one the refresh also adds an
  // entry to state->requested.
  void show(DWORD uin) {
    card.m_uin = uin;
    card.Refresh(TRUE);
    card.ShowBeside(100, CRect(500, 100, 540, 140));
  }
  // Uses the card's present position, so it must be called after the card has been placed.
  void pointerInside() { state->pointer = cardRect().CenterPoint(); }
  void pointerOutside() { state->pointer = CPoint(-1000, -1000); }
  // Non-client mouse messages carry screen coordinates, so the point goes in unconverted. The WORD
  // casts keep the low 16 bits, which is how lParam packs a coordinate, negative ones included.
  // SendMessage returns only after the card has handled the press, so results can be checked at
  // once.
  LRESULT ncClick(CPoint screen) {
    return card.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
  }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<CardState> state = std::make_shared<CardState>();
  ContactCard card;
};

// Runs one card through a friend and then the own account, to show that the second refresh
// replaces the first one's texts.
TEST(ContactCardTest, RefreshFillsEveryLineAndAsksTheServerForOthersOnly) {
  CardFixture f(kMainWindowCard);
  // isHidden reports the control's own flag. The card isn't on screen yet, so IsWindowVisible
  // would be false here whether or not the control was hidden.
  EXPECT_TRUE(f.control(6282)->Widget()->isHidden());
  f.state->remarks[kFriend] = u"老张"_s;
  f.card.m_uin = kFriend;
  f.card.Refresh(TRUE);

  EXPECT_EQ(f.text(6041), u"张三(老张)"_s);
  EXPECT_EQ(f.text(6040), u"居住地：城市110"_s);
  // The fake counts from 2026, so 2026 - 2016 gives 10.
  EXPECT_EQ(f.text(6038), u"股龄：10年"_s);
  EXPECT_EQ(f.text(6039), u"投资经历：股票 基金 "_s);
  EXPECT_EQ(f.text(6076), QString());
  EXPECT_EQ(f.card.GetToolTips().GetToolText(f.control(6041)), u"张三(老张)"_s);
  EXPECT_EQ(f.card.GetToolTips().GetToolText(f.control(6040)), u"居住地：城市110"_s);
  EXPECT_EQ(f.card.GetHead().HeadPath(), u"/heads/20001-7.png"_s);
  EXPECT_FALSE(f.control(6282)->Widget()->isHidden());  // hidden until the first refresh
  EXPECT_EQ(f.state->requested, std::vector<DWORD>{kFriend});

  f.card.m_uin = kSelf;
  f.card.Refresh(TRUE);
  EXPECT_EQ(f.text(6041), u"我自己"_s);
  // The own record has 0 as its year, which leaves the label without a number.
  EXPECT_EQ(f.text(6038), u"股龄："_s);
  EXPECT_EQ(f.state->requested, std::vector<DWORD>{kFriend});  // never for the own account
}

// The two failures differ. Without the service the card keeps its old texts and asks for nothing;
// with the service but no record for 30003 it also keeps them, but sends a request.
TEST(ContactCardTest, MissingServiceChangesNothingAndMissingRecordOnlyAsksTheServer) {
  CardFixture f(kMainWindowCard);
  f.card.m_uin = kFriend;
  f.card.Refresh(TRUE);
  ASSERT_EQ(f.text(6041), u"张三"_s);

  // The account changes together with the service, so unchanged text proves that the refresh
  // stopped early and not that it showed the same person again.
  f.state->infoService = false;
  f.card.m_uin = 30003;
  f.card.Refresh(TRUE);
  EXPECT_EQ(f.text(6041), u"张三"_s);
  EXPECT_EQ(f.state->requested, std::vector<DWORD>{kFriend});

  f.state->infoService = true;
  f.card.Refresh(TRUE);
  EXPECT_EQ(f.text(6041), u"张三"_s);
  EXPECT_EQ(f.state->requested, (std::vector<DWORD>{kFriend, 30003}));
}

// Forty wide characters exceed either limit, so the label's width equals the limit itself. The
// tooltip still holds the whole name, which is how a cut name can be read.
TEST(ContactCardTest, LongNamesAreCutTo140PixelsAndTheOwnMainWindowCardTo70) {
  for (const ContactCardKind* kind : {&kMainWindowCard, &kChatWindowCard}) {
    CardFixture f(*kind);
    const QString longName(40, u'宽');
    f.state->contacts[kFriend].name = longName;
    f.state->contacts[kSelf].name = longName;
    f.card.m_uin = kFriend;
    f.card.Refresh(FALSE);
    EXPECT_EQ(f.screenRect(kind->name).Width(), 140);
    EXPECT_EQ(f.card.GetToolTips().GetToolText(f.control(kind->name)), longName);

    f.card.m_uin = kSelf;
    f.card.Refresh(FALSE);
    // Only the main window card narrows the own name to 70 pixels; the chat card keeps 140 for
    // both accounts.
    EXPECT_EQ(f.screenRect(kind->name).Width(), kind->chat ? 140 : 70);

    // The limit is a maximum and not a fixed width: with a one-character name the label shrinks to
    // its text.
    f.state->contacts[kSelf].name = u"短"_s;
    f.card.Refresh(FALSE);
    EXPECT_LT(f.screenRect(kind->name).Width(), 70);
  }
}

// A link click hides the card, so it has to be shown again before the next one. The final list
// also fixes the order, and shows that the own community link opens the self page and not a user
// page with the own number.
TEST(ContactCardTest, LinksCarryTheirTextsAndOpenThePagesThenHide) {
  CardFixture f(kMainWindowCard);
  f.show(kFriend);
  ASSERT_TRUE(f.card.IsWindowVisible());
  EXPECT_TRUE(f.control(6282)->IsWindowVisible());

  f.card.SendMessage(ContactCard::kCommunityClicked);
  EXPECT_FALSE(f.card.IsWindowVisible());
  f.show(kFriend);
  f.card.SendMessage(ContactCard::kMiniBlogClicked);
  EXPECT_FALSE(f.card.IsWindowVisible());
  f.show(kSelf);
  f.card.SendMessage(ContactCard::kCommunityClicked);
  EXPECT_EQ(f.state->actions, (std::vector<std::string>{"user page 20001", "miniblog 20001", "self page"}));
}

// On the name, the main window card passes flag 1 and hides, while the chat card passes 0 and
// stays. On the head, the chat card has no special case for the own account and opens user page
// 10000, where the main window card opens the self page.
TEST(ContactCardTest, ClicksOnTheNameAndHeadDifferBetweenTheTwoCards) {
  struct Case {
    const ContactCardKind* kind;
    DWORD uin;
    std::vector<std::string> nameActions;
    bool visibleAfterName;
    std::vector<std::string> headActions;
  } cases[] = {
      {&kMainWindowCard, kFriend, {"info 20001 1"}, false, {"user page 20001"}},
      {&kMainWindowCard, kSelf, {"self info"}, false, {"self page"}},
      {&kChatWindowCard, kFriend, {"info 20001 0"}, true, {"user page 20001"}},
      {&kChatWindowCard, kSelf, {"self info"}, true, {"user page 10000"}},
  };
  for (const Case& c : cases) {
    CardFixture f(*c.kind);
    f.show(c.uin);
    EXPECT_EQ(f.ncClick(f.screenRect(c.kind->name).CenterPoint()), 0);
    EXPECT_EQ(f.state->actions, c.nameActions);
    EXPECT_EQ(bool(f.card.IsWindowVisible()), c.visibleAfterName);

    f.state->actions.clear();
    f.show(c.uin);
    // The low word of wParam names the control and the high word is the notification code, here 0
    // for a click. A null lParam is enough because the card goes by the id.
    f.card.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(c.kind->head), 0), 0);
    EXPECT_EQ(f.state->actions, c.headActions);
    EXPECT_FALSE(f.card.IsWindowVisible());

    // The chat card also answers a press in the caption band over the head picture.
    f.state->actions.clear();
    // The head command above hid the card, and the press needs it visible and placed so that the
    // head's screen rectangle is current.
    f.show(c.uin);
    (void)f.ncClick(f.screenRect(c.kind->head).TopLeft() + CPoint(3, 3));
    // On the main window card the same press does nothing: no action is recorded and the card
    // stays up.
    EXPECT_EQ(f.state->actions, c.kind->chat ? c.headActions : std::vector<std::string>{});
    EXPECT_EQ(bool(f.card.IsWindowVisible()), !c.kind->chat);
  }
}

// The press lands 3 pixels right of the name label, which fits its text, so the empty space beside
// a short name doesn't count as the name.
TEST(ContactCardTest, ClickOutsideTheNameOpensNothing) {
  CardFixture f(kMainWindowCard);
  f.show(kFriend);
  const CRect name = f.screenRect(6041);
  (void)f.ncClick(CPoint(name.right + 3, name.top + 2));
  EXPECT_TRUE(f.state->actions.empty());
  EXPECT_TRUE(f.card.IsWindowVisible());
}

// Hiding needs two things at a check tick: the card is no longer pending and the pointer is off
// it. Both kinds follow the same rule with their own checkPeriod.
TEST(ContactCardTest, CheckTimerHidesAnIdleCardUnlessPendingOrHovered) {
  for (const ContactCardKind* kind : {&kMainWindowCard, &kChatWindowCard}) {
    CardFixture f(*kind);
    f.show(kFriend);
    f.pointerOutside();

    f.timers->advance(kind->checkPeriod * 3);  // pending: stays
    EXPECT_TRUE(f.card.IsWindowVisible());

    f.card.m_pending = false;
    // Three whole periods have passed, so the next tick is exactly one period away. Stopping 1 ms
    // short and then advancing 1 shows that the tick itself hides the card.
    f.timers->advance(kind->checkPeriod - 1);
    EXPECT_TRUE(f.card.IsWindowVisible());
    f.timers->advance(1);
    EXPECT_FALSE(f.card.IsWindowVisible());

    // Pointer on the card: the keep-open timer runs and holds it until the pointer goes.
    f.show(kFriend);
    f.pointerInside();
    // m_pending is still false from above, so only the pointer on the card keeps this tick from
    // hiding it. The tick starts the keep-open timer, and m_keepOpen is nonzero while that runs.
    f.timers->advance(kind->checkPeriod);
    EXPECT_NE(f.card.m_keepOpen, 0u);
    f.timers->advance(5000);
    EXPECT_TRUE(f.card.IsWindowVisible());
    f.pointerOutside();
    // One keep-open period after the pointer has gone is enough, and the id returns to 0 so that
    // the next hover can start the timer again.
    f.timers->advance(ContactCard::kKeepOpenMs);
    EXPECT_FALSE(f.card.IsWindowVisible());
    EXPECT_EQ(f.card.m_keepOpen, 0u);
  }
}

// The card stays pending throughout, so the check timer can't be what hides it; the leave timer
// does that alone.
TEST(ContactCardTest, LeavingTheCardHidesItAfter500MsAndForgetsOthersButNotTheOwnAccount) {
  CardFixture f(kMainWindowCard);
  for (DWORD uin : {kFriend, kSelf}) {
    f.show(uin);
    f.pointerInside();
    f.card.SendMessage(WM_MOUSELEAVE);
    // The pointer is judged when the timer fires, not when the leave message arrives. Here it is
    // on the card at that moment, so both the card and its account stay.
    f.timers->advance(ContactCard::kLeaveMs);
    EXPECT_TRUE(f.card.IsWindowVisible()) << "pointer came back";
    EXPECT_EQ(f.card.m_uin, uin);

    // A new leave message starts a full 500 ms again. The pointer moves away only afterwards,
    // which is still in time because it is read at the end.
    f.card.SendMessage(WM_MOUSELEAVE);
    f.pointerOutside();
    f.timers->advance(ContactCard::kLeaveMs - 1);
    EXPECT_TRUE(f.card.IsWindowVisible());
    f.timers->advance(1);
    EXPECT_FALSE(f.card.IsWindowVisible());
    // For another person the account falls back to 0 on hiding, while the own card keeps its
    // number.
    EXPECT_EQ(f.card.m_uin, uin == kSelf ? kSelf : 0u);
    EXPECT_FALSE(f.timers->IsRunning(&f.card, ContactCard::kLeaveTimer));
  }
}

// The two kinds number their controls differently, hence the two id lists. The settings further
// down would hide an ordinary card at its first check: not pending, pointer away, and ten periods
// elapsed.
TEST(ContactCardTest, CompactOwnCardHidesItsDetailsAndNeverHidesItself) {
  CardFixture main(kMainWindowCard, true);
  CardFixture chat(kChatWindowCard, true);
  for (UINT id : {6038u, 6040u, 6039u, 6076u}) EXPECT_TRUE(main.control(id)->Widget()->isHidden()) << id;
  for (UINT id : {527u, 526u, 530u}) EXPECT_TRUE(chat.control(id)->Widget()->isHidden()) << id;
  EXPECT_FALSE(chat.control(525)->Widget()->isHidden());

  main.show(kSelf);
  main.card.m_pending = false;
  main.pointerOutside();
  main.timers->advance(10 * kMainWindowCard.checkPeriod);
  EXPECT_TRUE(main.card.IsWindowVisible());
}

// Neither card has been shown before the move. Both note the hover, but only the chat card makes
// itself visible because of it.
TEST(ContactCardTest, PointerMovesTrackHoverAndTheChatCardShowsItself) {
  CardFixture main(kMainWindowCard);
  main.card.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(main.card.m_hovered);
  EXPECT_FALSE(main.card.IsWindowVisible());

  CardFixture chat(kChatWindowCard);
  chat.card.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(chat.card.m_hovered);
  EXPECT_TRUE(chat.card.IsWindowVisible());
}

TEST(ContactCardTest, ShowsBesideTheAnchorWithoutActivationAtTheScreenEdges) {
  CardFixture main(kMainWindowCard);
  main.card.m_uin = kFriend;
  // Measured while the card is still unplaced, since the expected positions below are computed
  // from its width and height.
  const CRect size = main.cardRect();
  // The real screen's size isn't known in advance, so the anchors and the expected points are
  // derived from its edges.
  const CRect screen = homedeck::cards::ScreenOf(CRect(10, 10, 20, 20));
  ASSERT_FALSE(screen.IsRectEmpty());

  // At the screen's left edge the card goes right of the anchor.
  main.card.ShowBeside(100, CRect(screen.left + 5, 100, screen.left + 45, 140));
  EXPECT_EQ(main.cardRect().TopLeft(), CPoint(screen.left + 45, 100));
  EXPECT_TRUE(main.card.IsWindowVisible());
  EXPECT_TRUE(main.card.Widget()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(main.card.Widget()->windowFlags() & Qt::Tool);
  EXPECT_FALSE(main.card.GetExStyle() & WS_EX_TOPMOST);

  // At the bottom edge it is moved up to end there.
  const int top = screen.bottom - 20;
  main.card.ShowBeside(top, CRect(screen.left + 400, top, screen.left + 440, top + 40));
  EXPECT_EQ(main.cardRect().TopLeft(), CPoint(screen.left + 400 - size.Width(), screen.bottom - size.Height()));

  CardFixture chat(kChatWindowCard);
  chat.card.ShowBeside(top, CRect(screen.left + 5, top, screen.left + 45, top + 40));
  // The size was measured on the main window card, so this line also relies on both cards having
  // the same height. The 50 is the margin the chat card keeps above the bottom.
  EXPECT_EQ(chat.cardRect().TopLeft(), CPoint(screen.left + 45, screen.bottom - 50 - size.Height()));
  EXPECT_TRUE(chat.card.GetExStyle() & WS_EX_TOPMOST);
}

// The clock and both interface pointers are declared outside the inner block, so the card dies
// first while references to its sinks remain.
TEST(ContactCardTest, FollowsContactEventsThroughItsSinksUntilDestroyed) {
  auto state = std::make_shared<CardState>();
  testing_support::ScopedManualClock timers;
  ComPtr<IContactIMInfoEvt> info;
  ComPtr<IContactIMStatusEvt> status;
  {
    ContactCard card(kMainWindowCard, std::make_shared<FakeCardServices>(state));
    ASSERT_TRUE(card.CreateCard());
    ASSERT_EQ(state->registered.size(), 2u);
    // Sinks are told apart by their extension point, so the order in which the card registers them
    // doesn't matter. QueryInterface takes a reference of its own, which keeps each sink alive
    // after the card has gone.
    for (const auto& [point, sink] : state->registered) {
      if (point == uuidof<IContactIMInfoEvt>().ToString()) {
        ASSERT_TRUE(SUCCEEDED(sink->QueryInterface(uuidof<IContactIMInfoEvt>(), info.PutVoid())));
      }
      if (point == uuidof<IContactIMStatusEvt>().ToString()) {
        ASSERT_TRUE(SUCCEEDED(sink->QueryInterface(uuidof<IContactIMStatusEvt>(), status.PutVoid())));
      }
    }
    ASSERT_TRUE(info && status);

    state->contacts[kFriend] = {u"旧名"_s, 1, 0, 0, 0, 0};
    card.m_uin = kFriend;
    card.Refresh(FALSE);
    card.ShowBeside(100, CRect(500, 100, 540, 140));
    // Changes only the record. The label has to keep the old name until an event arrives that has
    // both the right kind and the right account; the first two events below each get one of them
    // wrong.
    state->contacts[kFriend].name = u"新名"_s;
    (void)info->OnContactIMInfoEvt(ContactIMInfoEvent::Info, kFriend);
    EXPECT_EQ(card.GetDlgItem(6041)->GetWindowText(), u"旧名"_s);
    (void)info->OnContactIMInfoEvt(ContactIMInfoEvent::LongNickName, 30003);
    EXPECT_EQ(card.GetDlgItem(6041)->GetWindowText(), u"旧名"_s);
    (void)info->OnContactIMInfoEvt(ContactIMInfoEvent::LongNickName, kFriend);
    EXPECT_EQ(card.GetDlgItem(6041)->GetWindowText(), u"新名"_s);

    // Plants a marker that a refresh of this line would wipe. It survives another kind of status
    // event and another account's event, and only a rich-status change for the shown account
    // clears it.
    card.GetDlgItem(6047)->SetWindowText(u"x"_s);
    (void)status->OnContactIMStatusEvt(kStatusEventChanged, kFriend, nullptr);
    EXPECT_EQ(card.GetDlgItem(6047)->GetWindowText(), u"x"_s);
    (void)status->OnContactIMStatusEvt(kStatusEventRichChanged, kSelf, nullptr);
    EXPECT_EQ(card.GetDlgItem(6047)->GetWindowText(), u"x"_s);
    (void)status->OnContactIMStatusEvt(kStatusEventRichChanged, kFriend, nullptr);
    EXPECT_EQ(card.GetDlgItem(6047)->GetWindowText(), QString());
  }
  // Destruction unregisters both sinks, and a late event reaches no card.
  ASSERT_EQ(state->unregistered.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    bool found = false;
    // Compares point and sink pointer together, so each sink must be withdrawn from the very point
    // it was registered at, in whichever order.
    for (const auto& entry : state->unregistered) found = found || entry == state->registered[i];
    EXPECT_TRUE(found) << i;
  }
  // The sinks are still referenced here, so they can be called, and they answer S_OK without a
  // card behind them.
  EXPECT_EQ(info->OnContactIMInfoEvt(ContactIMInfoEvent::LongNickName, kFriend), S_OK);
  EXPECT_EQ(status->OnContactIMStatusEvt(kStatusEventRichChanged, kFriend, nullptr), S_OK);
}

// The exported wrapper is built without fakes and has no window until Create succeeds, so Window()
// must not be used before then.
TEST(MiniCardDlgTest, ExportedCardIsTheTopMostChatCard) {
  testing_support::ScopedManualClock timers;
  CMiniCardDlg card;
  EXPECT_EQ(card.Window(), nullptr);
  ASSERT_TRUE(card.Create());
  ASSERT_NE(card.Window(), nullptr);
  card.SetUin(kFriend);
  card.SetPending(false);
  card.ShowBeside(100, CRect(100, 100, 140, 140));
  EXPECT_TRUE(card.IsVisible());
  EXPECT_TRUE(card.Window()->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(card.GetCard().GetKind().templateId, 644u);
}

}  // namespace
