// The component classes of this area.
#include "frame/exit_flow.h"
#include "frame/post_login_flow.h"
#include "frame/sundrix_classes.h"

namespace sundrix {

std::span<const ServedClass> FrameClasses() {
  static const ServedClass classes[] = {
      Served<CPostLoginFlow>(CLSID_CPostLoginFlow, u"CPostLoginFlow"),
      Served<CExitFlow>(CLSID_CExitFlow, u"CExitFlow"),
  };
  return classes;
}

}  // namespace sundrix
