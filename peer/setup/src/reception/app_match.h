// Selects the agents of the request-handler extension point that take one application: an
// agent whose configuration's "info" items list the application GUID in "strGuidApp"
// (36 characters without braces, any case).
#pragma once

#include <QString>

#include "interfaces/extension.h"
#include "port/visibility.h"

class ZV_TEST_API CLongCnnAppPassiveStartupExtensionObjectMatch
    : public ComObject<CLongCnnAppPassiveStartupExtensionObjectMatch, SingleThreadCount,
                       DispatchStub<IIMExtensionAgentMatch>, ClassInfoStub> {
 public:
  // 0 when the agent's configuration lists the GUID, 1 when not or without configuration,
  // E_FAIL for a null agent.
  HRESULT Match(IIMExtensionAgent* agent) override;

  void SetApplication(const GUID& application);

 protected:
  CLongCnnAppPassiveStartupExtensionObjectMatch() = default;
  ~CLongCnnAppPassiveStartupExtensionObjectMatch() override = default;

 private:
  friend class ComObject<CLongCnnAppPassiveStartupExtensionObjectMatch, SingleThreadCount,
                         DispatchStub<IIMExtensionAgentMatch>, ClassInfoStub>;

  QString m_application;
};

namespace peerway {
// A match object for `application`.
[[nodiscard]] ZV_TEST_API HRESULT MakeAppMatch(const GUID* application, IIMExtensionAgentMatch** match);
}  // namespace peerway
