#include "module/audio_classes.h"

#include "push/audio_push_data_mgr.h"

namespace audio {

std::span<const ServedClass> AudioClasses() {
  static const ServedClass classes[] = {
      Served<CAudioPushDataMgr>(CLSID_CAudioPushDataMgr, u"CAudioPushDataMgr"),
  };
  return classes;
}

}  // namespace audio
