// A platform core whose configuration serves this module's connection manager, client-server
// sender and host resolver, as the launcher's configuration does.
#pragma once

#include "interfaces/cs_processor.h"
#include "interfaces/host_resolver.h"
#include "testing/core/test_core.h"

namespace proto_test {

class NetCore : public testing_core::TestCore {
 public:
  NetCore()
      : TestCore({{QStringLiteral("ConnectionMgr"),
                   CLSID_CIMConnectionMgr,
                   QStringLiteral("libNetWork.so"),
                   {uuidof<IIMConnectionMgr>()}},
                  {QStringLiteral("CsSender"),
                   CLSID_CIMCSProcessorForLogin,
                   QStringLiteral("libNetWork.so"),
                   {uuidof<ICSSender>()}},
                  {QStringLiteral("HostResolver"),
                   CLSID_CHostResolver,
                   QStringLiteral("libNetWork.so"),
                   {uuidof<IHostResolver>()}}}) {}

  bool ready() const { return started(); }
};

}  // namespace proto_test
