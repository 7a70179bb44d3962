/*
 * Lists the one class served; the table is static so the returned span stays valid.
 */
#include "module/camera_classes.h"

#include "component/camera_mgr.h"

namespace camera {

std::span<const ComModule::ServedClass> CameraClasses() {
  static const ComModule::ServedClass classes[] = {
      ComModule::AggregableClass<CCameraMgr, g_moduleLock>(CLSID_CCameraMgr, u"CCameraMgr"),
  };
  return classes;
}

}  // namespace camera
