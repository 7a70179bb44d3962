// CMemBuffer, the byte buffer behind IBuffer.
#include <cstdlib>
#include <cstring>

#include "shared/buffer.h"

namespace {

// Keeps a growable run of bytes in one heap block, with m_size bytes in use out of m_capacity.
// Writes that fit stay in place; larger ones get a new block, its capacity rounded up to the grow
// unit. Blocks come from calloc or from a caller through Attach and can leave through Detach, so
// both sides must use the malloc family. Pointers handed out lead straight into the block and go
// stale once it is replaced or freed. No method takes a lock.
class CMemBuffer final : public ComObject<CMemBuffer, AtomicCount, IBuffer> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (riid != uuidof<IBuffer>()) return E_NOINTERFACE;
    *object = static_cast<IBuffer*>(this);
    AddRef();
    return S_OK;
  }

  BOOL HasData() override { return m_data ? 1 : 0; }

  HRESULT Clear() override {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return S_OK;
  }

  HRESULT SetSize(DWORD size, BYTE** data) override {
    if (size == 0) {
      Clear();
    } else {
      if (size > m_capacity && !Grow(size, m_size)) return E_OUTOFMEMORY;
      // Bytes that come into view again after a shrink start as zero, like fresh ones.
      if (size > m_size) std::memset(m_data + m_size, 0, size - m_size);
      m_size = size;
    }
    if (data) *data = m_data;
    return S_OK;
  }

  HRESULT GetByte(DWORD index, BYTE* value) override {
    // An empty buffer has size 0, so every index fails here before the null block could be read.
    if (!value || index >= m_size) return E_FAIL;
    *value = m_data[index];
    return S_OK;
  }

  HRESULT SetByte(DWORD index, BYTE value) override {
    if (index >= m_size) return E_FAIL;
    m_data[index] = value;
    return S_OK;
  }

  HRESULT GetData(BYTE** data) override {
    if (!data) return E_FAIL;
    *data = m_data;
    return S_OK;
  }

  HRESULT GetSize(DWORD* size) override {
    if (!size) return E_FAIL;
    *size = m_size;
    return S_OK;
  }

  HRESULT SetData(const BYTE* data, DWORD size) override {
    if (data && data == m_data) return S_OK;
    if (!data || size == 0) return Clear();
    if (size > m_capacity) {
      // Allocate already sets m_capacity on success but leaves m_data alone, so the old block
      // stays readable for the copy; on failure the buffer is unchanged.
      BYTE* block = Allocate(size);
      if (!block) return E_OUTOFMEMORY;
      std::memcpy(block, data, size);  // data may lie inside the old block
      std::free(m_data);
      m_data = block;
    } else {
      std::memmove(m_data, data, size);
    }
    m_size = size;
    return S_OK;
  }

  HRESULT SetDataFrom(IBuffer* other) override {
    if (!other) return E_FAIL;
    BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(other->GetData(&data)) || FAILED(other->GetSize(&size))) return E_FAIL;
    return SetData(data, size);
  }

  HRESULT Attach(BYTE* data, DWORD size) override {
    if (data && data == m_data) return E_FAIL;
    Clear();
    if (!data || size == 0) {
      std::free(data);  // ownership came with the call
      return S_OK;
    }
    // The block is adopted without copying and its capacity is exactly size, with no rounding, so
    // the next growth moves the bytes to a new block.
    m_data = data;
    m_size = size;
    m_capacity = size;
    return S_OK;
  }

  HRESULT Detach(BYTE** data) override {
    // The caller takes over the block and must free it; with nowhere to put the pointer, the block
    // is freed here instead.
    if (data)
      *data = m_data;
    else
      std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return S_OK;
  }

  HRESULT Compare(const BYTE* data, DWORD size, int* result) override {
    if (!result) return E_FAIL;
    if (!data) size = 0;
    const DWORD common = std::min(size, m_size);
    // The shared prefix decides first and length only breaks a tie: {1,2} against {1,2,3} gives
    // -1, while {2} against {1,9} gives 1.
    const int c = common ? std::memcmp(m_data, data, common) : 0;
    if (c != 0)
      *result = c < 0 ? -1 : 1;
    else
      *result = m_size == size ? 0 : (m_size < size ? -1 : 1);
    return S_OK;
  }

  HRESULT CompareWith(IBuffer* other, int* result) override {
    if (!other) return E_FAIL;
    BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(other->GetData(&data)) || FAILED(other->GetSize(&size))) return E_FAIL;
    return Compare(data, size, result);
  }

  HRESULT Append(const BYTE* data, DWORD size, BYTE** block) override {
    if (data && size) {
      // Testing the room left avoids forming m_size + size first, a sum that could wrap around a
      // DWORD.
      if (size > kMaxSize - m_size) return E_OUTOFMEMORY;
      const DWORD total = m_size + size;
      // The source may be this buffer's own block, which Grow() frees.
      const bool own = m_data && data >= m_data && data < m_data + m_capacity;
      const std::size_t offset = own ? std::size_t(data - m_data) : 0;
      if (total > m_capacity) {
        BYTE* old = m_data;
        if (!Grow(total, m_size, /*keepOld=*/own)) return E_OUTOFMEMORY;
        if (own) {
          // Grow has already switched m_data, so the source is read from the old block. With 60
          // bytes in a capacity of 64, appending the buffer's own first 10 needs 70: a block of
          // 128 is made, 60 bytes are kept and 10 are copied to offset 60.
          std::memcpy(m_data + m_size, old + offset, size);
          std::free(old);
          m_size = total;
          if (block) *block = m_data;
          return S_OK;
        }
      }
      // m_data is null only while m_capacity is 0, and then Grow() above has made the block.
      // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker)
      std::memmove(m_data + m_size, own ? m_data + offset : data, size);
      m_size = total;
    }
    if (block) *block = m_data;
    return S_OK;
  }

  HRESULT AppendFrom(IBuffer* other, BYTE** block) override {
    if (!other) return E_FAIL;
    BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(other->GetData(&data)) || FAILED(other->GetSize(&size))) return E_FAIL;
    // Passing the buffer itself as other doubles its contents, through the own-block handling in
    // Append.
    return Append(data, size, block);
  }

  HRESULT SetGrowUnit(DWORD unit) override {
    // Allocate divides by the unit, so zero is refused. A new unit takes effect at the next
    // allocation.
    if (unit == 0) return E_FAIL;
    m_unit = unit;
    return S_OK;
  }

 private:
  ~CMemBuffer() override { std::free(m_data); }

  // Blocks are two bytes longer than their capacity and zeroed.
  static constexpr DWORD kMaxSize = 0xFFFFFFFFu - 2;

  // A zeroed block for a capacity of `size` rounded up to the unit; m_capacity is set.
  BYTE* Allocate(DWORD size) {
    // Computed in 64 bits so that rounding up cannot wrap. With a unit of 64, size 65 becomes 128,
    // while 0xFFFFFFC1 becomes 0x100000000 and is refused below.
    const std::uint64_t rounded = (std::uint64_t(size) + m_unit - 1) / m_unit * m_unit;
    if (rounded > kMaxSize) return nullptr;
    auto* block = static_cast<BYTE*>(std::calloc(std::size_t(rounded) + 2, 1));
    if (block) m_capacity = DWORD(rounded);
    return block;
  }

  // Replaces the block with a larger one holding the first `keep` bytes.
  bool Grow(DWORD size, DWORD keep, bool keepOld = false) {
    const DWORD oldCapacity = m_capacity;
    BYTE* block = Allocate(size);
    if (!block) {
      m_capacity = oldCapacity;
      return false;
    }
    if (m_data && keep) std::memcpy(block, m_data, std::min(keep, size));
    // With keepOld the caller must have saved the old pointer beforehand and must free it.
    if (!keepOld) std::free(m_data);
    m_data = block;
    return true;
  }

  BYTE* m_data = nullptr;
  DWORD m_size = 0;
  DWORD m_unit = 64;
  DWORD m_capacity = 0;
};

}  // namespace

namespace BaseData {

// On success the caller owns the reference added here; if allocation fails, *out is null.
BOOL CreateBuffer(IBuffer** out) {
  if (!out) return FALSE;
  *out = new (std::nothrow) CMemBuffer;
  if (!*out) return FALSE;
  (*out)->AddRef();
  return TRUE;
}

}  // namespace BaseData
