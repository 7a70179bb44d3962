#include "module/fauxcam_classes.h"

#include "codec/video_code_mgr.h"

namespace fauxcam {

std::span<const ServedClass> FauxcamClasses() {
  static const ServedClass classes[] = {
      Served<CVideoCodeMgr>(CLSID_CVideoCodeMgr, u"CVideoCodeMgr"),
  };
  return classes;
}

}  // namespace fauxcam
