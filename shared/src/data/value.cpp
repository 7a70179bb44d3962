/*
 * Helpers that move bytes and text between Qt values and the buffer and BSTR types of the
 * interfaces.
 */
#include "data/value.h"

namespace BaseData::detail {

BytesView ViewOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  // A failing call or null data pointer gives the empty view, so callers need no error path.
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  return {data, size};
}

QByteArray BytesOf(IBuffer* buffer) {
  const BytesView bytes = ViewOf(buffer);
  return QByteArray(reinterpret_cast<const char*>(bytes.data), qsizetype(bytes.size));
}

HRESULT NewBufferWith(const QByteArray& bytes, IBuffer** out) {
  *out = nullptr;
  // Owns the buffer until Detach, so a failed SetData releases it and *out stays null.
  ComPtr<IBuffer> buffer;
  if (!CreateBuffer(buffer.Put())) return E_OUTOFMEMORY;
  if (FAILED(buffer->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()))))
    return E_OUTOFMEMORY;
  *out = buffer.Detach();
  return S_OK;
}

HRESULT NewBstrWith(const QString& text, BSTR* out) {
  *out = SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), UINT(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace BaseData::detail
