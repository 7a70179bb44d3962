// Connector kind 256, an earlier synchronised UDP connector. It needs the relay signature and
// key of the login, which this system's login service does not hand out, so its start always
// fails; connection type 3 is served by kinds 16, 32 and 64.
#pragma once

#include "connectors/connector_common.h"

class ZV_TEST_API CConDSynUdp final : public CConDCommon {
 public:
  explicit CConDSynUdp(ServiceSource services);

  // Always 0, after checking what it would need: a sink and the sync server's address in
  // the listen info.
  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;
  // Nothing runs that could be stopped.
  BOOL Stop() override;
};
