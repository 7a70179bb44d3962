// The module files Common loads (component modules and data-filter libraries). Each stays
// loaded for the life of the process: objects and procedures handed out from it may be used
// until the very end.
#pragma once

#include <QString>

namespace port {
class Module;
}

namespace services {

// The module loaded from `path` (loaded now when it is not yet), or null when it cannot be
// loaded. Main thread.
const port::Module* LoadedModule(const QString& path);

}  // namespace services
