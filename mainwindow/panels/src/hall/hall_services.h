// What the group hall asks of other services: the hall page's address from the main-window
// settings and the opening of a chosen group's chat. The platform form looks them up at each
// use; tests hand in their own.
#pragma once

#include <memory>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"

namespace homedeck::hall {

class HallServices {
 public:
  virtual ~HallServices() = default;
  // The setting "GroupBoxUrl"; empty without the settings service.
  virtual QString GroupBoxUrl() = 0;
  // Opens the group's chat window (or offers to join); does nothing without the service.
  virtual void OpenGroupChat(DWORD group, HWND parent) = 0;
};

// Over `services`, the platform core's when none is given.
std::unique_ptr<HallServices> NewPlatformHallServices(ServiceSource services = PlatformService);

}  // namespace homedeck::hall
