/*
 * Carries the clients' calls from local sockets to CIMAppManager objects and sends the results
 * back. A call comes in at Handle, which queues it if another is running; Run finds the client and
 * the object, and Invoke unpacks the arguments and replies. All of this hangs on m_depth: it is
 * above 0 while a call or a probe is in progress, and new calls and the removal of closed clients
 * wait for it to fall to 0. The server is also the list's Liveness, so a sweep within one client's
 * call can probe another client and wait for it.
 */
#include "host_server.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "port/local_server.h"
#include "port/post_to_main.h"

namespace spanhost {

using marshald::Connection;
using marshald::IncomingCall;
namespace w = marshald::wire;

namespace {

constexpr int kCheckValidTimeoutMs = 5000;
// Applies to each silent client in turn, so a sweep past three of them can take 3 seconds.
constexpr int kProbeTimeoutMs = 1000;

// Out values go back only for a successful call; the caller's variables stay as they were
// otherwise.
void ReplyLong(Connection& c, quint32 callId, HRESULT hr, bool wanted, LONG value) {
  w::Writer reply = Connection::ReplyFrame(callId, hr);
  if (wanted && SUCCEEDED(hr)) reply.I32(value);
  c.Send(reply);
}

// The three questions asked with a key, a record, an option and an optional out value.
HRESULT AskByRecord(CIMAppManager& object, w::Method method, BSTR key, REGINFO* record, DWORD option, LONG* out) {
  if (method == w::Method::IsExistApp) return object.IsExistApp(key, record, option, out);
  if (method == w::Method::GetAppNumber) return object.GetAppNumber(key, record, option, out);
  // The snapshot number is unsigned but shares the LONG reply field, bit for bit: 0xFFFFFFFF
  // travels as -1. A missing out pointer is passed on as null, so the object itself refuses it.
  DWORD snapshot = 0;
  const HRESULT hr = object.CreateAppSnapshot(key, record, option, out ? &snapshot : nullptr);
  if (out) *out = LONG(snapshot);
  return hr;
}

}  // namespace

// The list is given this object as its Liveness before construction ends, which works because
// AppList only stores the reference.
HostServer::HostServer(ServerModule& module, QString callerKey, unsigned allowedUser)
    : m_module(module),
      m_key(std::move(callerKey)),
      m_allowedUser(allowedUser),
      m_list(*this),
      m_server(new QLocalServer(this)) {
  connect(m_server, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
}

// The objects of all clients are released before the first connection is destroyed: releasing one
// can sweep the list, and that sweep may probe another client through its connection.
HostServer::~HostServer() {
  m_queue.clear();
  // Objects go before the list they sweep.
  for (auto& client : m_connections) client->objects.clear();
  m_connections.clear();
}

bool HostServer::Listen(const QString& socketPath) {
  if (socketPath.isEmpty()) return false;
  // A socket file left by a host that died would make listen fail. The caller must hold the
  // instance lock by now, as Serve does, since this would remove a running host's file too.
  QFile::remove(socketPath);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  return m_server->listen(socketPath);
}

void HostServer::OnNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    const auto peer = port::PeerUserId(socket->socketDescriptor());
    if (!peer || *peer != m_allowedUser) {
      // Only this user's processes reach the host.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto client = std::make_unique<Client>();
    client->connection = std::make_unique<Connection>(socket);
    client->connection->SetCallTimeout(kCheckValidTimeoutMs);
    client->connection->SetCallHandler([this](Connection& c, IncomingCall& call) { Handle(c, call); });
    client->connection->SetClosedHandler([this](Connection& c) { OnClosed(c); });
    m_connections.push_back(std::move(client));
  }
}

HostServer::Client* HostServer::ClientOf(Connection& connection) {
  for (auto& client : m_connections)
    if (client->connection.get() == &connection) return client.get();
  return nullptr;
}

void HostServer::OnClosed(Connection& connection) {
  // Deferred: the connection may be inside one of its own handlers.
  port::PostToMain(&connection, [this](Connection& closed) {
    // Removing the client now would free what Run is still using, and its objects would sweep in
    // the middle of another operation, so look again in 10 ms.
    if (m_depth > 0) {
      QTimer::singleShot(10, this, [this, c = QPointer<Connection>(&closed)] {
        if (c) OnClosed(*c);
      });
      return;
    }
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const auto& client) { return client->connection.get() == &closed; });
    if (it == m_connections.end()) return;
    // Taken out of the vector first: the sweeps below can wait for other clients, and a connection
    // accepted meanwhile may move the vector's elements and void the iterator.
    std::unique_ptr<Client> client = std::move(*it);
    m_connections.erase(it);
    client->objects.clear();  // each object unlocks the module and sweeps
  });
}

// If B asks IsExistApp while A's RegisterApp waits in CheckValid, for example, B is queued at
// depth 1 and runs after A's reply.
void HostServer::Handle(Connection& connection, IncomingCall& call) {
  if (m_depth > 0) {
    m_queue.push_back(Queued{QPointer<Connection>(&connection), std::move(call)});
    return;
  }
  Run(connection, call);
  while (!m_queue.empty() && m_depth == 0) {
    // Moved out and popped before it runs, because a call arriving during Run is added to this
    // same queue.
    Queued next = std::move(m_queue.front());
    m_queue.pop_front();
    if (next.connection && next.connection->IsOpen()) Run(*next.connection, next.call);
  }
}

void HostServer::Run(Connection& connection, IncomingCall& call) {
  Client* client = ClientOf(connection);
  if (!client) return;
  // Each path below must reach the matching decrement; a return in between would leave later calls
  // queued for good. While the count is up, OnClosed does not remove the client used here.
  ++m_depth;
  if (call.kind == w::Kind::Create) {
    Create(*client, call);
  } else if (call.method == w::Method::CheckValid) {
    // A call on a client's object that this client got from the host: forward it.
    const ComPtr<IIMStdApp> target = connection.Unmarshal({w::RefTag::ReceiverObject, call.objectId});
    connection.Send(Connection::ReplyFrame(call.callId, target ? target->CheckValid() : RPC_E_DISCONNECTED));
  } else {
    const auto it = client->objects.find(call.objectId);
    if (it == client->objects.end()) {
      connection.Send(Connection::ReplyFrame(call.callId, RPC_E_DISCONNECTED));
    } else {
      const ComPtr<CIMAppManager> object = it->second;
      Invoke(connection, *object, call);
    }
  }
  --m_depth;
}

void HostServer::Create(Client& client, IncomingCall& call) {
  Connection& c = *client.connection;
  if (call.clsid != CLSID_IMAppManager) {
    c.Send(Connection::ReplyFrame(call.callId, REGDB_E_CLASSNOTREG));
    return;
  }
  if (call.iid != uuidof<IIMAppManager>() && call.iid != uuidof<IUnknown>() && call.iid != uuidof<IDispatch>()) {
    c.Send(Connection::ReplyFrame(call.callId, E_NOINTERFACE));
    return;
  }
  // Numbers start at 1 and belong to one client, so two clients can both have object 1. Whichever
  // of the three interfaces was asked for, the object is the same kind and stays in the map as
  // long as its client.
  const quint32 id = ++client.lastObjectId;
  client.objects[id] = CIMAppManager::Make(m_list, m_module, m_key);
  w::Writer reply = Connection::ReplyFrame(call.callId, S_OK);
  reply.U32(id);
  c.Send(reply);
}

// Arguments must be read in the order in which the caller wrote them. A missing one ends the call
// with a single E_INVALIDARG reply before the object is touched.
void HostServer::Invoke(Connection& c, CIMAppManager& object, IncomingCall& call) {
  w::Reader& in = call.args;
  const quint32 callId = call.callId;
  const auto malformed = [&] { c.Send(Connection::ReplyFrame(callId, E_INVALIDARG)); };

  switch (call.method) {
    case w::Method::ExitPlatform:
      // ExitPlatform only posts the quit, so this reply is sent before the event loop ends.
      c.Send(Connection::ReplyFrame(callId, object.ExitPlatform()));
      return;
    case w::Method::RegisterApp: {
      const auto info = in.RegInfo();
      const auto ref = in.Ref();
      if (!info || !ref) return malformed();
      w::RegInfoHolder record(*info);
      const ComPtr<IIMStdApp> app = c.Unmarshal(*ref);
      c.Send(Connection::ReplyFrame(callId, object.RegisterApp(record.get(), app.get())));
      return;
    }
    case w::Method::UnregisterApp: {
      const auto ref = in.Ref();
      if (!ref) return malformed();
      // The list compares addresses, so this must yield the same pointer that RegisterApp stored.
      const ComPtr<IIMStdApp> app = c.Unmarshal(*ref);
      c.Send(Connection::ReplyFrame(callId, object.UnregisterApp(app.get())));
      return;
    }
    case w::Method::IsExistApp:
    case w::Method::GetAppNumber:
    case w::Method::CreateAppSnapshot: {
      const auto key = in.Text();
      const auto info = in.RegInfo();
      const auto option = in.U32();
      // An empty optional means a malformed frame; the value inside says whether the caller gave
      // an out pointer.
      const auto wanted = in.U8();
      if (!key || !info || !option || !wanted) return malformed();
      BStr bsKey(*key);
      w::RegInfoHolder record(*info);
      LONG value = 0;
      const HRESULT hr =
          AskByRecord(object, call.method, bsKey.get(), record.get(), *option, *wanted ? &value : nullptr);
      return ReplyLong(c, callId, hr, *wanted, value);
    }
    case w::Method::EnumAppNext:
    case w::Method::EnumApp: {
      ComPtr<IIMStdApp> next;
      HRESULT hr = E_INVALIDARG;
      if (call.method == w::Method::EnumAppNext) {
        const auto snapshot = in.U32();
        const auto wanted = in.U8();
        if (!snapshot || !wanted) return malformed();
        hr = object.EnumAppNext(*snapshot, *wanted ? next.Put() : nullptr);
      } else {
        const auto key = in.Text();
        const auto ref = in.Ref();
        const auto wanted = in.U8();
        if (!key || !ref || !wanted) return malformed();
        BStr bsKey(*key);
        const ComPtr<IIMStdApp> current = c.Unmarshal(*ref);
        hr = object.EnumApp(bsKey.get(), current.get(), *wanted ? next.Put() : nullptr);
      }
      // Unlike the number replies, this one carries a reference in either case, an empty one on
      // failure.
      w::Writer reply = Connection::ReplyFrame(callId, hr);
      reply.Ref(SUCCEEDED(hr) ? c.Marshal(next.get()) : w::ObjectRef{});
      c.Send(reply);
      return;
    }
    case w::Method::ModifyApp: {
      const auto key = in.Text();
      const auto ref = in.Ref();
      const auto info = in.RegInfo();
      const auto option = in.U32();
      if (!key || !ref || !info || !option) return malformed();
      BStr bsKey(*key);
      w::RegInfoHolder record(*info);
      const ComPtr<IIMStdApp> app = c.Unmarshal(*ref);
      c.Send(Connection::ReplyFrame(callId, object.ModifyApp(bsKey.get(), app.get(), record.get(), *option)));
      return;
    }
    case w::Method::QueryPendingProcess:
    case w::Method::CreateAppProcess: {
      const auto key = in.Text();
      const auto category = in.U16();
      const auto type = in.U16();
      if (!key || !category || !type) return malformed();
      BStr bsKey(*key);
      if (call.method == w::Method::CreateAppProcess) {
        c.Send(Connection::ReplyFrame(callId, object.CreateAppProcess(bsKey.get(), *category, *type)));
        return;
      }
      // Read only here because a CreateAppProcess call has no out value and is answered above
      // without this byte.
      const auto wanted = in.U8();
      if (!wanted) return malformed();
      LONG value = 0;
      const HRESULT hr = object.QueryPendingProcess(bsKey.get(), *category, *type, *wanted ? &value : nullptr);
      return ReplyLong(c, callId, hr, *wanted, value);
    }
    // CheckValid was dealt with in Run, and Probe is a question that the host itself sends, so
    // neither is served here.
    case w::Method::CheckValid:
    case w::Method::Probe:
      break;
  }
  c.Send(Connection::ReplyFrame(callId, E_NOTIMPL));
}

bool HostServer::ProcessExists(DWORD processId) { return port::ProcessExists(processId); }

HostServer::Answer HostServer::ProbeWindow(IIMStdApp* app, LONG window) {
  ComPtr<marshald::IRemoteObject> remote;
  // An object without IRemoteObject has no connection to ask, so it counts as gone.
  if (!app || FAILED(app->QueryInterface(uuidof<marshald::IRemoteObject>(), remote.PutVoid()))) return Answer::Gone;
  Connection* connection = remote->GetConnection();
  if (!connection || !connection->IsOpen()) return Answer::Gone;
  const quint32 callId = connection->NextCallId();
  w::Writer probe(w::Kind::Call);
  probe.U32(callId).U32(0).U8(quint8(w::Method::Probe)).I32(window);
  // A sweep started by OnClosed runs at depth 0, so the wait raises the count itself; calls that
  // arrive in the meantime are then queued by Handle.
  ++m_depth;
  const QPointer<Connection> guard(connection);
  const auto reply = connection->Call(probe, callId, kProbeTimeoutMs);
  --m_depth;
  if (reply) return reply->hr == S_OK ? Answer::Alive : Answer::Gone;
  // No reply: a closed connection means the client is gone, an open one that it hangs.
  return guard && guard->IsOpen() ? Answer::NoAnswer : Answer::Gone;
}

}  // namespace spanhost
