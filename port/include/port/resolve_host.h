// Looks a host name up through the system's resolver, which may block for a long time: call it
// from a worker thread.
#pragma once

#include <QByteArray>

#include "port/ipv4_endpoint.h"
#include "port/visibility.h"

namespace port {

struct ResolvedHost {
  enum class Status {
    kFound,         // `endpoint` holds the first IPv4 answer
    kNoIpv4Answer,  // the name resolved, to other kinds of address only
    kTryAgain,      // the resolver failed for now
    kFailed,
  };
  Status status = Status::kFailed;
  Ipv4Endpoint endpoint;  // the port from `service`
};

enum class AddressQuestion {
  kIpv4Only,      // asks for IPv4 addresses only
  kAllAddresses,  // asks for every kind and takes the first IPv4 answer
};

// `host`: a name or a numeric address; `service`: a port number or a service name, or null.
ZV_API ResolvedHost ResolveHost(const char* host, const char* service, AddressQuestion question);

}  // namespace port
