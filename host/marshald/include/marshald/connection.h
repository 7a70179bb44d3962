// One end of a host connection: frames in and out, synchronous calls that keep serving
// incoming calls while they wait (as a single-threaded apartment does), and the tables of
// interface references exported to and imported from the other end.
#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QPointer>

#include "marshald/wire.h"
#include "port/visibility.h"

class QLocalSocket;

namespace marshald {

class Connection;

// A call or creation request from the other end. The handler answers it with
// Connection::reply (now or later).
struct IncomingCall {
  wire::Kind kind = wire::Kind::Call;
  quint32 callId = 0;
  quint32 objectId = 0;  // Call only
  wire::Method method = wire::Method::CheckValid;
  GUID clsid;  // Create only
  GUID iid;
  wire::Reader args{QByteArray()};
};

class ZV_API Connection : public QObject {
 public:
  using CallHandler = std::function<void(Connection&, IncomingCall&)>;

  // Takes ownership of a connected socket.
  explicit Connection(QLocalSocket* socket, QObject* parent = nullptr);
  ZV_LOCAL ~Connection() override;

  void SetCallHandler(CallHandler handler) { m_handler = std::move(handler); }
  void SetClosedHandler(std::function<void(Connection&)> handler) { m_closed = std::move(handler); }
  bool IsOpen() const { return m_open; }
  ZV_LOCAL void close();

  quint32 NextCallId() { return ++m_lastCallId; }
  // How long calls of proxies on this connection wait for their reply.
  int CallTimeout() const { return m_callTimeout; }
  void SetCallTimeout(int ms) { m_callTimeout = ms; }
  // Sends a request built with `callId` and waits for its reply, serving incoming calls
  // meanwhile. The reader starts after the callId and the hr; nullopt when the connection
  // closed or `timeoutMs` passed first.
  struct Reply {
    HRESULT hr = S_OK;
    wire::Reader outs{QByteArray()};
  };
  std::optional<Reply> Call(const wire::Writer& request, quint32 callId, int timeoutMs);
  void Send(const wire::Writer& frame);
  // A reply frame starting with callId and hr; add out values before sending it.
  static wire::Writer ReplyFrame(quint32 callId, HRESULT hr);

  // The reference by which `object` travels to the other end: one of our own (exported,
  // held until the other end releases it) or, for a proxy of this connection, its id.
  wire::ObjectRef Marshal(IIMStdApp* object);
  // The object a received reference names: our own exported object, or a proxy of the
  // other end's object (one proxy per id). Null for RefTag::None or an unknown id.
  ComPtr<IIMStdApp> Unmarshal(const wire::ObjectRef& ref);

  // Called by a proxy that is going away.
  ZV_LOCAL void ForgetProxy(quint32 id);

 private:
  ZV_LOCAL void Drain();
  ZV_LOCAL void Dispatch(const QByteArray& frame);
  ZV_LOCAL void OnDisconnected();

  struct Pending {
    bool done = false;
    std::optional<Reply> reply;
  };
  struct Export {
    ComPtr<IUnknown> identity;
    ComPtr<IIMStdApp> object;
    quint32 count = 0;
  };
  struct Import {
    IIMStdApp* proxy = nullptr;
    IUnknown* identity = nullptr;
    quint32 received = 0;
  };

  QLocalSocket* m_socket;
  QByteArray m_buffer;
  bool m_open = true;
  bool m_draining = false;
  quint32 m_lastCallId = 0;
  int m_callTimeout = 60000;
  quint32 m_lastExportId = 0;
  std::map<quint32, Pending*> m_pending;
  std::map<quint32, Export> m_exports;
  std::map<quint32, Import> m_imports;
  CallHandler m_handler;
  std::function<void(Connection&)> m_closed;
};

// Answered by proxies: the connection and id of the object they stand for.
struct ZV_INTERFACE IRemoteObject : IUnknown {
  static constexpr IID iid = "{7E2C1A0B-5D3F-4B6E-9C8A-1F2E3D4C5B6A}"_guid;
  virtual Connection* GetConnection() = 0;
  virtual quint32 RemoteId() = 0;

 protected:
  ~IRemoteObject() = default;
};

// A proxy of an IIMStdApp that lives at the other end of a connection.
ComPtr<IIMStdApp> CreateStdAppProxy(Connection* connection, quint32 id);

}  // namespace marshald
