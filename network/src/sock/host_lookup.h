// How the direct sockets turn a host text into an address: a dotted address at once, a name
// from the resolver's cache at once, otherwise through the resolver with a call-back.
#pragma once

#include <functional>

#include <QString>

#include "interfaces/host_resolver.h"

namespace netsock {

// Forwards a resolver's result to its owner while the owner lives; the owner detaches it in
// its destructor, so a later result is dropped.
class ResolveSinkAdapter : public ComObject<ResolveSinkAdapter, AtomicCount, IHostResolverSink> {
 public:
  using Handler = std::function<void(LONG result, const QString& address)>;
  explicit ResolveSinkAdapter(Handler handler) : m_handler(std::move(handler)) {}

  HRESULT OnResolveResult(IBuffer* host, IBuffer* service, LONG result, IBuffer* address, WORD port,
                          DWORD cookie) override;
  void Detach() { m_handler = nullptr; }

 private:
  Handler m_handler;

 protected:
  ~ResolveSinkAdapter() = default;
};

// The resolver service of the platform core (null when there is none).
ComPtr<IHostResolver> GetHostResolver();

// Starts a socket towards `host`. When `host` is an address text, or becomes one from the
// resolver's cache, runs `start` at once and answers what it answers. Otherwise asks the
// resolver and answers TRUE: `cookie` names the request, whose result reaches `sink`. FALSE
// when the resolver cannot be asked. `emptyIsReady` lets a missing host through (a UDP socket
// without peer).
BOOL StartOnceResolved(QString& host, UINT port, ResolveSinkAdapter* sink, DWORD& cookie, bool emptyIsReady,
                       const std::function<BOOL()>& start);

}  // namespace netsock
