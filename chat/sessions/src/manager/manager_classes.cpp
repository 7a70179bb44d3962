// The component classes of the session manager and the chat settings.
#include "module/talkpane_classes.h"

namespace talkpane {

std::span<const ServedClass> ManagerClasses() { return {}; }

}  // namespace talkpane
