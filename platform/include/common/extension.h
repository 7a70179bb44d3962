// Match objects of Common that select extension agents by their configured type.
#pragma once

#include <QString>

#include "interfaces/extension.h"
#include "port/visibility.h"

namespace PlatformCore {

// A match that selects agents whose configuration holds an "info" child with that "type":
// compared as an identifier for the GUID form, as exact text otherwise.
ZV_API void CreateTypeMatch(const GUID* type, IIMExtensionAgentMatch** match);
ZV_API void CreateTypeMatch(const QString& type, IIMExtensionAgentMatch** match);
ZV_API void CreateTypeMatch(int type, IIMExtensionAgentMatch** match);

}  // namespace PlatformCore
