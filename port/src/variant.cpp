/*
 * Resets VARIANT values to their zeroed state. VariantClear first frees a string it finds, while
 * VariantInit overwrites without freeing, so it suits only values that own nothing yet.
 */
#include "port/variant.h"

void VariantInit(VARIANT* value) {
  if (value) *value = VARIANT{};
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  *value = VARIANT{};
  return S_OK;
}
