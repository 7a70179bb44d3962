// The log of the one-to-one picture transfer.
#pragma once

#include <QString>

#include "core/msg_log.h"

namespace c2cpic {

inline void Log(LONG level, const QString& text) { msglog::Write(level, u"c2cimgLog", text); }

}  // namespace c2cpic
