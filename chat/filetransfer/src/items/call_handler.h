// How the file-transfer call-back objects call their owner's handlers: a copy runs (the
// handler may empty its object), and an empty handler answers 0.
#pragma once

#include <type_traits>

#include "port/hresult.h"

namespace talkpane {

template <typename Handler, typename... Args>
HRESULT CallHandler(const Handler& handler, Args... args) {
  const Handler keep = handler;
  if (!keep) return S_OK;
  if constexpr (std::is_void_v<decltype(keep(args...))>) {
    keep(args...);
    return S_OK;
  } else {
    return keep(args...);
  }
}

}  // namespace talkpane
