/*
 * Implements the message parts and the byte form of their fields. CreateMsgPart picks the class
 * for a type; the shared template CMsgPart then does the walking, splitting the bytes into fields
 * and passing each to the class's ReadField, while Fields builds the same bytes in the other
 * direction. GetSize and Encode both go through Fields, so size and content agree. Fields are
 * recognised by tag, not by position, and tags a part does not know are ignored. Numbers are put
 * together byte by byte, which keeps the form independent of the machine's byte order.
 */
#include "msg_parts.h"

#include <array>
#include <cstring>

#include "port/answer_as.h"

namespace core {

namespace msgform {

// Low byte first: 0x0102 is written as 02 01.
void AppendWord(QByteArray& out, WORD value) { out.append(char(value & 0xFF)).append(char(value >> 8)); }

void AppendDword(QByteArray& out, DWORD value) {
  AppendWord(out, WORD(value & 0xFFFF));
  AppendWord(out, WORD(value >> 16));
}

bool AppendField(QByteArray& out, BYTE tag, const QByteArray& value) {
  // Checked before anything is appended, so a refused value leaves the output untouched.
  if (value.size() > 0xFFFF) return false;
  out.append(char(tag));
  AppendWord(out, WORD(value.size()));
  out.append(value);
  return true;
}

bool AppendText(QByteArray& out, BYTE tag, const QString& text) {
  return text.isEmpty() || AppendField(out, tag, Utf16le(text));
}

QByteArray Utf16le(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) AppendWord(out, c.unicode());
  return out;
}

// The length is in bytes, and an odd last byte is dropped: 5 bytes give two characters.
QString FromUtf16le(const BYTE* bytes, qsizetype length) {
  QString text;
  text.reserve(length / 2);
  for (qsizetype i = 0; i + 1 < length; i += 2) text.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
  return text;
}

// Always 16 bytes: the first three members little-endian, the last eight bytes as they are.
// GuidFrom reads the same layout.
QByteArray GuidBytes(const GUID& id) {
  QByteArray out;
  AppendDword(out, id.Data1);
  AppendWord(out, id.Data2);
  AppendWord(out, id.Data3);
  out.append(reinterpret_cast<const char*>(id.Data4), 8);
  return out;
}

GUID GuidFrom(const BYTE* bytes, qsizetype length) {
  BYTE raw[16] = {};
  // Input shorter than 16 bytes is filled up with zeros, and anything beyond 16 is ignored.
  std::memcpy(raw, bytes, std::size_t(std::min<qsizetype>(length, 16)));
  GUID id;
  id.Data1 = DWORD(raw[0]) | DWORD(raw[1]) << 8 | DWORD(raw[2]) << 16 | DWORD(raw[3]) << 24;
  id.Data2 = WORD(raw[4] | raw[5] << 8);
  id.Data3 = WORD(raw[6] | raw[7] << 8);
  std::memcpy(id.Data4, raw + 8, 8);
  return id;
}

// An empty result means there is nothing to write; nullopt means that saving failed, and callers
// give up their encoding on it.
std::optional<QByteArray> Packed(IBaseData* data) {
  if (!data) return QByteArray();
  ComPtr<IBuffer> buffer;
  if (FAILED(data->SaveToBuffer(buffer.Put())) || !buffer) return std::nullopt;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (FAILED(buffer->GetData(&bytes)) || FAILED(buffer->GetSize(&size))) return std::nullopt;
  return size ? QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)) : QByteArray();
}

}  // namespace msgform

namespace {

using namespace msgform;

// A part's text as its getters hand it out: never a null string.
HRESULT CopyTextOut(const QString& text, BSTR* out) {
  if (!out) return E_FAIL;
  *out = ToBstr(text.isNull() ? QStringLiteral("") : text);
  return S_OK;
}

// A part's text as its setters take it: null reads as empty.
HRESULT CopyTextIn(QString& text, LPCWSTR value) {
  text = QString::fromUtf16(value ? value : u"");
  return S_OK;
}

// The interface plumbing every part shares: its type, IIMMsgElement, and the field walk.
template <typename Class, typename I, BYTE kType>
class CMsgPart : public ComObject<Class, SingleThreadCount, I>, public MsgPart {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    // IIMMsgElement is a base of I, and ComObject is given only I, so it is answered here with the
    // pointer Element() returns.
    if (riid == uuidof<IIMMsgElement>()) return AnswerAs(Element(), object);
    return ComObject<Class, SingleThreadCount, I>::QueryInterface(riid, object);
  }

  IIMMsgElement* Element() override { return static_cast<I*>(this); }

  HRESULT GetType(BYTE* type) override {
    if (!type) return E_FAIL;
    *type = kType;
    return S_OK;
  }

  // The part is cleared before the buffer is checked, so a refused buffer also leaves it empty.
  HRESULT Decode(IBuffer* buffer) override {
    (void)this->Clear();
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (!buffer || FAILED(buffer->GetData(&bytes)) || FAILED(buffer->GetSize(&size)) || !bytes || size == 0)
      return E_INVALIDARG;
    return DecodeBytes(bytes, qsizetype(size)) ? S_OK : E_INVALIDARG;
  }

  // Encodes the whole part to learn its size, so the cost grows with the content.
  HRESULT GetSize(WORD* size) override {
    if (!size) return E_FAIL;
    const auto encoded = Fields();
    if (!encoded || encoded->size() > 0xFFFF) return E_FAIL;
    *size = WORD(encoded->size());
    return S_OK;
  }

  // Appends to the buffer the caller passes in, after whatever it already holds; the pack's Encode
  // creates a new one instead.
  HRESULT Encode(IBuffer* buffer) override {
    if (!buffer) return E_FAIL;
    const auto encoded = Fields();
    if (!encoded || encoded->size() > 0xFFFF) return E_FAIL;
    return buffer->Append(reinterpret_cast<const BYTE*>(encoded->constData()), DWORD(encoded->size()), nullptr);
  }

  // Takes 3 bytes of tag and length, then the value. For 01 04 00 41 00 42 00 the tag is 1 and the
  // length 4, and the cursor goes from 0 to 7, the size, so the result is true. A cut-off head or
  // value breaks the loop with the cursor short of the end, which gives false. No bytes at all are
  // valid and leave the part cleared.
  bool DecodeBytes(const BYTE* bytes, qsizetype size) override {
    (void)this->Clear();
    qsizetype cursor = 0;
    while (cursor < size) {
      if (size - cursor < 3) break;
      const BYTE tag = bytes[cursor];
      const qsizetype length = bytes[cursor + 1] | (bytes[cursor + 2] << 8);
      if (size - cursor - 3 < length) break;
      ReadField(tag, bytes + cursor + 3, length);
      cursor += 3 + length;
    }
    return cursor == size;
  }

 protected:
  // Gets one field whose length has been checked against the input. The value points into the
  // caller's bytes, so an implementation must copy what it keeps.
  virtual void ReadField(BYTE tag, const BYTE* value, qsizetype length) = 0;
};

// Text in field 1 and an optional extra in field 2: a 16-byte kind followed by the packed record.
// The extra exists only while the kind is not null.
class CIMMsgText : public CMsgPart<CIMMsgText, IIMMsgText, MSG_ELEM_TEXT> {
 public:
  HRESULT Clear() override {
    m_text.clear();
    m_kind = GUID_NULL;
    m_record.reset();
    return S_OK;
  }
  HRESULT GetText(BSTR* text) override { return CopyTextOut(m_text, text); }
  HRESULT SetText(LPCWSTR text) override { return CopyTextIn(m_text, text); }
  HRESULT GetExtra(GUID* kind, IBaseData** record) override {
    if (!kind || !record || m_kind.IsNull()) return E_FAIL;
    *kind = m_kind;
    *record = nullptr;
    if (m_record) {
      // The caller gets a copy, so changing it does not alter the part. SetExtra, in contrast,
      // keeps the very object it was given.
      ComPtr<IBaseData> copy;
      if (!BaseData::CreateData(copy.Put())) return E_OUTOFMEMORY;
      (void)m_record->CopyTo(copy.get());
      *record = copy.Detach();
    }
    return S_OK;
  }
  HRESULT SetExtra(const GUID* kind, IBaseData* record) override {
    m_kind = kind ? *kind : GUID_NULL;
    m_record = record;
    return S_OK;
  }

  std::optional<QByteArray> Fields() const override {
    QByteArray out;
    if (!AppendText(out, 1, m_text)) return std::nullopt;
    // With a null kind the record is not written, even if one was set.
    if (!m_kind.IsNull()) {
      const auto record = Packed(m_record.get());
      if (!record || !AppendField(out, 2, GuidBytes(m_kind) + *record)) return std::nullopt;
    }
    return out;
  }

 protected:
  void ReadField(BYTE tag, const BYTE* value, qsizetype length) override {
    if (tag == 1) {
      m_text = FromUtf16le(value, length);
    } else if (tag == 2 && length >= 16) {
      m_kind = GuidFrom(value, 16);
      m_record.reset();
      // A field of exactly 16 bytes is a kind without a record.
      if (length > 16 && BaseData::CreateData(m_record.Put()))
        (void)m_record->LoadFromBytes(DWORD(length - 16), value + 16);
    }
  }

 private:
  QString m_text;
  GUID m_kind;
  ComPtr<IBaseData> m_record;

 protected:
  ~CIMMsgText() = default;
};

// Holds a face index from 0 to 95. SetIndex refuses a larger one with E_FAIL, while decoding keeps
// the current index and still succeeds.
class CIMMsgSysFace : public CMsgPart<CIMMsgSysFace, IIMMsgSysFace, MSG_ELEM_SYSFACE> {
 public:
  static constexpr BYTE kFaceCount = 96;

  HRESULT Clear() override {
    m_index = 0;
    return S_OK;
  }
  HRESULT GetIndex(BYTE* index) override {
    if (!index) return E_FAIL;
    *index = m_index;
    return S_OK;
  }
  HRESULT SetIndex(BYTE index) override {
    if (index >= kFaceCount) return E_FAIL;
    m_index = index;
    return S_OK;
  }

  std::optional<QByteArray> Fields() const override {
    QByteArray out;
    // A one-byte value always fits, so the result needs no check; the output is 01 01 00 and the
    // index.
    AppendField(out, 1, QByteArray(1, char(m_index)));
    return out;
  }

 protected:
  void ReadField(BYTE tag, const BYTE* value, qsizetype length) override {
    // As SetIndex: an index beyond the faces is passed over.
    if (tag == 1 && length >= 1 && value[0] < kFaceCount) m_index = value[0];
  }

 private:
  BYTE m_index = 0;

 protected:
  ~CIMMsgSysFace() = default;
};

// A part of one GUID (field 1) and kTexts texts (fields 2, 3, ...): the image and the file.
template <typename Class, typename I, BYTE kType, std::size_t kTexts>
class CGuidTextsPart : public CMsgPart<Class, I, kType> {
 public:
  HRESULT Clear() override {
    for (QString& text : m_texts) text.clear();
    m_guid = GUID_NULL;
    return S_OK;
  }

  std::optional<QByteArray> Fields() const override {
    QByteArray out;
    for (std::size_t i = 0; i < kTexts; ++i)
      if (!AppendText(out, TextTag(i), m_texts[i])) return std::nullopt;
    // The GUID is written even when null, so the encoded part has at least 19 bytes: 3 for tag and
    // length, 16 for the value. It follows the texts although its tag is lower, which does not
    // matter to the reader.
    AppendField(out, kGuidTag, GuidBytes(m_guid));
    return out;
  }

 protected:
  ~CGuidTextsPart() = default;

  HRESULT ReadGuid(GUID* out) const {
    if (!out) return E_INVALIDARG;
    *out = m_guid;
    return S_OK;
  }
  // Four 32-bit words in memory order.
  HRESULT StoreGuid(DWORD w0, DWORD w1, DWORD w2, DWORD w3) {
    // Going through bytes splits the words correctly into the GUID's members: a w1 of 0x56781234
    // becomes Data2 0x1234 and Data3 0x5678.
    QByteArray bytes;
    for (DWORD w : {w0, w1, w2, w3}) AppendDword(bytes, w);
    m_guid = GuidFrom(reinterpret_cast<const BYTE*>(bytes.constData()), 16);
    return S_OK;
  }
  HRESULT ReadText(std::size_t index, BSTR* out) const { return CopyTextOut(m_texts[index], out); }
  HRESULT StoreText(std::size_t index, LPCWSTR text) { return CopyTextIn(m_texts[index], text); }

  void ReadField(BYTE tag, const BYTE* value, qsizetype length) override {
    if (tag == kGuidTag)
      m_guid = GuidFrom(value, length);
    else if (tag >= TextTag(0) && tag < TextTag(kTexts))
      m_texts[tag - TextTag(0)] = FromUtf16le(value, length);
  }

 private:
  static constexpr BYTE kGuidTag = 1;
  // Text 0 has tag 2. TextTag(kTexts) is the first tag past the texts, so a part with two texts
  // accepts tags 2 and 3.
  static constexpr BYTE TextTag(std::size_t index) { return BYTE(2 + index); }

  GUID m_guid;
  std::array<QString, kTexts> m_texts;
};

class CIMMsgImage : public CGuidTextsPart<CIMMsgImage, IIMMsgImage, MSG_ELEM_IMAGE, 2> {
 public:
  HRESULT GetGuid(GUID* picture) override { return ReadGuid(picture); }
  HRESULT SetGuid(DWORD w0, DWORD w1, DWORD w2, DWORD w3) override { return StoreGuid(w0, w1, w2, w3); }
  HRESULT GetPath(BSTR* path) override { return ReadText(kPath, path); }
  HRESULT SetPath(LPCWSTR path) override { return StoreText(kPath, path); }
  HRESULT GetText2(BSTR* text) override { return ReadText(kText2, text); }
  HRESULT SetText2(LPCWSTR text) override { return StoreText(kText2, text); }

 protected:
  ~CIMMsgImage() = default;

 private:
  // These indexes fix the tags in stored data, 2 for the path and 3 for the second text, so
  // swapping them would misread existing bytes.
  static constexpr std::size_t kPath = 0;
  static constexpr std::size_t kText2 = 1;
};

class CIMMsgFile : public CGuidTextsPart<CIMMsgFile, IIMMsgFile, MSG_ELEM_FILE, 1> {
 public:
  HRESULT GetRecord(GUID* record) override { return ReadGuid(record); }
  HRESULT SetRecord(DWORD w0, DWORD w1, DWORD w2, DWORD w3) override { return StoreGuid(w0, w1, w2, w3); }
  HRESULT GetName(BSTR* name) override { return ReadText(kName, name); }
  HRESULT SetName(LPCWSTR name) override { return StoreText(kName, name); }

 protected:
  ~CIMMsgFile() = default;

 private:
  static constexpr std::size_t kName = 0;
};

template <typename Part>
ComPtr<IIMMsgElement> Make(MsgPart** part) {
  auto created = Part::Make();
  // This pointer holds no reference; it stays valid only while a reference such as the returned
  // one is kept.
  if (part) *part = created.get();
  return ComPtr<IIMMsgElement>(created->Element());
}

}  // namespace

// For an unknown type the pointer behind `part` is left as it was, so callers must test the
// returned part before using it.
ComPtr<IIMMsgElement> CreateMsgPart(BYTE type, MsgPart** part) {
  switch (type) {
    case MSG_ELEM_TEXT:
      return Make<CIMMsgText>(part);
    case MSG_ELEM_SYSFACE:
      return Make<CIMMsgSysFace>(part);
    case MSG_ELEM_IMAGE:
      return Make<CIMMsgImage>(part);
    case MSG_ELEM_FILE:
      return Make<CIMMsgFile>(part);
    default:
      return nullptr;
  }
}

}  // namespace core
