/*
 * Keeps a message as a header record plus a list of parts, and converts the whole to and from one
 * byte string. EncodeBytes and DecodeBytes mirror each other field by field, so a change of order
 * or width in one must be made in the other. Each part encodes and decodes its own content; the
 * pack adds only the type byte and a 16-bit size around it. Decoding fills the header and list in
 * place, which is why Decode resets the pack before it starts and again after a failure.
 */
#include "msg_pack_object.h"

#include "common/time_util.h"
#include "shared/misc_util.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

using namespace msgform;

constexpr BYTE kDefaultFontSize = 9;
constexpr DWORD kGrowUnit = 512;
constexpr const char16_t* kDefaultFontName = u"宋体";

// Reads little-endian values within [0, size); every read checks the bounds first.
class Reader {
 public:
  Reader(const BYTE* bytes, qsizetype size) : m_bytes(bytes), m_size(size) {}

  bool Byte(BYTE& out) {
    if (Left() < 1) return false;
    out = m_bytes[m_pos++];
    return true;
  }
  bool Word(WORD& out) {
    if (Left() < 2) return false;
    // Low byte first: the bytes 34 12 read as 0x1234.
    out = WORD(m_bytes[m_pos] | m_bytes[m_pos + 1] << 8);
    m_pos += 2;
    return true;
  }
  bool Dword(DWORD& out) {
    WORD low = 0, high = 0;
    // Checking all four bytes up front means a short read fails without moving the cursor, and the
    // two Word calls below cannot fail.
    if (Left() < 4) return false;
    (void)Word(low);
    (void)Word(high);
    out = DWORD(low) | DWORD(high) << 16;
    return true;
  }
  // `length` bytes at the cursor, which moves past them.
  const BYTE* Take(qsizetype length) {
    if (Left() < length) return nullptr;
    const BYTE* at = m_bytes + m_pos;
    m_pos += length;
    return at;
  }
  qsizetype Left() const { return m_size - m_pos; }

 private:
  const BYTE* m_bytes;
  qsizetype m_size;
  qsizetype m_pos = 0;
};

// Reads one header entry through the given getter. An entry that cannot be read counts as zero, so
// a missing key never stops the encoding.
template <typename T, typename Get>
T HeaderValue(IBaseData* header, const char16_t* name, Get get) {
  T value{};
  if (FAILED((header->*get)(name, &value))) value = T{};
  return value;
}

}  // namespace

CIMMsgPack::CIMMsgPack() { (void)Reset(); }

HRESULT CIMMsgPack::Reset() {
  ComPtr<IBaseData> header;
  if (!BaseData::CreateData(header.Put())) return E_OUTOFMEMORY;
  DWORD now = 0;
  (void)TimeUtil::GetServerTime32(&now);
  DWORD random = 0;
  // Each pass puts the low byte of a fresh id into its own byte of the value, at shifts 0, 8, 16
  // and 24.
  for (int i = 0; i < 4; ++i) random |= DWORD(MiscUtil::MakeUniqueId() & 0xFF) << (8 * i);
  (void)header->SetDword(u"dwTime", now);
  (void)header->SetDword(u"dwRandom", random);
  (void)header->SetDword(u"dwColor", 0);
  (void)header->SetByte(u"cSize", kDefaultFontSize);
  (void)header->SetByte(u"cEffect", 0);
  (void)header->SetStr(u"strFontName", kDefaultFontName);
  (void)header->SetByte(u"cCharSet", 0);
  (void)header->SetByte(u"cPitchAndFamily", 0);
  // The record is swapped in only once it is filled. A record handed out earlier by GetFont is
  // from here on no longer the pack's.
  m_header = header;
  m_reservedByte = 0;
  m_reservedDword = 0;
  m_parts.clear();
  return S_OK;
}

// Copies the font's entries into the header. When the font has no readable cSize, the size becomes
// the default 9, not the one the header had before.
HRESULT CIMMsgPack::SetFont(IBaseData* font) {
  if (!font) return E_INVALIDARG;
  (void)font->CopyTo(m_header.get());
  BYTE size = kDefaultFontSize;
  if (FAILED(font->GetByte(u"cSize", &size))) size = kDefaultFontSize;
  (void)m_header->Remove(u"cSize", 0);
  (void)m_header->SetByte(u"cSize", size);
  return S_OK;
}

// Hands out the live header with a reference added, not a copy: changes the caller makes to it
// show up in the next Encode.
HRESULT CIMMsgPack::GetFont(IBaseData** font) {
  if (!font) return E_INVALIDARG;
  *font = m_header.get();
  (*font)->AddRef();
  return S_OK;
}

HRESULT CIMMsgPack::AddElem(BYTE type, REFIID riid, void** element) {
  if (!element) return E_INVALIDARG;
  *element = nullptr;
  MsgPart* impl = nullptr;
  ComPtr<IIMMsgElement> part = CreateMsgPart(type, &impl);
  // The part joins the list only after the caller's interface was obtained, so an unknown type or
  // an unsupported interface leaves the pack unchanged.
  if (!part || FAILED(part->QueryInterface(riid, element)) || !*element) return E_FAIL;
  m_parts.push_back({type, part, impl});
  return S_OK;
}

HRESULT CIMMsgPack::GetElemCount(LONG* count) {
  if (!count) return E_INVALIDARG;
  *count = LONG(m_parts.size());
  return S_OK;
}

HRESULT CIMMsgPack::GetElemType(LONG index, BYTE* type) {
  if (!type) return E_INVALIDARG;
  if (!ValidIndex(index)) return E_FAIL;
  *type = m_parts[std::size_t(index)].type;
  return S_OK;
}

HRESULT CIMMsgPack::GetElem(LONG index, REFIID riid, void** element) {
  if (!element) return E_INVALIDARG;
  *element = nullptr;
  if (!ValidIndex(index)) return E_FAIL;
  return SUCCEEDED(m_parts[std::size_t(index)].element->QueryInterface(riid, element)) ? S_OK : E_FAIL;
}

HRESULT CIMMsgPack::RemoveElem(LONG index) {
  if (!ValidIndex(index)) return E_FAIL;
  m_parts.erase(m_parts.begin() + index);
  return S_OK;
}

// Writes 26 bytes before the font name: 3 for the magic, 1 and 4 reserved, 3 times 4, 4 single
// bytes and the 2-byte name length. The custom block and the parts follow. Gives nullopt when
// something does not fit its 16-bit length or cannot be packed.
std::optional<QByteArray> CIMMsgPack::EncodeBytes() const {
  IBaseData* header = m_header.get();
  QByteArray out("MSG");
  out.append(char(m_reservedByte));
  AppendDword(out, m_reservedDword);
  for (const char16_t* key : {u"dwTime", u"dwRandom", u"dwColor"})
    AppendDword(out, HeaderValue<DWORD>(header, key, &IBaseData::GetDword));
  for (const char16_t* key : {u"cSize", u"cEffect", u"cCharSet", u"cPitchAndFamily"})
    out.append(char(HeaderValue<BYTE>(header, key, &IBaseData::GetByte)));
  QString fontName;
  (void)BaseData::GetStr(header, u"strFontName", fontName);
  const QByteArray font = Utf16le(fontName);
  // The limit is in bytes, two per UTF-16 unit, so the longest name is 32767 units.
  if (font.size() > 0xFFFF) return std::nullopt;
  AppendWord(out, WORD(font.size()));
  out.append(font);

  ComPtr<IBaseData> custom;
  // Starts as an empty array, not nullopt: no custom data is normal, while nullopt from Packed
  // means failure.
  std::optional<QByteArray> customBytes = QByteArray();
  if (SUCCEEDED(header->GetData(u"pCustomData", custom.Put())) && custom) customBytes = Packed(custom.get());
  if (!customBytes || customBytes->size() + 3 > 0xFFFF) return std::nullopt;
  if (customBytes->isEmpty()) {
    AppendWord(out, 0);
  } else {
    // The block length includes the field's tag and length bytes: 10 bytes of custom data give a
    // block length of 13, then tag 0, length 10 and the data.
    AppendWord(out, WORD(customBytes->size() + 3));
    AppendField(out, 0, *customBytes);
  }

  for (const Part& part : m_parts) {
    const auto fields = part.impl->Fields();
    if (!fields || fields->size() > 0xFFFF) return std::nullopt;
    out.append(char(part.type));
    AppendWord(out, WORD(fields->size()));
    out.append(*fields);
  }
  return out;
}

HRESULT CIMMsgPack::Encode(IBuffer** buffer) {
  if (!buffer) return E_INVALIDARG;
  *buffer = nullptr;
  const auto bytes = EncodeBytes();
  if (!bytes) return E_FAIL;
  ComPtr<IBuffer> out;
  if (!BaseData::CreateBuffer(out.Put())) return E_OUTOFMEMORY;
  (void)out->SetGrowUnit(kGrowUnit);
  if (FAILED(out->Append(reinterpret_cast<const BYTE*>(bytes->constData()), DWORD(bytes->size()), nullptr)))
    return E_OUTOFMEMORY;
  *buffer = out.Detach();
  return S_OK;
}

// Expects a freshly reset pack, since it appends to m_parts and overwrites header entries as it
// goes. On false the pack is left half filled, and Decode has to reset it.
bool CIMMsgPack::DecodeBytes(const BYTE* bytes, qsizetype size) {
  Reader in(bytes, size);
  const BYTE* magic = in.Take(3);
  if (!magic || magic[0] != 'M' || magic[1] != 'S' || magic[2] != 'G') return false;
  DWORD time = 0, random = 0, color = 0;
  BYTE fontSize = 0, effect = 0, charSet = 0, pitch = 0;
  WORD fontLength = 0;
  if (!in.Byte(m_reservedByte) || !in.Dword(m_reservedDword) || !in.Dword(time) || !in.Dword(random) ||
      !in.Dword(color) || !in.Byte(fontSize) || !in.Byte(effect) || !in.Byte(charSet) || !in.Byte(pitch) ||
      !in.Word(fontLength))
    return false;
  const BYTE* font = in.Take(fontLength);
  if (!font) return false;
  IBaseData* header = m_header.get();
  (void)header->SetDword(u"dwTime", time);
  (void)header->SetDword(u"dwRandom", random);
  (void)header->SetDword(u"dwColor", color);
  (void)header->SetByte(u"cSize", fontSize);
  (void)header->SetByte(u"cEffect", effect);
  (void)header->SetByte(u"cCharSet", charSet);
  (void)header->SetByte(u"cPitchAndFamily", pitch);
  (void)header->SetStr(u"strFontName", BaseData::Wide(FromUtf16le(font, fontLength)));

  WORD blockLength = 0;
  if (!in.Word(blockLength)) return false;
  const BYTE* block = in.Take(blockLength);
  if (!block) return false;
  Reader fields(block, blockLength);
  while (fields.Left() > 0) {
    BYTE tag = 0;
    WORD length = 0;
    if (!fields.Byte(tag) || !fields.Word(length)) return false;
    const BYTE* value = fields.Take(length);
    if (!value) return false;
    // Empty values and tags other than 0 are passed over; their bytes are already consumed. If tag
    // 0 occurs twice, the later value replaces the earlier one.
    if (length == 0 || tag != 0) continue;
    ComPtr<IBaseData> custom;
    if (!BaseData::CreateData(custom.Put()) || FAILED(custom->LoadFromBytes(length, value))) return false;
    (void)header->Remove(u"pCustomData", 0);
    (void)header->SetData(u"pCustomData", custom.get());
  }

  // Whatever Encode writes reads back: a pack without parts, and a part without fields (an
  // empty text), which stays in the list as it was.
  while (in.Left() > 0) {
    BYTE type = 0;
    WORD partSize = 0;
    if (!in.Byte(type) || !in.Word(partSize)) return false;
    const BYTE* partBytes = in.Take(partSize);
    if (!partBytes) return false;
    MsgPart* impl = nullptr;
    ComPtr<IIMMsgElement> part = CreateMsgPart(type, &impl);
    // A part of unknown type is dropped and reading goes on after it, because its size has already
    // moved the cursor. Encoding the pack again will not bring it back.
    if (!part) continue;
    // One part whose fields do not end exactly at its size makes the whole pack fail.
    if (!impl->DecodeBytes(partBytes, partSize)) return false;
    m_parts.push_back({type, part, impl});
  }
  return true;
}

// Resets before checking the buffer, so even a null or empty buffer discards the previous content
// and leaves a default pack.
HRESULT CIMMsgPack::Decode(IBuffer* buffer) {
  (void)Reset();
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&bytes)) || FAILED(buffer->GetSize(&size)) || !bytes || size == 0)
    return E_INVALIDARG;
  if (DecodeBytes(bytes, qsizetype(size))) return S_OK;
  (void)Reset();
  return E_INVALIDARG;
}

}  // namespace core
