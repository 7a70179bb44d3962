#include "module/audio_classes.h"

#include "client/audio_center.h"
#include "devices/audio_device_mgr.h"
#include "push/audio_push_data_mgr.h"

namespace audio {

std::span<const ServedClass> AudioClasses() {
  static const ServedClass classes[] = {
      Served<CAudioPushDataMgr>(CLSID_CAudioPushDataMgr, u"CAudioPushDataMgr"),
      Served<CAudioCenter>(CLSID_CAudioCenter, u"CAudioCenter"),
      Served<CAudioDeviceMgr>(CLSID_CAudioDeviceMgr, u"CAudioDeviceMgr"),
  };
  return classes;
}

}  // namespace audio
