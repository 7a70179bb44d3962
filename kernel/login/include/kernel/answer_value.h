// A getter's answer through its out pointer.
#pragma once

#include <type_traits>

#include "port/com.h"

// `value` through `out`: S_OK, or E_POINTER without an out pointer. Plain values only: the value
// is worked out before the pointer is checked, so one that owns something would leak.
template <typename T>
HRESULT AnswerValue(T* out, std::type_identity_t<T> value) {
  static_assert(std::is_arithmetic_v<T>, "only plain values can be answered this way");
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}
