// Storage's registry and info storage as test cores configure them.
#pragma once

#include <vector>

#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "testing/core/test_core.h"

namespace testing_core {

// Both identifiers must match the classes that libStorage.so makes, or the core cannot create the
// components.
inline constexpr CLSID kStorageRegistry = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
inline constexpr CLSID kStorageInfo = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;

// The module is given as a file name, so the core loads libStorage.so instead of using a linked
// entry point.
inline std::vector<CoreComponent> StorageComponents() {
  return {{QStringLiteral("Registry"), kStorageRegistry, QStringLiteral("libStorage.so"), {uuidof<IIMRegistry>()}},
          {QStringLiteral("InfoStorage"), kStorageInfo, QStringLiteral("libStorage.so"), {uuidof<IIMInfoStorage>()}}};
}

}  // namespace testing_core
