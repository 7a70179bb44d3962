// VARIANT: a tagged value as automation interfaces pass it. Only the kinds that the system's
// interfaces hand out are offered; VariantClear frees an owned text.
#pragma once

#include "port/bstr.h"
#include "port/hresult.h"
#include "port/visibility.h"

using VARTYPE = WORD;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_UINT = 23;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  WORD wReserved1 = 0;
  WORD wReserved2 = 0;
  WORD wReserved3 = 0;
  union {
    LONG lVal;
    UINT uintVal;
    BSTR bstrVal;
    LONGLONG llVal = 0;
  };
};

ZV_API void VariantInit(VARIANT* value);
// Frees what the value owns and leaves it empty.
ZV_API HRESULT VariantClear(VARIANT* value);
