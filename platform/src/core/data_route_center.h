// The data route centre: offers a data object to the receivers of a route one after
// another, highest level first, until one keeps it and later passes it on or ends it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "common/extension.h"
#include "common/platform_core.h"
#include "interfaces/data_route.h"

namespace core {

class CIMDataRouteCenter : public ComObject<CIMDataRouteCenter, SingleThreadCount, IIMDataRouteCenter, IdleIMObject> {
 public:
  HRESULT Route(LPCWSTR route, IBaseData* data, IUnknown* extra, IIMDataRouteReceiver* done) override;
  HRESULT Cancel(LPCWSTR route, IBaseData* data, IUnknown* extra) override;
  HRESULT Next(LPCWSTR route, IBaseData* data, IUnknown* extra) override;

 private:
  struct Delivery {
    ComPtr<IBaseData> data;                            // keeps the key of the route's map alive
    std::vector<ComPtr<IIMExtensionAgent>> receivers;  // highest level first
    std::size_t position = 0;
    ComPtr<IIMDataRouteReceiver> done;
  };
  using Deliveries = std::map<IBaseData*, std::shared_ptr<Delivery>>;

  // The receivers that match, ordered by level; agents without "level" are left out.
  static std::vector<ComPtr<IIMExtensionAgent>> ReceiversFor(const QString& route, IBaseData* data);
  std::shared_ptr<Delivery> Pending(const QString& route, IBaseData* data);
  // Offers the data from the delivery's position on; receivers that fail or that have no
  // receiver object are passed over; the end of the list ends the delivery.
  HRESULT Deliver(const QString& route, const std::shared_ptr<Delivery>& delivery, IUnknown* extra);
  // Removes the delivery and calls its completion call-back.
  void Finish(const QString& route, const std::shared_ptr<Delivery>& delivery, IUnknown* extra);

  std::map<QString, Deliveries> m_routes;

 protected:
  ~CIMDataRouteCenter() = default;
};

}  // namespace core
