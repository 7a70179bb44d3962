// Services and objects that the code of the built modules asks for but that no built module
// serves yet: the modules that will serve them are still to come, or (with no class named)
// nothing in the system serves them and the callers take the failed look-up in their stride.
// The shipped-configuration test checks the list against the modules: an entry whose class a
// built module now serves must go, and the class be declared instead.
#pragma once

#include <QString>
#include <QStringList>

#include "port/com.h"

namespace testing_config {

struct UnservedLookUp {
  IID id;
  const char16_t* interfaceName;
  const char16_t* servingClass;  // null: no module of the system serves it
};

inline constexpr UnservedLookUp kUnservedLookUps[] = {
    {"{A81C56FD-A4DD-493E-B3B6-AB67F72C1BED}"_guid, u"IGroupFingerQuery", nullptr},
};

// The core's failed look-up reports (testing_log::failedLookUps) less those of the list.
inline QStringList UnexpectedLookUps(const QStringList& failedLookUps) {
  QStringList unexpected;
  for (const QString& text : failedLookUps) {
    bool listed = false;
    for (const UnservedLookUp& entry : kUnservedLookUps) listed = listed || text.contains(entry.id.ToString());
    if (!listed) unexpected << text;
  }
  return unexpected;
}

}  // namespace testing_config
