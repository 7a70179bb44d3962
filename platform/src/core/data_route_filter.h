// The match that selects the receivers of one routed data object: the agent's "route" must
// list the route, and each other string field of its configuration must list the value of
// the data object's string field of the same name.
#pragma once

#include <QString>

#include "common/extension.h"
#include "shared/base_data.h"

namespace core {

class CIMDataRouteFilterMatch
    : public ComObject<CIMDataRouteFilterMatch, SingleThreadCount, DispatchStub<IIMExtensionAgentMatch>> {
 public:
  CIMDataRouteFilterMatch() = default;
  CIMDataRouteFilterMatch(QString route, IBaseData* data);

  // S_OK when the agent's configuration matches, E_FAIL otherwise.
  HRESULT Match(IIMExtensionAgent* agent) override;

 private:
  QString m_route;
  ComPtr<IBaseData> m_data;

 protected:
  ~CIMDataRouteFilterMatch() = default;
};

}  // namespace core
