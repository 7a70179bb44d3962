// How the HTTP proxy tunnel asks the user for proxy credentials after the proxy refused the
// ones it had. The user interface installs a prompt; without one every question is answered
// "cancel" and the refusal reaches the connection's sinks.
#pragma once

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

class ZV_TEST_API IProxyCredentialPrompt {
 public:
  // Called on the main thread, which waits for the answer. `userName` and `password` come in
  // holding the credentials the user gave last (UTF-8) and go out holding the new ones.
  // Returns true when the user gave credentials, false when the question was cancelled.
  virtual bool AskProxyCredentials(const QByteArray& proxyHost, WORD proxyPort, QByteArray& userName,
                                   QByteArray& password) = 0;

 protected:
  ~IProxyCredentialPrompt() = default;
};

namespace Network {

// Installs the prompt (null: the default, which cancels). The prompt must outlive its
// installation.
ZV_TEST_API void SetProxyCredentialPrompt(IProxyCredentialPrompt* prompt);

}  // namespace Network
