// Precompiled header: the standard library and Qt basics only, never project headers.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#endif
