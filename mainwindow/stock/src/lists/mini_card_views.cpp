/*
 * Passes the factory, and each request for views, on to the InstalledMaker for that factory type.
 */
#include "lists/mini_card_views.h"

#include "charts/installed_maker.h"

namespace homedeck::stock {

void SetMiniCardViewsFactory(MiniCardViewsFactory factory) {
  InstalledMaker<MiniCardViewsFactory>::Install(std::move(factory));
}

std::unique_ptr<MiniCardViews> MakeMiniCardViews() { return InstalledMaker<MiniCardViewsFactory>::Make(); }

}  // namespace homedeck::stock
