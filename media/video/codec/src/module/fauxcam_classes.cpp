#include "module/fauxcam_classes.h"

#include "camera/fauxcam_mgr.h"
#include "client/video_center.h"
#include "codec/video_code_mgr.h"
#include "push/video_push_data_mgr.h"

namespace fauxcam {

std::span<const ServedClass> FauxcamClasses() {
  static const ServedClass classes[] = {
      Served<CVideoCodeMgr>(CLSID_CVideoCodeMgr, u"CVideoCodeMgr"),
      Served<CVideoCenter>(CLSID_CVideoCenter, u"CVideoCenter"),
      Served<CVideoPushDataMgr>(CLSID_CVideoPushDataMgr, u"CVideoPushDataMgr"),
      Served<CFauxcamMgr>(CLSID_CFauxcamMgr, u"CFauxcamMgr"),
  };
  return classes;
}

}  // namespace fauxcam
