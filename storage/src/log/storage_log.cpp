/*
 * Passes storage's log lines unchanged to the shared text log writer.
 */
#include "log/storage_log.h"

#include "shared/text_log.h"

namespace StorageLog {

void Write(int level, const char16_t* tag, const QString& text) { TextLog::Write(level, tag, text); }

}  // namespace StorageLog
