// The component classes of the tray icon.
#include "icon/notibar.h"
#include "icon/notibar_factory.h"
#include "module/notibar_classes.h"

namespace notibar {

using ComModule::AggregableClass;

// The returned span only points at the array, which is static so that it outlives the call; it is
// built on first use.
std::span<const ServedClass> IconClasses() {
  static const ServedClass classes[] = {
      AggregableClass<CNotibar, g_moduleLock>(CLSID_CNotibar, u"CNotibar"),
      {&CLSID_CNotibarFactory, u"CNotibarFactory", ComModule::CreateLocked<CNotibarFactory, g_moduleLock>},
  };
  return classes;
}

}  // namespace notibar
