// The hover cards as the panels use them: the buddy and recent panels' person and group cards,
// and the group panel's card.
#pragma once

#include <memory>

#include "buddy/panel_parts.h"
#include "group/group_card.h"
#include "port/visibility.h"

namespace homedeck::cards {

class CardServices;

// A person card (CMiniCard) or group card (CGroupMiniCard) with its window made; null when
// the window cannot be made.
ZV_TEST_API std::unique_ptr<panels::HoverCard> NewPanelCard(panels::CardKind kind,
                                                            std::shared_ptr<CardServices> services);
ZV_TEST_API std::unique_ptr<panels::HoverCard> NewPanelCard(panels::CardKind kind);
// The group panel's card over CGroupMiniCard.
ZV_TEST_API std::unique_ptr<group::GroupCard> NewGroupPanelCard(std::shared_ptr<CardServices> services);
ZV_TEST_API std::unique_ptr<group::GroupCard> NewGroupPanelCard();

}  // namespace homedeck::cards
