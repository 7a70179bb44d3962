/*
 * Carries calls, replies and object references in both directions over one local socket. Incoming
 * bytes pass through Drain, which cuts them into frames, to Dispatch, which completes a waiting
 * Call, lowers an export count or runs the call handler. Call keeps reading while it waits, so
 * handlers can run, and even delete the connection, before it returns; hence the QPointer checks.
 * Marshal and Unmarshal keep two tables: exports hold our objects alive for the other end, imports
 * record proxies for its objects.
 */
#include "marshald/connection.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

namespace marshald {

using wire::Kind;
using wire::ObjectRef;
using wire::Reader;
using wire::RefTag;
using wire::Writer;

namespace {

// Identity of a COM object: its IUnknown.
ComPtr<IUnknown> IdentityOf(IUnknown* object) {
  // COM requires QueryInterface for IUnknown to give the same pointer for the same object, so
  // these pointers can be compared where other interface pointers cannot. A null object gives
  // null.
  ComPtr<IUnknown> unknown;
  if (object) (void)object->QueryInterface(uuidof<IUnknown>(), unknown.PutVoid());
  return unknown;
}

}  // namespace

Connection::Connection(QLocalSocket* socket, QObject* parent) : QObject(parent), m_socket(socket) {
  m_socket->setParent(this);
  connect(m_socket, &QLocalSocket::readyRead, this, [this] { Drain(); });
  connect(m_socket, &QLocalSocket::disconnected, this, [this] { OnDisconnected(); });
  connect(m_socket, &QLocalSocket::errorOccurred, this, [this] {
    // Errors that leave the socket connected are ignored; the rest end the connection, even if no
    // disconnected signal follows.
    if (m_socket->state() != QLocalSocket::ConnectedState) OnDisconnected();
  });
  if (m_socket->state() != QLocalSocket::ConnectedState) m_open = false;
}

Connection::~Connection() {
  // Proxies that outlive us answer RPC_E_DISCONNECTED (they hold a QPointer); exported
  // objects are released with the table.
  m_open = false;
  // The pending records live on the stacks of waiting Call frames; marking them done ends those
  // loops.
  for (auto& [id, pending] : m_pending) pending->done = true;
}

void Connection::close() {
  if (!m_open) return;
  // Cleared before abort, so that a disconnected signal raised by it returns at once from
  // OnDisconnected and m_closed runs only once.
  m_open = false;
  m_socket->abort();
  for (auto& [id, pending] : m_pending) pending->done = true;
  m_exports.clear();
  if (m_closed) m_closed(*this);
}

void Connection::OnDisconnected() {
  if (!m_open) return;
  // The last frames (often the reply to the call that ended the other side) may still be
  // unread.
  QPointer<Connection> self(this);
  Drain();
  // Draining runs handlers, which may have deleted this connection or closed it already; in both
  // cases the cleanup below must not run.
  if (!self || !m_open) return;
  m_open = false;
  for (auto& [id, pending] : m_pending) pending->done = true;
  // The other end is gone: its references to our objects go with it.
  m_exports.clear();
  if (m_closed) m_closed(*this);
}

// On a closed connection the frame is dropped silently; callers learn of the closure through
// IsOpen or the result of Call.
void Connection::Send(const Writer& frame) {
  if (!m_open) return;
  m_socket->write(frame.Frame());
  m_socket->flush();
}

Writer Connection::ReplyFrame(quint32 callId, HRESULT hr) {
  Writer w(Kind::Reply);
  w.U32(callId).I32(hr);
  return w;
}

// Sends a request and waits for its reply while still serving incoming frames, so the other end
// can call back into this one before it answers. Nullopt means closed, timed out or deleted during
// the wait.
std::optional<Connection::Reply> Connection::Call(const Writer& request, quint32 callId, int timeoutMs) {
  if (!m_open) return std::nullopt;
  QPointer<Connection> self(this);
  Pending pending;
  // Registered before sending, so the reply finds its record. The map points into this stack
  // frame, so the entry must be erased before returning unless the connection itself is gone.
  m_pending[callId] = &pending;
  Send(request);

  QEventLoop loop;
  QTimer timer;
  bool timedOut = false;
  timer.setSingleShot(true);
  // Besides setting the flag, the timer event wakes processEvents, which would otherwise sleep on
  // with no traffic.
  connect(&timer, &QTimer::timeout, &loop, [&] { timedOut = true; });
  timer.start(timeoutMs);
  // readyRead is not emitted again while a handler of this socket runs, so the wait reads
  // the socket itself after every round of events.
  while (self && !pending.done && !timedOut) {
    Drain();
    if (!self || pending.done) break;
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
  }
  if (!self) return std::nullopt;
  m_pending.erase(callId);
  return pending.reply;
}

void Connection::Drain() {
  if (!m_open) return;
  const bool outer = !m_draining;
  m_draining = true;
  while (m_open && m_socket->bytesAvailable() > 0) {
    m_buffer += m_socket->readAll();
    // Complete frames leave m_buffer before any is dispatched, so a nested Drain does not see them
    // again; a partial frame stays for the next read.
    auto frames = wire::TakeFrames(m_buffer);
    if (!frames) {
      // A length over the limit: the stream cannot be trusted any more.
      close();
      break;
    }
    QPointer<Connection> self(this);
    for (const QByteArray& frame : *frames) {
      Dispatch(frame);
      // The handler may have deleted this connection, after which no member can be touched.
      if (!self) return;
    }
  }
  if (outer) m_draining = false;
}

void Connection::Dispatch(const QByteArray& frame) {
  Reader r(frame);
  const auto kind = r.U8();
  // A frame too short to hold its kind or call id is dropped, since there is no call to answer.
  if (!kind) return;
  switch (Kind(*kind)) {
    case Kind::Reply: {
      const auto callId = r.U32();
      const auto hr = r.I32();
      if (!callId || !hr) return;
      const auto it = m_pending.find(*callId);
      if (it == m_pending.end() || it->second->done) return;  // late or unknown reply
      // The reader has passed the call id and HRESULT, so outs starts at the first out value.
      it->second->reply = Reply{*hr, std::move(r)};
      it->second->done = true;
      return;
    }
    case Kind::Release: {
      const auto id = r.U32();
      const auto count = r.U32();
      if (!id || !count) return;
      const auto it = m_exports.find(*id);
      if (it == m_exports.end()) return;
      // The other end gives back as many references as it received: with a count of 3, a release
      // of 2 leaves 1, while a release of 5 stops at 0 instead of wrapping round.
      it->second.count = it->second.count > *count ? it->second.count - *count : 0;
      if (it->second.count == 0) m_exports.erase(it);
      return;
    }
    case Kind::Call:
    case Kind::Create: {
      IncomingCall in;
      in.kind = Kind(*kind);
      const auto callId = r.U32();
      if (!callId) return;
      in.callId = *callId;
      if (in.kind == Kind::Call) {
        const auto objectId = r.U32();
        const auto method = r.U8();
        if (!objectId || !method) {
          Send(ReplyFrame(in.callId, E_INVALIDARG));
          return;
        }
        in.objectId = *objectId;
        in.method = wire::Method(*method);
      } else {
        const auto clsid = r.Guid();
        const auto iid = r.Guid();
        if (!clsid || !iid) {
          Send(ReplyFrame(in.callId, E_INVALIDARG));
          return;
        }
        in.clsid = *clsid;
        in.iid = *iid;
      }
      in.args = std::move(r);
      if (m_handler)
        m_handler(*this, in);
      else
        Send(ReplyFrame(in.callId, E_NOTIMPL));
      return;
    }
  }
}

ObjectRef Connection::Marshal(IIMStdApp* object) {
  if (!object) return {};
  const ComPtr<IUnknown> identity = IdentityOf(object);
  // An object that came from the other end goes back under its owner's id, so the owner gets its
  // own object and not a proxy to a proxy.
  for (const auto& [id, import] : m_imports)
    if (import.identity == identity.get()) return {RefTag::ReceiverObject, id};
  for (auto& [id, exported] : m_exports) {
    if (exported.identity == identity) {
      // Each sending adds one, matching the received count at the other end. A release sent while
      // a new reference is on its way therefore leaves the entry in place.
      ++exported.count;
      return {RefTag::SenderObject, id};
    }
  }
  const quint32 id = ++m_lastExportId;
  m_exports[id] = Export{identity, ComPtr<IIMStdApp>(object), 1};
  return {RefTag::SenderObject, id};
}

// Tags are written from the sender's side: ReceiverObject is one of our exports, SenderObject is
// an object of theirs that needs a proxy here.
ComPtr<IIMStdApp> Connection::Unmarshal(const ObjectRef& ref) {
  switch (ref.tag) {
    case RefTag::None:
      return {};
    case RefTag::ReceiverObject: {
      const auto it = m_exports.find(ref.id);
      return it == m_exports.end() ? ComPtr<IIMStdApp>() : it->second.object;
    }
    case RefTag::SenderObject: {
      const auto it = m_imports.find(ref.id);
      if (it != m_imports.end()) {
        // A repeated id reuses the existing proxy, which keeps one identity per remote object;
        // only the count to give back grows.
        ++it->second.received;
        return ComPtr<IIMStdApp>(it->second.proxy);
      }
      ComPtr<IIMStdApp> proxy = CreateStdAppProxy(this, ref.id);
      m_imports[ref.id] = Import{proxy.get(), IdentityOf(proxy.get()).get(), 1};
      return proxy;
    }
  }
  return {};
}

// Runs from the proxy's destructor and returns all references in one frame: an object received
// three times sends a Release with count 3. An unknown id sends nothing.
void Connection::ForgetProxy(quint32 id) {
  const auto it = m_imports.find(id);
  if (it == m_imports.end()) return;
  const quint32 count = it->second.received;
  m_imports.erase(it);
  Writer w(Kind::Release);
  w.U32(id).U32(count);
  Send(w);
}

}  // namespace marshald
