#include "module/camera_classes.h"

#include "component/camera_mgr.h"

namespace camera {

std::span<const ServedClass> CameraClasses() {
  static const ServedClass classes[] = {
      Served<CCameraMgr>(CLSID_CCameraMgr, u"CCameraMgr"),
  };
  return classes;
}

}  // namespace camera
