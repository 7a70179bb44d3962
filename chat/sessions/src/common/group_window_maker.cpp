#include <utility>

#include "talkpane/group_window.h"

namespace talkpane {
namespace {

GroupWindowMaker& replacement() {
  static GroupWindowMaker maker;
  return maker;
}

}  // namespace

// The lecture window itself is not part of this module yet: without a replacement no group
// window opens.
std::unique_ptr<IGroupWindow> MakeGroupWindow() { return replacement() ? replacement()() : nullptr; }

void SetGroupWindowMaker(GroupWindowMaker maker) { replacement() = std::move(maker); }

}  // namespace talkpane
