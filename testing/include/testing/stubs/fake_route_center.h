// The data route centre as tests watch it: every routed item is kept (with the behaviour
// record the extra object carries, if any), and so is the route of every completed request;
// with a receiver set, each item is handed on to it as the route would.
#pragma once

#include <vector>

#include <QString>

#include "interfaces/data_route.h"
#include "shared/base_data.h"

namespace testing_stubs {

class FakeRouteCenter final : public ComObject<FakeRouteCenter, SingleThreadCount, IIMDataRouteCenter> {
 public:
  struct Routed {
    QString route;
    ComPtr<IBaseData> item;
    ComPtr<IBaseData> behaviour;  // the extra object as a data record
    bool withExtra;
  };
  std::vector<Routed> routed;
  std::vector<QString> cancelled;  // the routes of every Cancel, in order
  ComPtr<IIMDataRouteReceiver> receiver;

  HRESULT Route(LPCWSTR route, IBaseData* item, IUnknown* extra, IIMDataRouteReceiver*) override {
    ComPtr<IBaseData> behaviour;
    if (extra) (void)extra->QueryInterface(behaviour.Put());
    routed.push_back({QString::fromUtf16(route), ComPtr<IBaseData>(item), behaviour, extra != nullptr});
    if (receiver) (void)receiver->OnRouteData(route, item, extra);
    return S_OK;
  }
  HRESULT Cancel(LPCWSTR route, IBaseData*, IUnknown*) override {
    cancelled.push_back(QString::fromUtf16(route));
    return S_OK;
  }
  HRESULT Next(LPCWSTR, IBaseData*, IUnknown*) override { return S_OK; }

 private:
  ~FakeRouteCenter() = default;
};

}  // namespace testing_stubs
