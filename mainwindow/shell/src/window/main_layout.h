// Where the main window puts its controls: the fixed places of the signed-in view and the
// layout for a client size, as pure functions the window and its tests share.
#pragma once

#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::layout {

inline constexpr CSize kInitialSize{672, 566};
inline constexpr CRect kMainTabRect{1, 104, 236, 133};
inline constexpr CRect kSubTabRect{2, 138, 106, 162};
inline constexpr CRect kHeadRect{7, 26, 58, 77};
inline constexpr CRect kLongNickRect{60, 51, 261, 67};
inline constexpr CRect kNameRect{60, 33, 134, 48};
inline constexpr CRect kStatusButtonRect{176, 32, 193, 46};
inline constexpr CRect kStatusTextRect{135, 33, 175, 48};
inline constexpr CRect kSearchRect{14, 143, 253, 161};
inline constexpr CRect kCreateDiscussionRect{173, 138, 237, 157};
inline constexpr CRect kCaptionRect{8, 9, 150, 26};
inline constexpr int kLeftColumnWidth = 265;
inline constexpr int kRightColumnLeft = 272;

// The places of one layout pass, in client coordinates.
struct MainLayout {
  // Bottom row: menu 6073, web site 6065, settings 6074, message manager 6064, create group
  // 6288, find 6034.
  CRect menu;
  CRect webSite;
  CRect settings;
  CRect messageManager;
  CRect createGroup;
  CRect find;
  CRect questionBox;
  // Handed to the buddy and group panels' layout (left, top, right, bottom).
  CRect panelArea;
  CRect mainTabs;
  CRect groupHall;
  CRect searchBox;
  // The strip of the right-column toggle (also its hot rectangle).
  CRect toggle;
  // The stock panel's area; none while the right column is collapsed.
  std::optional<CRect> stockPanel;
};

// `tabs` is where the main tabs are now (they keep their top and bottom).
ZV_TEST_API MainLayout ComputeLayout(const CRect& client, bool collapsed, bool contactTab, const CRect& tabs,
                                     bool questionHasText);

// Panel area and search box after a click on a main tab (the contacts tab places both lower).
struct TabPlaces {
  CRect panelArea;
  CRect searchBox;
};
ZV_TEST_API TabPlaces TabSwitchPlaces(const CRect& client, bool collapsed, bool contactTab);

// Where the own card opens (screen coordinates): left of the main window `window` when there
// is room for its width, else right of it; its top level with the head picture's top.
ZV_TEST_API CRect OwnCardPlace(const CRect& window, CSize card, LONG headTop);

// The smallest size the window can be dragged to.
ZV_TEST_API CSize MinimumTrackSize(bool collapsed);

// The text key that names an own status; empty for an unknown value.
ZV_TEST_API QString StatusTextKey(WORD status);

}  // namespace homedeck::layout
