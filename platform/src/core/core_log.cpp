/*
 * Builds the core's log lines; the look-up variant composes its text and hands it to LogLine.
 */
#include "core_log.h"

#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace core {

void LogLine(const char16_t* tag, const QString& text) {
  // Passed as the argument of a fixed format, so a percent sign in the text stays plain text.
  ModuleLog::Write(u"-", 0, u"--", 2, tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}

void LogFailedLookUp(LookUpKind kind, const GUID& id, LookUpFailure failure) {
  const QString what = kind == LookUpKind::Service ? u"service"_s : u"object"_s;
  const QString why = failure == LookUpFailure::NotConfigured ? u"not configured"_s : u"not made"_s;
  LogLine(u"LookUp", what + u' ' + id.ToString() + u' ' + why);
}

}  // namespace core
