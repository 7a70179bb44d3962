/*
 * Stands in for an app object at the other end of a connection: CheckValid becomes a remote call,
 * and destroying the proxy gives its references back.
 */
#include "marshald/connection.h"

namespace marshald {

namespace {

// IIMStdApp of an object at the other end of a connection.
class StdAppProxy final : public ComObject<StdAppProxy, SingleThreadCount, DispatchStub<IIMStdApp>, IRemoteObject> {
 public:
  StdAppProxy(Connection* connection, quint32 id) : m_connection(connection), m_id(id) {}

  HRESULT CheckValid() override {
    // The proxy does not keep the connection alive; the QPointer turns null when it is destroyed,
    // so a proxy that outlives it still answers.
    if (!m_connection || !m_connection->IsOpen()) return RPC_E_DISCONNECTED;
    const quint32 callId = m_connection->NextCallId();
    wire::Writer w(wire::Kind::Call);
    w.U32(callId).U32(m_id).U8(quint8(wire::Method::CheckValid));
    const auto reply = m_connection->Call(w, callId, m_connection->CallTimeout());
    return reply ? reply->hr : RPC_E_DISCONNECTED;
  }

  Connection* GetConnection() override { return m_connection; }
  quint32 RemoteId() override { return m_id; }

 private:
  ~StdAppProxy() override {
    // ForgetProxy drops the import entry and sends the Release; without it the other end would
    // hold its object until the connection closed.
    if (m_connection) m_connection->ForgetProxy(m_id);
  }

  QPointer<Connection> m_connection;
  const quint32 m_id;
};

}  // namespace

ComPtr<IIMStdApp> CreateStdAppProxy(Connection* connection, quint32 id) { return StdAppProxy::Make(connection, id); }

}  // namespace marshald
