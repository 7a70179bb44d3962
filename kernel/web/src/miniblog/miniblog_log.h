// The log of the miniblog manager and its item store.
#pragma once

#include <QString>

#include "info/info_common.h"

namespace miniblog {

inline constexpr const char16_t* kMiniBlogLogTag = u"MBLog";

inline void Log(const QString& text) { contacts::InfoLog::Write(contacts::InfoLog::kNormal, kMiniBlogLogTag, text); }

}  // namespace miniblog
