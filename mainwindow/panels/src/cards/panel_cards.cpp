/*
 * Adapts the contact and group card windows to the interfaces the panels work with. One template
 * serves the person and group cards of NewPanelCard, with the id member as a template argument,
 * and a separate class serves the group panel. The two differ in creation: NewPanelCard makes the
 * window at once, while the group panel's card starts without one and waits for Create. Setting an
 * id in the template loads nothing until Refresh is called.
 */
#include "cards/panel_cards.h"

#include "cards/card_services.h"
#include "cards/contact_card.h"
#include "cards/group_mini_card.h"

namespace homedeck::cards {
namespace {

// Reloads a card for its id; a person card also asks the server for the contact again.
void Reload(CMiniCard& card) { card.Refresh(TRUE); }
// Overload resolution picks the right reload for the template below, since the two cards' Refresh
// methods take different arguments.
void Reload(CGroupMiniCard& card) { card.Refresh(); }

// A panel's hover card over a card window whose member `kIdMember` holds what it shows.
template <typename Card, auto kIdMember>
class HoverCardOver final : public panels::HoverCard {
 public:
  explicit HoverCardOver(std::shared_ptr<CardServices> services) : m_card(std::move(services)) {}
  bool Create() { return m_card.CreateCard() != FALSE; }

  // The pointer to member selects the field, m_uin for a person and m_group for a group, so one
  // body writes either.
  void SetId(DWORD id) override { m_card.*kIdMember = id; }
  DWORD Id() const override { return m_card.*kIdMember; }
  void SetPending(bool pending) override { m_card.m_pending = pending; }
  bool Hovered() const override { return m_card.m_hovered; }
  bool Visible() const override { return m_card.IsWindowVisible() != FALSE; }
  void Refresh() override {
    Reload(m_card);
    // Repaints at once instead of waiting for the next paint message, so the new contents are
    // drawn before the card is shown.
    m_card.UpdateWindow();
  }
  void ShowBeside(int top, const CRect& anchor) override { m_card.ShowBeside(top, anchor); }
  void Hide() override { m_card.HideCard(); }

 private:
  Card m_card;
};

using PersonCard = HoverCardOver<CMiniCard, &CMiniCard::m_uin>;
using GroupHoverCard = HoverCardOver<CGroupMiniCard, &CGroupMiniCard::m_group>;

// Here the caller controls the window's lifetime: it can ask Exists and call Create when needed.
// Refresh takes the group directly, so storing the number, loading and repainting happen in one
// call.
class GroupPanelCard final : public group::GroupCard {
 public:
  explicit GroupPanelCard(std::shared_ptr<CardServices> services) : m_card(std::move(services)) {}

  bool Exists() const override { return m_card.GetSafeHwnd() != nullptr; }
  // The result is dropped; Exists tells afterwards whether the window was made.
  void Create() override { (void)m_card.CreateCard(); }
  bool IsVisible() const override { return m_card.IsWindowVisible() != FALSE; }
  void Hide() override { m_card.HideCard(); }
  void Refresh(DWORD group) override {
    m_card.m_group = group;
    m_card.Refresh();
    m_card.UpdateWindow();
  }
  void ShowBeside(int top, const CRect& anchor) override { m_card.ShowBeside(top, anchor); }
  bool PointerOver() const override { return m_card.m_hovered; }
  void SetPending(bool pending) override { m_card.m_pending = pending; }

 private:
  CGroupMiniCard m_card;
};

template <typename Card>
std::unique_ptr<panels::HoverCard> Made(std::shared_ptr<CardServices> services) {
  auto card = std::make_unique<Card>(std::move(services));
  // A card without a window is destroyed here, so a non-null result means its window was made.
  if (!card->Create()) return nullptr;
  return card;
}

}  // namespace

// Any kind other than Person gives a group card.
std::unique_ptr<panels::HoverCard> NewPanelCard(panels::CardKind kind, std::shared_ptr<CardServices> services) {
  return kind == panels::CardKind::Person ? Made<PersonCard>(std::move(services))
                                          : Made<GroupHoverCard>(std::move(services));
}

std::unique_ptr<panels::HoverCard> NewPanelCard(panels::CardKind kind) {
  return NewPanelCard(kind, NewCoreCardServices());
}

std::unique_ptr<group::GroupCard> NewGroupPanelCard(std::shared_ptr<CardServices> services) {
  return std::make_unique<GroupPanelCard>(std::move(services));
}

std::unique_ptr<group::GroupCard> NewGroupPanelCard() { return NewGroupPanelCard(NewCoreCardServices()); }

}  // namespace homedeck::cards
