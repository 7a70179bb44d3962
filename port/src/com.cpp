/*
 * Answers an interface query by searching a table of identifiers and casts, adding a reference on
 * success.
 */
#include "port/com.h"

HRESULT QueryFromTable(void* self, const InterfaceEntry* table, std::size_t count, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (count == 0) return E_NOINTERFACE;
  for (std::size_t i = 0; i < count; ++i) {
    if (*table[i].iid == riid) {
      *object = table[i].cast(self);
      break;
    }
  }
  // An unlisted IUnknown resolves to the first entry, so repeated queries agree.
  if (!*object && riid == uuidof<IUnknown>()) *object = table[0].cast(self);
  if (!*object) return E_NOINTERFACE;
  static_cast<IUnknown*>(*object)->AddRef();
  return S_OK;
}
