// The component classes of the message view.
#include "module/talkpane_classes.h"

namespace talkpane {

std::span<const ServedClass> MessageViewClasses() { return {}; }

}  // namespace talkpane
