#include "talkpane/group_window.h"

namespace talkpane {

std::unique_ptr<IGroupWindow> MakeGroupWindow() { return nullptr; }

}  // namespace talkpane
