/*
 * Joins the separately built panes into the one set the main window talks to. Calls that name a
 * pane go to the group panes for the group and discussion lists and to the wrapped buddy panes
 * otherwise, while Layout and HideAll reach both. The own card is a separate window: the object
 * exists from construction, but its window only after CreateOwnCard succeeds.
 */
#include "buddy/buddy_panes.h"
#include "cards/contact_card.h"
#include "cards/panel_cards.h"
#include "group/group_panes.h"
#include "panel/stock_panel_core.h"
#include "panel/stock_panes.h"
#include "panels/main_panels_factory.h"

namespace homedeck {

MainPanelSet::MainPanelSet(std::unique_ptr<BuddyPanes> buddy, std::unique_ptr<GroupPanes> group,
                           std::unique_ptr<CMiniCard> ownCard)
    : ForwardingPanels(std::move(buddy)), m_group(std::move(group)), m_ownCard(std::move(ownCard)) {}

MainPanelSet::~MainPanelSet() = default;

// The group page's lists only: the stand-in group lists below must never be made.
void MainPanelSet::CreateGroupPanel(CWnd* parent) { m_group->CreateGroupPanel(parent); }

void MainPanelSet::Layout(const CRect& area) {
  Rest().Layout(area);
  m_group->Layout(area);
}

void MainPanelSet::Show(Pane pane, bool visible) {
  if (IsGroupPane(pane))
    m_group->Show(pane, visible);
  else
    Rest().Show(pane, visible);
}

void MainPanelSet::Focus(Pane pane) {
  if (IsGroupPane(pane))
    m_group->Focus(pane);
  else
    Rest().Focus(pane);
}

void MainPanelSet::HideAll() {
  Rest().HideAll();
  m_group->HideAll();
}

void MainPanelSet::JoinHallGroup() { m_group->JoinHallGroup(); }

void MainPanelSet::SelectRow(Pane pane, DWORD key) {
  if (IsGroupPane(pane))
    m_group->SelectRow(pane, key);
  else
    Rest().SelectRow(pane, key);
}

// The group page seeds the picker with the signed-in user's Uin, which is `self`.
void MainPanelSet::CreateDiscussion(DWORD /*self*/) { m_group->CreateDiscussion(); }

// Tests for the card's window, not for the object, which m_ownCard must hold throughout.
bool MainPanelSet::OwnCardExists() const { return m_ownCard->GetSafeHwnd() != nullptr; }

void MainPanelSet::CreateOwnCard(DWORD uin) {
  if (OwnCardExists()) return;
  // The mode and uin are set before the window is created, and the card is filled only if creation
  // worked. After a failure a later call can try again, because OwnCardExists still says no.
  m_ownCard->m_compact = true;
  m_ownCard->m_uin = uin;
  if (m_ownCard->CreateCard()) m_ownCard->Refresh(TRUE);
}

// The existence test comes first so that a card without a window is never asked for its
// visibility.
bool MainPanelSet::OwnCardVisible() const { return OwnCardExists() && m_ownCard->IsWindowVisible(); }

// The card holds itself open while its keep-open timer runs.
bool MainPanelSet::OwnCardHeld() const { return m_ownCard->m_keepOpen != 0; }

CRect MainPanelSet::OwnCardRect() const {
  // Stays empty when the card has no window.
  CRect rect;
  if (OwnCardExists()) m_ownCard->GetWindowRect(&rect);
  return rect;
}

void MainPanelSet::ShowOwnCard(const CRect& place) {
  if (!OwnCardExists()) return;
  // SWP_NOACTIVATE shows the card without taking activation from the window in use.
  m_ownCard->SetWindowPos(HWND_NOTOPMOST, place.left, place.top, place.Width(), place.Height(),
                          SWP_SHOWWINDOW | SWP_NOACTIVATE);
  m_ownCard->Refresh(TRUE);
}

void MainPanelSet::HideOwnCard() { m_ownCard->HideCard(); }

std::unique_ptr<MainPanelSet> NewMainPanels() {
  // The layers are built from the inside out: placeholders, the stock panes around them, then the
  // buddy panels around both. The callback makes a hover card of the kind asked for.
  auto buddy = NewBuddyPanels(stock::NewStockPanes(NewPlaceholderPanels(), stock::NewPlatformStockPanelCore()), nullptr,
                              [](panels::CardKind kind) { return cards::NewPanelCard(kind); });
  return std::make_unique<MainPanelSet>(std::move(buddy), std::make_unique<GroupPanes>(),
                                        std::make_unique<CMiniCard>());
}

}  // namespace homedeck
