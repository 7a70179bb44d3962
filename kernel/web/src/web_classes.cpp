// The component classes of the web services.
#include "kernel_classes.h"
#include "web_entry_service.h"

namespace kernel {

std::span<const ServedClass> WebClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CIWebEntryService, u"CIWebEntryService", CreateServed<web_entry::CIWebEntryService>},
  };
  return classes;
}

}  // namespace kernel
