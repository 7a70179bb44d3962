// The channel manager's log lines, under its tag.
#pragma once

#include "shared/module_log.h"

namespace peerway::channel_mgr {

inline constexpr char16_t kLogTag[] = u"LongCnnChannelMgr";

template <typename... Args>
void Log(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, format, args...);
}

}  // namespace peerway::channel_mgr
