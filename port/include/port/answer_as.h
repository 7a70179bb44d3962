// QueryInterface for an identifier an object answers with another of its interfaces: the
// platform's IIMObject with the component interface, IDispatch with the object's dual
// interface, an older identifier of the same interface.
#pragma once

#include "port/com.h"

// Hands out `as` with one more reference; E_POINTER without an out pointer, as the interface
// table answers.
template <typename I>
HRESULT AnswerAs(I* as, void** object) {
  if (!object) return E_POINTER;
  *object = as;
  as->AddRef();
  return S_OK;
}
