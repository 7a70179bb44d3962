// One launcher per user: a lock file named after the single-instance mutex, and beside it a
// private local socket through which a second launcher reaches the running instance's
// published windows by message (the lookup message and message 1333).
#pragma once

#include <QObject>

#include "marshald/instance_client.h"
#include "port/local_server.h"

class QLocalServer;

namespace launcher {

using marshald::kInstanceName;

// The running instance's side.
class InstanceChannel : public QObject {
 public:
  InstanceChannel();
  ~InstanceChannel() override;
  // Takes the lock and opens the socket; false when another instance holds the lock.
  [[nodiscard]] bool Acquire();
  void release();

 private:
  void OnConnection();
  port::InstanceLock m_lock;
  QLocalServer* m_server;
};

// A second launcher's side lives with the socket's protocol.
using marshald::InstanceClient;

}  // namespace launcher
