/*
 * Lists the module's component classes with their CLSIDs and names, all counted by one module
 * lock.
 */
#include "module/audio_classes.h"

#include "client/audio_center.h"
#include "devices/audio_device_mgr.h"
#include "push/audio_push_data_mgr.h"

namespace audio {

std::span<const ComModule::ServedClass> AudioClasses() {
  // Static, because the returned span only refers to the table and must outlive the call.
  static const ComModule::ServedClass classes[] = {
      ComModule::AggregableClass<CAudioPushDataMgr, g_moduleLock>(CLSID_CAudioPushDataMgr, u"CAudioPushDataMgr"),
      ComModule::AggregableClass<CAudioCenter, g_moduleLock>(CLSID_CAudioCenter, u"CAudioCenter"),
      ComModule::AggregableClass<CAudioDeviceMgr, g_moduleLock>(CLSID_CAudioDeviceMgr, u"CAudioDeviceMgr"),
  };
  return classes;
}

}  // namespace audio
