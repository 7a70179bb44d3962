#include <utility>

#include "talkpane/group_window.h"
#include "window/channel_dlg.h"

namespace talkpane {
namespace {

GroupWindowMaker& replacement() {
  static GroupWindowMaker maker;
  return maker;
}

}  // namespace

std::unique_ptr<IGroupWindow> MakeGroupWindow(const ServiceSource& services) {
  if (replacement()) return replacement()();
  auto window = std::make_unique<CChannelDlg>(services);
  if (!window->Create(kChannelDlgTemplate, nullptr)) return nullptr;
  return window;
}

void SetGroupWindowMaker(GroupWindowMaker maker) { replacement() = std::move(maker); }

}  // namespace talkpane
