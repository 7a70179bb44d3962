// The host's local server: accepts connections of this user's processes only, creates
// CIMAppManager objects for them and runs their calls one at a time. Calls that arrive
// while the host itself waits for a client (CheckValid, the liveness probe) are queued
// and run afterwards, so the list never changes under a running operation.
#pragma once

#include <deque>
#include <map>
#include <memory>

#include <QObject>
#include <QPointer>

#include "app_manager.h"
#include "marshald/connection.h"

class QLocalServer;

namespace spanhost {

class HostServer : public QObject, private Liveness {
 public:
  // `allowedUser` is the user id whose processes may connect.
  HostServer(ServerModule& module, QString callerKey, unsigned allowedUser);
  ~HostServer() override;

  // Listens on `socketPath`, replacing a stale socket file; false when that fails.
  [[nodiscard]] bool Listen(const QString& socketPath);
  AppList& GetAppList() { return m_list; }
  std::size_t ConnectionCount() const { return m_connections.size(); }

 private:
  struct Queued {
    QPointer<marshald::Connection> connection;
    marshald::IncomingCall call;
  };
  struct Client {
    std::unique_ptr<marshald::Connection> connection;
    std::map<quint32, ComPtr<CIMAppManager>> objects;
    quint32 lastObjectId = 0;
  };

  void OnNewConnection();
  void OnClosed(marshald::Connection& connection);
  void Handle(marshald::Connection& connection, marshald::IncomingCall& call);
  void Run(marshald::Connection& connection, marshald::IncomingCall& call);
  void Create(Client& client, marshald::IncomingCall& call);
  void Invoke(marshald::Connection& connection, CIMAppManager& object, marshald::IncomingCall& call);
  Client* ClientOf(marshald::Connection& connection);

  bool ProcessExists(DWORD processId) override;
  Answer ProbeWindow(IIMStdApp* app, LONG window) override;

  ServerModule& m_module;
  const QString m_key;
  const unsigned m_allowedUser;
  AppList m_list;
  QLocalServer* m_server;
  std::vector<std::unique_ptr<Client>> m_connections;
  std::deque<Queued> m_queue;
  int m_depth = 0;
};

}  // namespace spanhost
