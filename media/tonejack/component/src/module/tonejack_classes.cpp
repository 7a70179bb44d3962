#include "module/tonejack_classes.h"

#include "component/tonejack_mgr.h"

namespace tonejack {

std::span<const ServedClass> TonejackClasses() {
  static const ServedClass classes[] = {
      Served<CTonejackMgr>(CLSID_CTonejackMgr, u"CTonejackMgr"),
  };
  return classes;
}

}  // namespace tonejack
