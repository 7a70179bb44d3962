// The component classes of the chat sessions.
#include "module/talkpane_classes.h"

namespace talkpane {

std::span<const ServedClass> SessionClasses() { return {}; }

}  // namespace talkpane
