// The component classes of the message view.
#include "module/talkpane_classes.h"
#include "objects/rich_file_link.h"
#include "objects/rich_pic_obj.h"
#include "objects/rich_sys_face.h"
#include "objects/sys_face_draw.h"

namespace talkpane {

std::span<const ServedClass> MessageViewClasses() {
  // The view makes its in-text objects itself; only the face service is made by identifier.
  static const ServedClass classes[] = {
      {&CLSID_CRichPicObj, u"CRichPicObj", nullptr},
      {&CLSID_CSysFaceDraw, u"CSysFaceDraw", CreateServed<CSysFaceDraw>},
      {&CLSID_CRichSysFace, u"CRichSysFace", nullptr},
      {&CLSID_CRichFileLink, u"CRichFileLink", nullptr},
  };
  return classes;
}

}  // namespace talkpane
