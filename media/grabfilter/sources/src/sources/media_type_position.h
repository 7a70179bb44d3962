// Each source offers one media type, at position 0.
#pragma once

#include "port/hresult.h"
#include "port/types.h"

namespace grabfilter {

// S_OK for position 0, S_FALSE (no more types) above it, E_INVALIDARG below it.
inline HRESULT CheckMediaTypePosition(LONG position) {
  if (position < 0) return E_INVALIDARG;
  return position > 0 ? S_FALSE : S_OK;
}

}  // namespace grabfilter
