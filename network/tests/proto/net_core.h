// A platform core whose configuration serves this module's connection manager and
// client-server sender, as the launcher's configuration does.
#pragma once

#include "network/cs_processor.h"
#include "testing/core/test_core.h"

namespace proto_test {

class NetCore : public testing_core::TestCore {
 public:
  NetCore()
      : TestCore({{QStringLiteral("ConnectionMgr"), CLSID_CIMConnectionMgr, QStringLiteral("libNetWork.so"),
                   {uuidof<IIMConnectionMgr>()}},
                  {QStringLiteral("CsSender"), CLSID_CIMCSProcessorForLogin, QStringLiteral("libNetWork.so"),
                   {uuidof<ICSSender>()}}}) {}

  bool ready() const { return started(); }
};

}  // namespace proto_test
