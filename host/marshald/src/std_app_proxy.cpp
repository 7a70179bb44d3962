#include "marshald/connection.h"

namespace marshald {

namespace {

// IIMStdApp of an object at the other end of a connection.
class StdAppProxy final : public ComObject<StdAppProxy, SingleThreadCount, DispatchStub<IIMStdApp>, IRemoteObject> {
 public:
  StdAppProxy(Connection* connection, quint32 id) : m_connection(connection), m_id(id) {}

  HRESULT CheckValid() override {
    if (!m_connection || !m_connection->isOpen()) return RPC_E_DISCONNECTED;
    const quint32 callId = m_connection->nextCallId();
    wire::Writer w(wire::Kind::Call);
    w.u32(callId).u32(m_id).u8(quint8(wire::Method::CheckValid));
    const auto reply = m_connection->call(w, callId, m_connection->callTimeout());
    return reply ? reply->hr : RPC_E_DISCONNECTED;
  }

  Connection* connection() override { return m_connection; }
  quint32 remoteId() override { return m_id; }

 private:
  ~StdAppProxy() override {
    if (m_connection) m_connection->forgetProxy(m_id);
  }

  QPointer<Connection> m_connection;
  const quint32 m_id;
};

}  // namespace

ComPtr<IIMStdApp> createStdAppProxy(Connection* connection, quint32 id) { return StdAppProxy::create(connection, id); }

}  // namespace marshald
