// The connector context a peer sends in its handshake or connector-information notice.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "manager/connector_context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  peerway::ConnectorContext context;
  if (peerway::ReadConnectorContext(data, DWORD(size), context)) (void)context.bindInfo.ToByteArray();
  return 0;
}
