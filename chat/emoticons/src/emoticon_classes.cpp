// The component classes of the emoticons.
#include "facestore/custom_face_mgr.h"
#include "module/talkpane_classes.h"

namespace talkpane {

std::span<const ServedClass> EmoticonClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CCustomFaceMgr, u"CCustomFaceMgr", CreateServed<CCustomFaceMgr>},
  };
  return classes;
}

}  // namespace talkpane
