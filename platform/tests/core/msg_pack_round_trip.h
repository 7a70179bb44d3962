// The round-trip property of the message pack's stored form, shared by the pack's tests and
// its fuzz target: whatever a pack decodes from must encode, and that form must decode to a
// pack that encodes to exactly the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "interfaces/msg_pack.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace msgpack_test {

inline bool EncodedBytes(IIMMsgPack* pack, QByteArray& out) {
  ComPtr<IBuffer> buffer;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FAILED(pack->Encode(buffer.Put())) || !buffer || FAILED(buffer->GetData(&data)) ||
      FAILED(buffer->GetSize(&size)) || !data)
    return false;
  out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  return true;
}

inline HRESULT DecodeBytes(IIMMsgPack* pack, const std::uint8_t* data, std::size_t size) {
  ComPtr<IBuffer> buffer;
  if (!BaseData::CreateBuffer(buffer.Put())) return E_OUTOFMEMORY;
  if (size && FAILED(buffer->SetData(data, DWORD(size)))) return E_OUTOFMEMORY;
  return pack->Decode(buffer.get());
}

// True when `data` is no pack's stored form, or when it round-trips; `first` and `second`
// are two packs the check may overwrite.
inline bool RoundTrips(IIMMsgPack* first, IIMMsgPack* second, const std::uint8_t* data, std::size_t size) {
  if (FAILED(DecodeBytes(first, data, size))) return true;
  QByteArray stored, again;
  if (!EncodedBytes(first, stored)) return false;
  const auto* storedBytes = reinterpret_cast<const std::uint8_t*>(stored.constData());
  if (FAILED(DecodeBytes(second, storedBytes, std::size_t(stored.size())))) return false;
  return EncodedBytes(second, again) && again == stored;
}

}  // namespace msgpack_test
