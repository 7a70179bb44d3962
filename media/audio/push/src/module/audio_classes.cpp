#include "module/audio_classes.h"

#include "client/audio_center.h"
#include "push/audio_push_data_mgr.h"

namespace audio {

std::span<const ServedClass> AudioClasses() {
  static const ServedClass classes[] = {
      Served<CAudioPushDataMgr>(CLSID_CAudioPushDataMgr, u"CAudioPushDataMgr"),
      Served<CAudioCenter>(CLSID_CAudioCenter, u"CAudioCenter"),
  };
  return classes;
}

}  // namespace audio
