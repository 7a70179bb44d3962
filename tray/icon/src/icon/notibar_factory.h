// Makes tray icons already bound to their sink, with the refresh running.
#pragma once

#include "interfaces/platform_core.h"
#include "interfaces/tray.h"
#include "port/com.h"

namespace notibar {

class CNotibarFactory
    : public ComObject<CNotibarFactory, SingleThreadCount, DispatchStub<ITrayIconFactory>, DispatchStub<IIMObject>> {
 public:
  CNotibarFactory() = default;

  HRESULT CreateTrayIcon(ITrayIconSink* sink, ITrayIcon** icon) override;
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }

 protected:
  ~CNotibarFactory() override = default;
};

}  // namespace notibar
