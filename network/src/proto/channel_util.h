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

}  // namespace ChannelUtil
