#include "msg_parts.h"

#include <cstring>

#include "port/answer_as.h"

namespace core {

namespace msgform {

void AppendWord(QByteArray& out, WORD value) { out.append(char(value & 0xFF)).append(char(value >> 8)); }

void AppendDword(QByteArray& out, DWORD value) {
  AppendWord(out, WORD(value & 0xFFFF));
  AppendWord(out, WORD(value >> 16));
}

bool AppendField(QByteArray& out, BYTE tag, const QByteArray& value) {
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

QString FromUtf16le(const BYTE* bytes, qsizetype length) {
  QString text;
  text.reserve(length / 2);
  for (qsizetype i = 0; i + 1 < length; i += 2) text.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
  return text;
}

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
  std::memcpy(raw, bytes, std::size_t(std::min<qsizetype>(length, 16)));
  GUID id;
  id.Data1 = DWORD(raw[0]) | DWORD(raw[1]) << 8 | DWORD(raw[2]) << 16 | DWORD(raw[3]) << 24;
  id.Data2 = WORD(raw[4] | raw[5] << 8);
  id.Data3 = WORD(raw[6] | raw[7] << 8);
  std::memcpy(id.Data4, raw + 8, 8);
  return id;
}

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

// The interface plumbing every part shares: its type, IIMMsgElement, and the field walk.
template <typename Class, typename I, BYTE kType>
class CMsgPart : public ComObject<Class, SingleThreadCount, I>, public MsgPart {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == uuidof<IIMMsgElement>()) return AnswerAs(Element(), object);
    return ComObject<Class, SingleThreadCount, I>::QueryInterface(riid, object);
  }

  IIMMsgElement* Element() override { return static_cast<I*>(this); }

  HRESULT GetType(BYTE* type) override {
    if (!type) return E_FAIL;
    *type = kType;
    return S_OK;
  }

  HRESULT Decode(IBuffer* buffer) override {
    (void)this->Clear();
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (!buffer || FAILED(buffer->GetData(&bytes)) || FAILED(buffer->GetSize(&size)) || !bytes || size == 0)
      return E_INVALIDARG;
    return DecodeBytes(bytes, qsizetype(size)) ? S_OK : E_INVALIDARG;
  }

  HRESULT GetSize(WORD* size) override {
    if (!size) return E_FAIL;
    const auto encoded = Fields();
    if (!encoded || encoded->size() > 0xFFFF) return E_FAIL;
    *size = WORD(encoded->size());
    return S_OK;
  }

  HRESULT Encode(IBuffer* buffer) override {
    if (!buffer) return E_FAIL;
    const auto encoded = Fields();
    if (!encoded || encoded->size() > 0xFFFF) return E_FAIL;
    return buffer->Append(reinterpret_cast<const BYTE*>(encoded->constData()), DWORD(encoded->size()), nullptr);
  }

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
  virtual void ReadField(BYTE tag, const BYTE* value, qsizetype length) = 0;
};

class CIMMsgText : public CMsgPart<CIMMsgText, IIMMsgText, MSG_ELEM_TEXT> {
 public:
  HRESULT Clear() override {
    m_text.clear();
    m_kind = GUID_NULL;
    m_record.reset();
    return S_OK;
  }
  HRESULT GetText(BSTR* text) override {
    if (!text) return E_FAIL;
    *text = ToBstr(m_text.isNull() ? QStringLiteral("") : m_text);
    return S_OK;
  }
  HRESULT SetText(LPCWSTR text) override {
    m_text = QString::fromUtf16(text ? text : u"");
    return S_OK;
  }
  HRESULT GetExtra(GUID* kind, IBaseData** record) override {
    if (!kind || !record || m_kind.IsNull()) return E_FAIL;
    *kind = m_kind;
    *record = nullptr;
    if (m_record) {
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

class CIMMsgImage : public CMsgPart<CIMMsgImage, IIMMsgImage, MSG_ELEM_IMAGE> {
 public:
  HRESULT Clear() override {
    m_path.clear();
    m_text2.clear();
    m_picture = GUID_NULL;
    return S_OK;
  }
  HRESULT GetGuid(GUID* picture) override {
    if (!picture) return E_INVALIDARG;
    *picture = m_picture;
    return S_OK;
  }
  HRESULT SetGuid(DWORD w0, DWORD w1, DWORD w2, DWORD w3) override {
    m_picture = FromWords(w0, w1, w2, w3);
    return S_OK;
  }
  HRESULT GetPath(BSTR* path) override { return get(m_path, path); }
  HRESULT SetPath(LPCWSTR path) override { return Set(m_path, path); }
  HRESULT GetText2(BSTR* text) override { return get(m_text2, text); }
  HRESULT SetText2(LPCWSTR text) override { return Set(m_text2, text); }

  std::optional<QByteArray> Fields() const override {
    QByteArray out;
    if (!AppendText(out, 2, m_path) || !AppendText(out, 3, m_text2)) return std::nullopt;
    AppendField(out, 1, GuidBytes(m_picture));
    return out;
  }

  // Four 32-bit words in memory order.
  static GUID FromWords(DWORD w0, DWORD w1, DWORD w2, DWORD w3) {
    QByteArray bytes;
    for (DWORD w : {w0, w1, w2, w3}) AppendDword(bytes, w);
    return GuidFrom(reinterpret_cast<const BYTE*>(bytes.constData()), 16);
  }
  static HRESULT get(const QString& value, BSTR* out) {
    if (!out) return E_FAIL;
    *out = ToBstr(value.isNull() ? QStringLiteral("") : value);
    return S_OK;
  }
  static HRESULT Set(QString& value, LPCWSTR text) {
    value = QString::fromUtf16(text ? text : u"");
    return S_OK;
  }

 protected:
  void ReadField(BYTE tag, const BYTE* value, qsizetype length) override {
    if (tag == 1)
      m_picture = GuidFrom(value, length);
    else if (tag == 2)
      m_path = FromUtf16le(value, length);
    else if (tag == 3)
      m_text2 = FromUtf16le(value, length);
  }

 private:
  QString m_path;
  QString m_text2;
  GUID m_picture;

 protected:
  ~CIMMsgImage() = default;
};

class CIMMsgFile : public CMsgPart<CIMMsgFile, IIMMsgFile, MSG_ELEM_FILE> {
 public:
  HRESULT Clear() override {
    m_name.clear();
    m_record = GUID_NULL;
    return S_OK;
  }
  HRESULT GetRecord(GUID* record) override {
    if (!record) return E_INVALIDARG;
    *record = m_record;
    return S_OK;
  }
  HRESULT SetRecord(DWORD w0, DWORD w1, DWORD w2, DWORD w3) override {
    m_record = CIMMsgImage::FromWords(w0, w1, w2, w3);
    return S_OK;
  }
  HRESULT GetName(BSTR* name) override { return CIMMsgImage::get(m_name, name); }
  HRESULT SetName(LPCWSTR name) override { return CIMMsgImage::Set(m_name, name); }

  std::optional<QByteArray> Fields() const override {
    QByteArray out;
    if (!AppendText(out, 2, m_name)) return std::nullopt;
    AppendField(out, 1, GuidBytes(m_record));
    return out;
  }

 protected:
  void ReadField(BYTE tag, const BYTE* value, qsizetype length) override {
    if (tag == 1)
      m_record = GuidFrom(value, length);
    else if (tag == 2)
      m_name = FromUtf16le(value, length);
  }

 private:
  QString m_name;
  GUID m_record;

 protected:
  ~CIMMsgFile() = default;
};

template <typename Part>
ComPtr<IIMMsgElement> Make(MsgPart** part) {
  auto created = Part::Make();
  if (part) *part = created.get();
  return ComPtr<IIMMsgElement>(created->Element());
}

}  // namespace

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
