// Files that hold one user's data.
#pragma once

#include <string>

#include "port/visibility.h"

namespace port {

// Creates an empty file at the native path that only its owner may read or write. An
// existing file or symbolic link is left as it is; false then, or when it cannot be made.
ZV_API bool CreatePrivateFile(const std::string& path);

}  // namespace port
