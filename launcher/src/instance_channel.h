// One launcher per user: a lock file named after the single-instance mutex, and beside it a
// private local socket through which a second launcher reaches the running instance's
// published windows by message (the lookup message and message 1333).
#pragma once

#include <optional>
#include <vector>

#include <QObject>

#include "port/local_server.h"

class QLocalServer;
class QLocalSocket;

namespace launcher {

inline constexpr char16_t kInstanceName[] = u"E375AF09-763F-4d02-AE89-C0632C311BDA_KMW";

// The running instance's side.
class InstanceChannel : public QObject {
 public:
  InstanceChannel();
  ~InstanceChannel() override;
  // Takes the lock and opens the socket; false when another instance holds the lock.
  [[nodiscard]] bool acquire();
  void release();

 private:
  void onConnection();
  port::InstanceLock m_lock;
  QLocalServer* m_server;
};

// A second launcher's side: synchronous requests to the running instance.
class InstanceClient {
 public:
  // False when no instance answers.
  bool connect(int timeoutMs = 5000);
  // The running instance's published windows.
  std::vector<quint32> windows();
  // Sends a message to one of them and waits up to `timeoutMs` for the result; nullopt
  // when it fails or times out. A registered message travels by its name (each process
  // numbers registered names itself) and a result equal to the receiver's number for that
  // name comes back as this process's number.
  std::optional<LRESULT> sendMessage(quint32 window, UINT message, const QString& registeredName, WPARAM wParam,
                                     LPARAM lParam, int timeoutMs);
  ~InstanceClient();

 private:
  std::optional<QByteArray> request(const QByteArray& frame, int timeoutMs);
  QLocalSocket* m_socket = nullptr;
};

}  // namespace launcher
