// Match objects of Common that select extension agents by their configured type.
#pragma once

#include <QString>

#include "interfaces/extension.h"

namespace PlatformCore {

// A match that selects agents whose configuration holds an "info" child with that "type":
// compared as an identifier for the GUID form, as exact text otherwise.
void CreateTypeMatch(const GUID* type, IIMExtensionAgentMatch** match);
void CreateTypeMatch(const QString& type, IIMExtensionAgentMatch** match);
void CreateTypeMatch(int type, IIMExtensionAgentMatch** match);

}  // namespace PlatformCore
