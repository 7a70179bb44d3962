// The connection manager: makes channels and client-server processors.
#pragma once

#include "component_object.h"
#include "interfaces/cs_processor.h"

// Serves IIMConnectionMgr over the shared component base; the private destructor leaves the end of
// an instance to its reference count.
class CIMConnectionMgr final : public CComponentObject<CIMConnectionMgr, DispatchStub<IIMConnectionMgr>> {
 public:
  HRESULT CreateCSProcessor(IIMCSProcessorForLogin** processor) override;
  HRESULT CreateChannel(LONG type, IIMChannel** channel) override;

 private:
  ~CIMConnectionMgr() override = default;
};
