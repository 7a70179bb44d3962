#include "lists/mini_card_views.h"

namespace homedeck::stock {

namespace {
MiniCardViewsFactory& Factory() {
  static MiniCardViewsFactory factory;
  return factory;
}
}  // namespace

void SetMiniCardViewsFactory(MiniCardViewsFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<MiniCardViews> MakeMiniCardViews() { return Factory() ? Factory()() : nullptr; }

}  // namespace homedeck::stock
