/*
 * Builds the table on the first call and returns a view of that static array, so callers need not
 * copy it.
 */
#include "module/tonejack_classes.h"

#include "component/tonejack_mgr.h"

namespace tonejack {

std::span<const ComModule::ServedClass> TonejackClasses() {
  static const ComModule::ServedClass classes[] = {
      ComModule::AggregableClass<CTonejackMgr, g_moduleLock>(CLSID_CTonejackMgr, u"CTonejackMgr"),
  };
  return classes;
}

}  // namespace tonejack
