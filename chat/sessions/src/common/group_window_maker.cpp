/*
 * Creates the real group window unless a replacement maker is set.
 */
#include <utility>

#include "talkpane/group_window.h"
#include "window/channel_dlg.h"

namespace talkpane {
namespace {

// The function-local static is built on first use, so a maker can be set at any point of program
// start.
GroupWindowMaker& Replacement() {
  static GroupWindowMaker maker;
  return maker;
}

}  // namespace

std::unique_ptr<IGroupWindow> MakeGroupWindow(const ServiceSource& services) {
  if (Replacement()) return Replacement()();
  auto window = std::make_unique<CChannelDlg>(services);
  if (!window->Create(kChannelDlgTemplate, nullptr)) return nullptr;
  return window;
}

void SetGroupWindowMaker(GroupWindowMaker maker) { Replacement() = std::move(maker); }

}  // namespace talkpane
