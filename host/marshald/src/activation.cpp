/*
 * Connects a client process to the host's local socket and hands back a COM-style proxy for the
 * app manager. CoCreateLocalServer first tries a running host; failing that it starts the
 * registered program and polls the socket until it answers. It then sends one Create request, and
 * the object id in the reply becomes the proxy's target. The same connection also carries calls
 * from the host, which ServeHostCall answers, so the handler is installed before the first request
 * goes out.
 */
#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include "app_manager_proxy.h"
#include "marshald/registration.h"
#include "port/local_server.h"
#include "port/messages.h"

namespace marshald {

namespace {

constexpr int kStartWaitMs = 10000;
constexpr int kRetryPauseMs = 50;

// Null means either no socket path or no connection within one second; the caller treats both as a
// host that is not running yet.
std::unique_ptr<QLocalSocket> ConnectToHost() {
  const QString path = HostSocketPath();
  if (path.isEmpty()) return nullptr;
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(path);
  if (!socket->waitForConnected(1000)) return nullptr;
  return socket;
}

// Serves the host's calls into this client: CheckValid on an object we registered, and
// the liveness probe of one of our windows.
void ServeHostCall(Connection& connection, IncomingCall& in) {
  if (in.kind != wire::Kind::Call) {
    connection.Send(Connection::ReplyFrame(in.callId, E_NOTIMPL));
    return;
  }
  // Probe names a window, not an object, so it is answered before the object lookup. A missing or
  // zero handle gives S_FALSE, the same answer as a window that no longer exists.
  if (in.method == wire::Method::Probe) {
    const auto window = in.args.I32();
    const HWND handle = window ? reinterpret_cast<HWND>(static_cast<std::intptr_t>(*window)) : nullptr;
    connection.Send(Connection::ReplyFrame(in.callId, handle && IsWindow(handle) ? S_OK : S_FALSE));
    return;
  }
  // The id in an incoming call was given out by this end, so it is looked up among our exports; an
  // entry already released yields null and RPC_E_DISCONNECTED.
  const ComPtr<IIMStdApp> object = connection.Unmarshal({wire::RefTag::ReceiverObject, in.objectId});
  if (!object || in.method != wire::Method::CheckValid) {
    connection.Send(Connection::ReplyFrame(in.callId, RPC_E_DISCONNECTED));
    return;
  }
  connection.Send(Connection::ReplyFrame(in.callId, object->CheckValid()));
}

}  // namespace

QString CallerKey() {
  const QByteArray configured = qgetenv("ZV_HOST_CALLER_KEY");
  return configured.isEmpty() ? QString::fromUtf16(kDefaultCallerKey) : QString::fromUtf8(configured);
}

QString HostSocketPath() { return port::PrivateRuntimePath(QStringLiteral("spanhost.sock")); }
QString HostLockPath() { return port::PrivateRuntimePath(QStringLiteral("spanhost.lock")); }

HRESULT CoCreateLocalServer(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_IMAppManager) return REGDB_E_CLASSNOTREG;

  // Sockets need the thread's event dispatcher, which a plain worker thread gets here.
  { QEventLoop ensureDispatcher; }
  std::unique_ptr<QLocalSocket> socket = ConnectToHost();
  if (!socket) {
    const QString program = RegisteredLocalServer(clsid);
    if (program.isEmpty()) return REGDB_E_CLASSNOTREG;
    if (!QProcess::startDetached(program, {QStringLiteral("-Embedding")})) return CO_E_SERVER_EXEC_FAILURE;
    // Only the pauses are counted: 10000 / 50 gives at most 200 attempts, and the time spent
    // inside ConnectToHost comes on top.
    for (int waited = 0; !socket && waited < kStartWaitMs; waited += kRetryPauseMs) {
      QThread::msleep(kRetryPauseMs);
      socket = ConnectToHost();
    }
    if (!socket) return CO_E_SERVER_EXEC_FAILURE;
  }

  // Connection makes itself the socket's parent, so ownership passes here and the unique_ptr must
  // let go.
  auto connection = std::make_unique<Connection>(socket.release());
  connection->SetCallHandler(ServeHostCall);
  const quint32 callId = connection->NextCallId();
  wire::Writer w(wire::Kind::Create);
  // Class id, then interface id: Connection::Dispatch reads a Create frame in this order.
  w.U32(callId).Guid(clsid).Guid(riid);
  auto reply = connection->Call(w, callId, connection->CallTimeout());
  // The host closes a connection it does not accept (another user's process).
  if (!reply) return CO_E_SERVER_EXEC_FAILURE;
  if (FAILED(reply->hr)) return reply->hr;
  const auto objectId = reply->outs.U32();
  if (!objectId) return RPC_E_DISCONNECTED;
  ComPtr<AppManagerProxy> proxy = AppManagerProxy::Make(std::move(connection), *objectId);
  // QueryInterface gives the caller a reference of its own. If it fails, the local reference is
  // the last one, and the proxy goes away together with its connection.
  return proxy->QueryInterface(riid, object);
}

}  // namespace marshald
