/*
 * Lists the classes this module can create, each with its class id and name and all tied to the
 * same g_moduleLock.
 */
#include "module/fauxcam_classes.h"

#include "camera/fauxcam_mgr.h"
#include "client/video_center.h"
#include "codec/video_code_mgr.h"
#include "push/video_push_data_mgr.h"

namespace fauxcam {

std::span<const ComModule::ServedClass> FauxcamClasses() {
  // Must be static: the returned span only points at the array and would dangle otherwise.
  static const ComModule::ServedClass classes[] = {
      ComModule::AggregableClass<CVideoCodeMgr, g_moduleLock>(CLSID_CVideoCodeMgr, u"CVideoCodeMgr"),
      ComModule::AggregableClass<CVideoCenter, g_moduleLock>(CLSID_CVideoCenter, u"CVideoCenter"),
      ComModule::AggregableClass<CVideoPushDataMgr, g_moduleLock>(CLSID_CVideoPushDataMgr, u"CVideoPushDataMgr"),
      ComModule::AggregableClass<CFauxcamMgr, g_moduleLock>(CLSID_CFauxcamMgr, u"CFauxcamMgr"),
  };
  return classes;
}

}  // namespace fauxcam
