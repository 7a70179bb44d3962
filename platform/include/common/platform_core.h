// Common's exported start-up functions: the platform file, the published core object and its
// configuration.
#pragma once

#include "interfaces/platform_core.h"
#include "port/visibility.h"

struct IBaseData;

namespace PlatformCore {

// 1 when the current core centre read the platform file; 0 otherwise.
ZV_API BOOL LoadConfigFile(LPCWSTR path);
// 1 and the published core object with one reference; 0 (out untouched) when none.
ZV_API BOOL GetCore(IIMPlatformCore** core);
// 1 and the platform configuration with one reference; 0 otherwise.
ZV_TEST_API BOOL GetPlatformConfig(IBaseData** config);
// Loads every file listed under "core-configs" of the platform file, in document order.
ZV_API BOOL LoadCoreConfigs();

}  // namespace PlatformCore
