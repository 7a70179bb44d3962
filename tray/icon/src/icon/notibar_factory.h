// Makes tray icons already bound to their sink, with the refresh running.
#pragma once

#include "interfaces/platform_core.h"
#include "interfaces/tray.h"
#include "port/com.h"

namespace notibar {

class CNotibarFactory
    : public ComObject<CNotibarFactory, SingleThreadCount, DispatchStub<ITrayIconFactory>, IdleIMObject> {
 public:
  CNotibarFactory() = default;

  HRESULT CreateTrayIcon(ITrayIconSink* sink, ITrayIcon** icon) override;

 protected:
  ~CNotibarFactory() override = default;
};

}  // namespace notibar
