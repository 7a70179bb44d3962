// What the stock panel and its parts ask of the platform: services and event registrations
// through the core object, the objects registered under an extension point, whether the user
// is online, configuration texts and the main window's message box. The platform-backed core
// looks everything up at each use; tests hand in their own.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_lookup.h"

struct IBaseData;
class CWnd;

namespace homedeck::stock {

class ZV_TEST_API StockPanelCore : public ServiceLookup {
 public:
  ~StockPanelCore() override = default;

  virtual bool RegisterExtension(REFGUID point, IBaseData* filter, IUnknown* sink) = 0;
  virtual bool UnregisterExtension(REFGUID point, IUnknown* sink) = 0;
  // The objects registered under the extension point that answer `riid`, in order.
  virtual std::vector<ComPtr<IUnknown>> Extensions(REFGUID point, REFIID riid) = 0;
  // The signed-in user is online.
  virtual bool SelfOnline() = 0;
  // A configuration text by key.
  virtual QString Text(const QString& key) = 0;
  // The main window's skinned message box (caption "提示"): S_OK for OK or yes; E_FAIL
  // otherwise and when the main window's service is missing.
  virtual HRESULT MessageBox(const QString& text, UINT kind) = 0;
};

// Over `services` (the platform core's when none is given) and the core's extension points.
ZV_TEST_API std::shared_ptr<StockPanelCore> NewPlatformStockPanelCore(ServiceSource services = PlatformService);

}  // namespace homedeck::stock
