/*
 * Pairs each source's class id with its creator in a static table, so the returned span stays
 * valid; both creators count on g_moduleLock.
 */
#include "module/grabfilter_classes.h"

#include "interfaces/grabfilter.h"
#include "sources/bmp_source.h"
#include "sources/pcm_source.h"

namespace grabfilter {

std::span<const ComModule::ServedClass> GrabfilterClasses() {
  static const ComModule::ServedClass classes[] = {
      {&CLSID_CPCMSource, u"CPCMSource", ComModule::CreateLocked<CPCMSource, g_moduleLock>},
      {&CLSID_CBMPSource, u"CBMPSource", ComModule::CreateLocked<CBMPSource, g_moduleLock>},
  };
  return classes;
}

}  // namespace grabfilter
