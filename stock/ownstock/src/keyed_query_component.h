// The component around one per-key own-stock query (see CKeyedQuery): its services come from
// the platform core unless a test gives others, and its stop tells the waiters -6 and drops
// later answers. Main thread only.
#pragma once

#include <utility>

#include "interfaces/platform_core.h"
#include "keyed_query.h"
#include "shared/service_source.h"

namespace stock {

template <typename Derived, typename Interface>
class CKeyedQueryComponent : public ComObject<Derived, SingleThreadCount, Interface, DispatchStub<IIMObject>> {
 public:
  void SetServiceSource(ServiceSource source) { m_query.SetServiceSource(std::move(source)); }

  // IIMObject
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override {
    m_query.Stop();
    return S_OK;
  }

 protected:
  CKeyedQueryComponent(const KeyedQueryKind& kind, CKeyedQuery::StoreHandler store,
                       CKeyedQuery::AnnounceHandler announce)
      : m_query(kind, std::move(store), std::move(announce)) {}
  ~CKeyedQueryComponent() override = default;

  CKeyedQuery m_query;
};

}  // namespace stock
