/*
 * Names the exception now being handled by throwing it again and sorting it by type.
 */
#include "sqlite/caught_error.h"

#include "storage/sqlite.h"

namespace sqlite_wrapper {

QString CaughtErrorText() {
  try {
    throw;
  } catch (const CppSQLite3Exception& e) {
    return QString::fromUtf8(e.errorMessage());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace sqlite_wrapper
