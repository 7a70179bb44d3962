// Writer and reader of the packed forms. All integers are little-endian. In the object
// form every name and every "str" and "mem" value block is scrambled with a key taken from
// the block's length; the array form is never scrambled.
#include "data/packed_form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QtEndian>

#include "data/base_data_array.h"
#include "data/base_data_object.h"

namespace BaseData::detail {
namespace {

constexpr BYTE kScrambleMask = 0x3C;
constexpr BYTE kObjectMagic[4] = {0x4A, 0x57, 0x01, 0x01};
constexpr BYTE kArrayMagic[4] = {0x54, 0x41, 0x01, 0x01};

BYTE ScrambleKey(DWORD length) { return BYTE((length & 0xFF) ^ ((length >> 8) & 0xFF)); }

// Its own inverse.
void Scramble(BYTE* block, DWORD length) {
  const BYTE key = ScrambleKey(length) ^ kScrambleMask;
  for (DWORD i = 0; i < length; ++i) block[i] ^= key;
}

// Reads `count` little-endian UTF-16 units, each byte xor `key`.
void UnscrambleUnits(const BYTE* p, std::size_t count, BYTE key, char16_t* out) {
  for (std::size_t u = 0; u < count; ++u) out[u] = char16_t((p[2 * u] ^ key) | ((p[2 * u + 1] ^ key) << 8));
}

// A scrambled name block as text, read into `units` (reused from record to record).
std::u16string_view Unscramble(const BYTE* p, DWORD length, std::u16string& units) {
  units.resize(length / 2);
  UnscrambleUnits(p, length / 2, BYTE(ScrambleKey(length) ^ kScrambleMask), units.data());
  return units;
}

// Builds a form in one growing block that becomes the result buffer without a copy. The
// block always keeps two zero bytes past the written length.
class PackWriter {
 public:
  // `expected` is the form's likely length: the first block takes that much.
  explicit PackWriter(std::size_t expected) : m_expected(expected) {}
  ~PackWriter() { std::free(m_block); }

  bool Append(const void* data, std::size_t count) {
    BYTE* at = Reserve(count);
    if (!at) return false;
    if (count) std::memcpy(at, data, count);
    return true;
  }
  bool AppendU8(BYTE v) { return Append(&v, 1); }
  bool AppendU16(WORD v) {
    BYTE b[2];
    qToLittleEndian(v, b);
    return Append(b, 2);
  }
  bool AppendU32(DWORD v) {
    BYTE b[4];
    qToLittleEndian(v, b);
    return Append(b, 4);
  }
  // Appends count uninitialised bytes and returns where they start.
  BYTE* Reserve(std::size_t count) {
    if (m_failed || count > kMaxForm - m_length) return Fail();
    if (m_length + count + 2 > m_capacity) {
      std::size_t capacity = m_capacity ? m_capacity : std::max<std::size_t>(m_expected + 2, 64);
      while (m_length + count + 2 > capacity) capacity *= 2;
      auto* block = static_cast<BYTE*>(std::realloc(m_block, capacity));
      if (!block) return Fail();
      m_block = block;
      m_capacity = capacity;
    }
    BYTE* at = m_block + m_length;
    m_length += count;
    m_block[m_length] = 0;
    m_block[m_length + 1] = 0;
    return at;
  }
  void PatchU16(std::size_t offset, WORD v) { qToLittleEndian(v, m_block + offset); }
  void PatchU32(std::size_t offset, DWORD v) { qToLittleEndian(v, m_block + offset); }
  bool Failed() const { return m_failed; }

  HRESULT Finish(IBuffer** out) {
    if (m_failed) return E_OUTOFMEMORY;
    ComPtr<IBuffer> buffer;
    if (!CreateBuffer(buffer.Put())) return E_OUTOFMEMORY;
    if (auto* fitted = static_cast<BYTE*>(std::realloc(m_block, m_length + 2))) m_block = fitted;
    if (FAILED(buffer->Attach(m_block, DWORD(m_length)))) return E_OUTOFMEMORY;
    m_block = nullptr;
    *out = buffer.Detach();
    return S_OK;
  }

 private:
  // Lengths are 32-bit in the form and in buffers.
  static constexpr std::size_t kMaxForm = 0xFFFFFFF0u;

  BYTE* Fail() {
    m_failed = true;
    return nullptr;
  }

  std::size_t m_expected;
  BYTE* m_block = nullptr;
  std::size_t m_length = 0;
  std::size_t m_capacity = 0;
  bool m_failed = false;
};

// The nesting depth of the packing in progress on this thread: a tree that holds itself
// would otherwise recurse without end.
thread_local int t_packDepth = 0;

class PackDepthGuard {
 public:
  PackDepthGuard() { ++t_packDepth; }
  ~PackDepthGuard() { --t_packDepth; }
  bool TooDeep() const { return t_packDepth > kMaxDepth + 1; }
};

// Writes the length and bytes of a nested form made by the child's own SaveToBuffer.
template <typename Child>
bool AppendNested(PackWriter& w, Child* child) {
  ComPtr<IBuffer> nested;
  if (!child || FAILED(child->SaveToBuffer(nested.Put())) || !nested) return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FAILED(nested->GetData(&data)) || FAILED(nested->GetSize(&size))) return false;
  return w.AppendU32(size) && w.Append(data, size);
}

// The V and value bytes a value takes in a form; nested forms are guessed small.
std::size_t ValueBytes(BYTE type, const Value& value) {
  switch (type) {
    case BVT_STR:
      return 4 + std::size_t(std::get<QString>(value).size()) * 2;
    case BVT_MEM:
      return 4 + std::size_t(std::get<QByteArray>(value).size());
    case BVT_GUID:
      return 4 + 16;
    case BVT_INT64:
      return 4 + 8;
    case BVT_DATA:
    case BVT_ARRAY:
      return 4 + 64;
    default:
      return 4 + 4;
  }
}

// Appends V and the value bytes. Types 10 never reach here.
bool AppendValue(PackWriter& w, BYTE type, const Value& value, bool scramble) {
  switch (type) {
    case BVT_BOOL:
    case BVT_DWORD:
    case BVT_INT:
      return w.AppendU32(4) && w.AppendU32(std::get<DWORD>(value));
    case BVT_BYTE:
    case BVT_CHAR:
      return w.AppendU32(1) && w.AppendU8(BYTE(std::get<DWORD>(value)));
    case BVT_WORD:
    case BVT_SHORT:
      return w.AppendU32(2) && w.AppendU16(WORD(std::get<DWORD>(value)));
    case BVT_STR: {
      const QString& text = std::get<QString>(value);
      const DWORD length = DWORD(text.size()) * 2;
      if (!w.AppendU32(length)) return false;
      BYTE* at = w.Reserve(length);
      if (!at) return false;
      qToLittleEndian<quint16>(text.utf16(), text.size(), at);
      if (scramble) Scramble(at, length);
      return true;
    }
    case BVT_MEM: {
      const QByteArray& bytes = std::get<QByteArray>(value);
      const DWORD length = DWORD(bytes.size());
      if (!w.AppendU32(length)) return false;
      BYTE* at = w.Reserve(length);
      if (!at) return false;
      if (length) std::memcpy(at, bytes.constData(), length);
      if (scramble) Scramble(at, length);
      return true;
    }
    case BVT_DATA:
      return AppendNested(w, std::get<ComPtr<IBaseData>>(value).get());
    case BVT_ARRAY:
      return AppendNested(w, std::get<ComPtr<IBaseArray>>(value).get());
    case BVT_GUID: {
      const GUID& g = std::get<GUID>(value);
      return w.AppendU32(16) && w.AppendU32(g.Data1) && w.AppendU16(g.Data2) && w.AppendU16(g.Data3) &&
             w.Append(g.Data4, 8);
    }
    case BVT_INT64: {
      BYTE b[8];
      qToLittleEndian(quint64(std::get<INT64>(value)), b);
      return w.AppendU32(8) && w.Append(b, 8);
    }
    default:
      return false;
  }
}

// A value read from its V bytes, or an error result.
struct ReadValue {
  HRESULT result = S_OK;
  Value value;
};

ReadValue ReadValueBytes(BYTE type, const BYTE* p, DWORD v, bool scrambled, int depth) {
  auto need = [&](DWORD width) { return v >= width; };
  ReadValue r;
  switch (type) {
    case BVT_BOOL:
      if (!need(4)) break;
      r.value = DWORD(qFromLittleEndian<quint32>(p) != 0);
      return r;
    case BVT_DWORD:
    case BVT_INT:
      if (!need(4)) break;
      r.value = DWORD(qFromLittleEndian<quint32>(p));
      return r;
    case BVT_BYTE:
      if (!need(1)) break;
      r.value = DWORD(p[0]);
      return r;
    case BVT_CHAR:
      if (!need(1)) break;
      r.value = CharBits(CHAR(p[0]));
      return r;
    case BVT_WORD:
      if (!need(2)) break;
      r.value = DWORD(qFromLittleEndian<quint16>(p));
      return r;
    case BVT_SHORT:
      if (!need(2)) break;
      r.value = ShortBits(SHORT(qFromLittleEndian<quint16>(p)));
      return r;
    case BVT_STR: {
      if (v % 2) break;  // UTF-16 units come in pairs of bytes
      QString text(qsizetype(v / 2), Qt::Uninitialized);
      const BYTE key = scrambled ? BYTE(ScrambleKey(v) ^ kScrambleMask) : BYTE(0);
      UnscrambleUnits(p, v / 2, key, reinterpret_cast<char16_t*>(text.data()));
      r.value = std::move(text);
      return r;
    }
    case BVT_MEM: {
      QByteArray bytes(reinterpret_cast<const char*>(p), qsizetype(v));
      if (scrambled) Scramble(reinterpret_cast<BYTE*>(bytes.data()), v);
      r.value = std::move(bytes);
      return r;
    }
    case BVT_DATA: {
      ComPtr<CBaseData> child = NewData();
      if (!child) return {E_OUTOFMEMORY, {}};
      r.result = UnpackData(*child, p, v, depth + 1);
      r.value = ComPtr<IBaseData>(child.get());
      return r;
    }
    case BVT_ARRAY: {
      ComPtr<CBaseArray> child = NewArray();
      if (!child) return {E_OUTOFMEMORY, {}};
      r.result = UnpackArray(*child, p, v, depth + 1);
      r.value = ComPtr<IBaseArray>(child.get());
      return r;
    }
    case BVT_GUID: {
      if (!need(16)) break;
      GUID g;
      g.Data1 = qFromLittleEndian<quint32>(p);
      g.Data2 = qFromLittleEndian<quint16>(p + 4);
      g.Data3 = qFromLittleEndian<quint16>(p + 6);
      std::memcpy(g.Data4, p + 8, 8);
      r.value = g;
      return r;
    }
    case BVT_INT64:
      if (!need(8)) break;
      r.value = INT64(qFromLittleEndian<quint64>(p));
      return r;
    default:
      break;
  }
  return {E_BD_BADFORMAT, {}};
}

}  // namespace

HRESULT PackData(const CBaseData& data, IBuffer** out) {
  PackDepthGuard depth;
  if (depth.TooDeep()) return E_FAIL;
  std::size_t expected = 6;
  for (const Field& field : data.Fields())
    expected += 3 + field.name.Text().size() * 2 + ValueBytes(field.type, field.value);
  PackWriter w(expected);
  w.Append(kObjectMagic, 4);
  w.AppendU16(0);
  WORD written = 0;
  for (const Field& field : data.Fields()) {
    const std::u16string& name = field.name.Text();
    if (field.type == BVT_UNKNOWN || (!name.empty() && name.front() == u'@')) continue;
    const DWORD nameLength = DWORD(name.size()) * 2;
    w.AppendU8(field.type);
    w.AppendU16(WORD(nameLength));
    if (BYTE* at = w.Reserve(nameLength)) {
      qToLittleEndian<quint16>(name.data(), qsizetype(name.size()), at);
      Scramble(at, nameLength);
    }
    if (!AppendValue(w, field.type, field.value, /*scramble=*/true)) return E_FAIL;
    ++written;
  }
  if (w.Failed()) return E_OUTOFMEMORY;
  w.PatchU16(4, written);
  return w.Finish(out);
}

HRESULT PackArray(const CBaseArray& array, IBuffer** out) {
  PackDepthGuard depth;
  if (depth.TooDeep()) return E_FAIL;
  std::size_t expected = 8;
  for (const Value& value : array.Items()) expected += 1 + ValueBytes(array.Type(), value);
  PackWriter w(expected);
  w.Append(kArrayMagic, 4);
  w.AppendU32(0);
  DWORD written = 0;
  const BYTE type = array.Type();
  if (IsValidType(type) && type != BVT_UNKNOWN) {
    for (const Value& value : array.Items()) {
      w.AppendU8(type);
      if (!AppendValue(w, type, value, /*scramble=*/false)) return E_FAIL;
      ++written;
    }
  }
  if (w.Failed()) return E_OUTOFMEMORY;
  w.PatchU32(4, written);
  return w.Finish(out);
}

HRESULT UnpackData(CBaseData& data, const BYTE* p, DWORD n, int depth) {
  if (!p || n < 4) return E_FAIL;
  if (n < 6 || p[0] != kObjectMagic[0] || p[1] != kObjectMagic[1]) return E_BD_BADFORMAT;
  if (depth > kMaxDepth) return E_BD_BADFORMAT;
  const DWORD count = qFromLittleEndian<quint16>(p + 4);
  data.ClearFields();
  // Every record takes at least seven bytes, so a count the bytes cannot hold reserves no more.
  data.ReserveFields(std::min<DWORD>(count, (n - 6) / 7));
  std::u16string nameUnits;
  p += 6;
  n -= 6;
  for (DWORD i = 0; i < count; ++i) {
    if (n < 7) return E_BD_BADFORMAT;
    const BYTE type = p[0];
    const DWORD nameLength = qFromLittleEndian<quint16>(p + 1);
    if (n - 3 < nameLength + 4) return E_BD_BADFORMAT;
    const DWORD valueLength = qFromLittleEndian<quint32>(p + 3 + nameLength);
    const std::uint64_t recordLength = std::uint64_t(nameLength) + valueLength + 7;
    if (recordLength > n || nameLength % 2) return E_BD_BADFORMAT;

    const std::u16string_view name = Unscramble(p + 3, nameLength, nameUnits);
    ReadValue read = ReadValueBytes(type, p + 7 + nameLength, valueLength, /*scrambled=*/true, depth);
    if (FAILED(read.result)) return read.result;
    // A name repeated with another type drops this record; reading goes on.
    const HRESULT stored = data.Store(NameAtom::Intern(name), type, std::move(read.value));
    if (FAILED(stored) && stored != E_BD_TYPEMISMATCH) return stored;

    p += recordLength;
    n -= DWORD(recordLength);
  }
  return n == 0 ? S_OK : E_BD_BADFORMAT;
}

HRESULT UnpackArray(CBaseArray& array, const BYTE* p, DWORD n, int depth) {
  if (!p || n < 4) return E_FAIL;
  if (n < 8 || p[0] != kArrayMagic[0] || p[1] != kArrayMagic[1]) return E_BD_BADFORMAT;
  if (depth > kMaxDepth) return E_BD_BADFORMAT;
  const DWORD count = qFromLittleEndian<quint32>(p + 4);
  (void)array.Clear();
  p += 8;
  n -= 8;
  for (DWORD i = 0; i < count; ++i) {
    if (n < 5) return E_BD_BADFORMAT;
    const BYTE type = p[0];
    const DWORD valueLength = qFromLittleEndian<quint32>(p + 1);
    if (n - 5 < valueLength) return E_BD_BADFORMAT;
    ReadValue read = ReadValueBytes(type, p + 5, valueLength, /*scrambled=*/false, depth);
    if (FAILED(read.result)) return read.result;
    // An element of another type than the array's is dropped; reading goes on.
    const HRESULT added = array.Add(type, std::move(read.value));
    if (FAILED(added) && added != E_BD_TYPEMISMATCH) return added;
    p += valueLength + 5;
    n -= valueLength + 5;
  }
  return n == 0 ? S_OK : E_BD_BADFORMAT;
}

}  // namespace BaseData::detail
