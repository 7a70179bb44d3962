// The matcher of the module's extension agents: selects the agents whose configuration names
// no application type ("strAppType" missing or empty).
#pragma once

#include "interfaces/extension.h"
#include "port/visibility.h"

namespace talkpane {

class ZV_TEST_API CTXFileTransferNotifyExtObjMatch
    : public ComObject<CTXFileTransferNotifyExtObjMatch, SingleThreadCount, DispatchStub<IIMExtensionAgentMatch>> {
 public:
  HRESULT Match(IIMExtensionAgent* agent) override;

 protected:
  ~CTXFileTransferNotifyExtObjMatch() override = default;
};

}  // namespace talkpane
