// Pieces both channel kinds share.
#pragma once

#include <QString>

#include "port/bstr.h"

namespace ChannelUtil {

// GetChannelInfo: E_INVALIDARG for a null out pointer, else the kind, a new BSTR copy of
// the address (null when none is stored) and the port.
HRESULT ChannelInfo(LONG kindValue, const QString& address, WORD portValue, LONG* kind, BSTR* addressOut, WORD* port);

// The host resolver's cached address of `host` (empty when it holds none); false when the
// resolver service cannot be had.
bool CachedAddress(const QString& host, QString& address);

// Keeps the address the server connection leaves from (the own end of a connected stream, or
// the source the system picks for datagrams to the server) as the machine's default local
// address; "0.0.0.0" and texts that are no address are not kept.
void KeepServerFacingAddress(const QString& address);
// The source address of datagrams to `host`:`port` (a dotted address); empty when the system
// has no route there.
QString SourceAddressToward(const QString& host, WORD port);

}  // namespace ChannelUtil
