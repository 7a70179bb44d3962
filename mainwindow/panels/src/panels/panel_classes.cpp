// The component classes of this part of Homedeck.
#include "manager/homedeck_classes.h"

namespace homedeck {

std::span<const ServedClass> PanelClasses() { return {}; }

}  // namespace homedeck
