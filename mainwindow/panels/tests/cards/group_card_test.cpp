/*
 * Tests the group card on its own and then both kinds of card through the interfaces that the
 * panels use. GroupCardFixture supplies a card over recorded fake services, a clock moved by hand
 * and a pointer taken from the state. The usual path is to set the group, refresh, place the card
 * beside an anchor, then send messages or advance the clock. One test goes further and renders the
 * card to an image to see whether the text can be read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include "card_fakes.h"
#include "cards/card_placement.h"
#include "cards/group_mini_card.h"
#include "cards/panel_cards.h"
#include "port/ui/gdi.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using namespace cards_test;

namespace {

// Larger than a signed 32-bit integer can hold, so a signed conversion anywhere between the card
// and the fake would show as a negative number in a text, path or action.
constexpr DWORD kGroup = 3000000001u;

struct GroupCardFixture {
  GroupCardFixture() : card(std::make_shared<FakeCardServices>(state)) {
    // The card's constructor only needs the shared state; the record is read at Refresh, so adding
    // it here, after construction, is early enough. The notice holds markup to show that it isn't
    // rendered as rich text.
    state->groups[kGroup] = {u"股友会"_s, u"<b>今晚八点</b> 开会"_s};
    EXPECT_TRUE(card.CreateCard());
  }
  QString text(UINT id) const { return card.GetDlgItem(int(id))->GetWindowText(); }
  CRect rect(UINT id) const {
    CRect r;
    card.GetDlgItem(int(id))->GetWindowRect(&r);
    return r;
  }
  // Screen coordinates, as a non-client press carries them; callers can pass points from rect()
  // directly.
  LRESULT ncClick(CPoint p) { return card.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(WORD(p.x), WORD(p.y))); }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<CardState> state = std::make_shared<CardState>();
  CGroupMiniCard card;
};

// The texts and the head picture take separate paths: the texts need a group record, while the
// picture is set from the number alone.
TEST(GroupCardTest, RefreshShowsNameNumberAndNoticeAndAlwaysTheHead) {
  GroupCardFixture f;
  f.card.m_group = kGroup;
  f.card.Refresh();
  EXPECT_EQ(f.text(CGroupMiniCard::kNameId), u"股友会(3000000001)"_s);
  EXPECT_EQ(f.text(CGroupMiniCard::kNoticeId), u"<b>今晚八点</b> 开会"_s);  // shown as typed
  EXPECT_FALSE(f.card.GetDlgItem(CGroupMiniCard::kNoticeId)->IsWindowEnabled());
  EXPECT_LE(f.rect(CGroupMiniCard::kNameId).Width(), CGroupMiniCard::kNameLimit);
  EXPECT_EQ(f.card.GetHead().HeadPath(), u"/groups/3000000001.png"_s);

  // An unknown group keeps the texts but still gets its head picture.
  f.card.m_group = 42;
  f.card.Refresh();
  EXPECT_EQ(f.text(CGroupMiniCard::kNameId), u"股友会(3000000001)"_s);
  EXPECT_EQ(f.card.GetHead().HeadPath(), u"/groups/42.png"_s);

  // Sixty wide characters exceed the limit, so the label is exactly kNameLimit wide. The line
  // after that checks that a label of that width still ends within the card.
  f.state->groups[kGroup].name = QString(60, u'长');
  f.card.m_group = kGroup;
  f.card.Refresh();
  EXPECT_EQ(f.rect(CGroupMiniCard::kNameId).Width(), CGroupMiniCard::kNameLimit);
  EXPECT_LE(CGroupMiniCard::kLabelLeft + CGroupMiniCard::kNameLimit, CGroupMiniCard::kCardSize.cx);
}

// The name with its number shows whole where the card has room for it, and the notice reads on
// the card's picture.
TEST(GroupCardTest, NameAndNoticeAreReadable) {
  constexpr DWORD kMorningMarkets = 50001;
  GroupCardFixture f;
  f.state->groups[kMorningMarkets] = {u"Morning Markets"_s, u"Lessons start at nine."_s};
  f.card.m_group = kMorningMarkets;
  f.card.Refresh();
  CFont bold;  // the name's font
  (void)bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0x20, u"宋体"_s);
  // Measures the label's own text in the same font, which gives the width it should have when
  // nothing is cut. The assertion below must hold first, since a longer name would be clamped and
  // the widths couldn't match.
  const int needed = QFontMetrics(bold.GetQFont()).horizontalAdvance(f.text(CGroupMiniCard::kNameId));
  ASSERT_LE(needed, CGroupMiniCard::kNameLimit);
  EXPECT_GT(needed, 140) << "a name that 140 pixels cut";
  EXPECT_EQ(f.rect(CGroupMiniCard::kNameId).Width(), needed);
  f.card.ShowWindow(SW_SHOWNA);
  const QImage image = f.card.Widget()->grab().toImage();
  // The label's rectangle is in screen coordinates while the grabbed image starts at the card's
  // corner, so it has to be converted before it can index pixels.
  CRect notice = f.rect(CGroupMiniCard::kNoticeId);
  f.card.ScreenToClient(&notice);
  // Counts pixels darker than gray 96. The loops stop at the image's edge because the label may
  // reach past it, and pixel() needs valid coordinates.
  int inked = 0;
  for (int y = notice.top; y < std::min<int>(notice.bottom, image.height()); ++y)
    for (int x = notice.left; x < std::min<int>(notice.right, image.width()); ++x)
      if (qGray(image.pixel(x, y)) < 96) ++inked;
  EXPECT_GT(inked, 20) << "no dark text in the notice";
  f.card.ShowWindow(SW_HIDE);
}

// Both presses return 0, so the result alone doesn't tell whether the name was hit; the recorded
// actions do. Opening the management leaves the card visible.
TEST(GroupCardTest, OnlyAClickOnTheNameOpensTheGroupManagement) {
  GroupCardFixture f;
  f.card.m_group = kGroup;
  f.card.Refresh();
  f.card.ShowBeside(100, CRect(500, 100, 540, 140));
  const CRect name = f.rect(CGroupMiniCard::kNameId);
  EXPECT_EQ(f.ncClick(CPoint(name.right + 2, name.top + 2)), 0);
  EXPECT_TRUE(f.state->actions.empty());
  EXPECT_EQ(f.ncClick(name.CenterPoint()), 0);
  EXPECT_EQ(f.state->actions, std::vector<std::string>{"group option 0 3000000001"});
  EXPECT_TRUE(f.card.IsWindowVisible());
}

// Walks one card through its states in sequence, so each step depends on the one before: pending,
// held by the pointer, hidden, shown by a move, and hidden after leaving.
TEST(GroupCardTest, HidesItselfWhenIdleAndMayPassTheScreenBottom) {
  GroupCardFixture f;
  const CRect screen = homedeck::cards::ScreenOf(CRect(10, 10, 20, 20));
  CRect size;
  f.card.GetWindowRect(&size);
  const int top = screen.bottom - 20;
  f.card.ShowBeside(top, CRect(screen.left + 400, top, screen.left + 440, top + 40));
  CRect placed;
  f.card.GetWindowRect(&placed);
  // The top stays 20 pixels above the screen's bottom, unlike the contact cards, which are moved
  // up.
  EXPECT_EQ(placed.TopLeft(), CPoint(screen.left + 400 - size.Width(), top));

  f.timers->advance(3 * CGroupMiniCard::kCheckPeriod);
  EXPECT_TRUE(f.card.IsWindowVisible());  // pending
  f.card.m_pending = false;
  f.state->pointer = placed.CenterPoint();
  f.timers->advance(CGroupMiniCard::kCheckPeriod);
  EXPECT_TRUE(f.card.IsWindowVisible());  // the pointer rests on it
  f.state->pointer = CPoint(-1000, -1000);
  // The pointer on the card has started the keep-open timer, so one such period after it goes is
  // enough to hide the card.
  f.timers->advance(CGroupMiniCard::kKeepOpenMs);
  EXPECT_FALSE(f.card.IsWindowVisible());

  f.card.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));  // a move over the card shows it
  EXPECT_TRUE(f.card.IsWindowVisible());
  EXPECT_TRUE(f.card.m_hovered);
  f.card.SendMessage(WM_MOUSELEAVE);
  // The pointer still stands at -1000, so the leave timer finds it off the card and hides it.
  f.timers->advance(CGroupMiniCard::kLeaveMs);
  EXPECT_FALSE(f.card.IsWindowVisible());
  EXPECT_FALSE(f.timers->IsRunning(&f.card, CGroupMiniCard::kLeaveTimer));
}

// Uses only the common interface, without knowing which card lies behind it. SetId takes a Uin for
// a person and a group number for a group.
TEST(PanelCardsTest, PanelsDriveBothCardsThroughTheirHoverCardInterface) {
  testing_support::ScopedManualClock timers;
  auto state = std::make_shared<CardState>();
  state->contacts[20001] = {u"张三"_s, 1, 0, 0, 0, 0};
  state->groups[kGroup] = {u"股友会"_s, {}};
  for (auto kind : {homedeck::panels::CardKind::Person, homedeck::panels::CardKind::Group}) {
    auto card = homedeck::cards::NewPanelCard(kind, std::make_shared<FakeCardServices>(state));
    ASSERT_TRUE(card);
    card->SetId(kind == homedeck::panels::CardKind::Person ? 20001 : kGroup);
    card->Refresh();
    card->SetPending(false);
    card->ShowBeside(100, CRect(500, 100, 540, 140));
    EXPECT_TRUE(card->Visible());
    // One second is enough for an idle check, since the card isn't pending and the state's default
    // pointer is off screen.
    timers->advance(1000);
    EXPECT_FALSE(card->Visible());
  }
  // Only the person card asks the server for data; the group card leaves no request.
  EXPECT_EQ(state->requested, std::vector<DWORD>{20001});

  // This interface separates construction from window creation. The object exists first without a
  // window, and Create has to come before Refresh and ShowBeside.
  auto group = homedeck::cards::NewGroupPanelCard(std::make_shared<FakeCardServices>(state));
  EXPECT_FALSE(group->Exists());
  group->Create();
  ASSERT_TRUE(group->Exists());
  group->Refresh(kGroup);
  group->ShowBeside(100, CRect(500, 100, 540, 140));
  EXPECT_TRUE(group->IsVisible());
  group->Hide();
  EXPECT_FALSE(group->IsVisible());
}

}  // namespace
