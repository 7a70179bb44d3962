/*
 * Turns a data object into a packet body and a body back into a data object, following a layout
 * stated as a sequence of calls. Encode and Decode prepare the State and run DescribeRequest or
 * DescribeReply; each field call made there writes or reads at once, so the order of calls is the
 * order on the wire. Arrays differ: the calls after a begin only collect descriptors, and the end
 * call codes the elements. The first failure sticks, later coding calls do nothing, and the whole
 * pass returns E_FAIL. Outside a pass the coding calls have no effect.
 */
#include "shared/field_coder.h"

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "data/base_data_object.h"
#include "data/value.h"
#include "data/wire_text.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/byte_stream.h"

namespace {

using BaseData::detail::CharBits;
using BaseData::detail::ShortBits;

// Kinds of described fields.
enum Kind : int {
  kScalar = 0,        // parameter: type code
  kTextZ = 1,         // parameter: terminator
  kTextFixed = 3,     // parameter: width, -1 = rest of the body
  kBytesZ = 4,        // parameter: terminator
  kBytesCounted = 5,  // parameter: width of the count
  kBytesFixed = 6,    // parameter: width, -1 = rest of the body
};

// Byte order, bool width and text encoding are copied in when the field is described, so a later
// SetByteOrder or SetUtf8 changes only what is described after it, even inside one array.
struct Descriptor {
  int kind;
  int param;
  bool boolAsByte;
  bool bigEndian;
  bool utf8;
  QString member;  // member name inside an array of objects
};

// The mode of the open array lets each member call check that it belongs there, and anything but
// None refuses a second begin, so arrays do not nest.
enum class ArrayMode { None, EncodeObjects, EncodeScalars, DecodeObjects, DecodeScalars };

// Relies on the type codes from BVT_BOOL to BVT_INT being scalars without a gap; a new code put
// between them would be accepted here.
bool IsCodedScalar(int type) { return (type >= BVT_BOOL && type <= BVT_INT) || type == BVT_INT64; }
bool IsCountWidth(int width) { return width == 1 || width == 2 || width == 4; }

int ScalarWidth(const Descriptor& d) {
  switch (d.param) {
    case BVT_BOOL:
      return d.boolAsByte ? 1 : 4;
    case BVT_BYTE:
    case BVT_CHAR:
      return 1;
    case BVT_WORD:
    case BVT_SHORT:
      return 2;
    case BVT_INT64:
      return 8;
    // Dword and int land here. So would any other code, which is why types are checked with
    // IsCodedScalar before they are described.
    default:
      return 4;
  }
}

// Keeps the low bytes of the value, which is right for sign-extended scalars: a short of -2 with
// width 2 goes out as FF FE in big-endian order. Counts must pass FitsWidth first, as nothing is
// checked here.
bool WriteUnsigned(CByteStream& out, UINT64 value, int width, bool bigEndian) {
  switch (width) {
    case 1:
      return out.WriteU8(BYTE(value));
    case 2:
      return out.WriteU16(WORD(value), bigEndian);
    case 4:
      return out.WriteU32(DWORD(value), bigEndian);
    case 8:
      return out.WriteU64(value, bigEndian);
    default:
      return false;
  }
}

// Gives no value when the body is too short or the width is not 1, 2, 4 or 8. Narrow values come
// back zero-extended; ReadValue restores the sign where it matters.
std::optional<UINT64> ReadUnsigned(CByteStream& in, int width, bool bigEndian) {
  switch (width) {
    case 1: {
      BYTE v;
      if (in.ReadU8(&v)) return v;
      break;
    }
    case 2: {
      WORD v;
      if (in.ReadU16(&v, bigEndian)) return v;
      break;
    }
    case 4: {
      DWORD v;
      if (in.ReadU32(&v, bigEndian)) return v;
      break;
    }
    case 8: {
      UINT64 v;
      if (in.ReadU64(&v, bigEndian)) return v;
      break;
    }
    default:
      break;
  }
  return std::nullopt;
}

// A count or length must fit its field: a longer value would be written truncated and
// corrupt everything after it.
bool FitsWidth(UINT64 value, int width) { return width >= 8 || value <= (UINT64(1) << (8 * width)) - 1; }

// Scalar bits of a data object field (key: name) or array element (key: index), char and
// short sign-extended.
template <typename Source, typename Key>
std::optional<UINT64> GetScalarBits(Source* source, Key key, BYTE type) {
  // Takes the getter as a member pointer, so the same switch serves IBaseData by name and
  // IBaseArray by index.
  auto get = [&](auto method, auto value) -> std::optional<decltype(value)> {
    if (FAILED((source->*method)(key, &value))) return std::nullopt;
    return value;
  };
  switch (type) {
    case BVT_BOOL:
      // Any nonzero BOOL becomes 1. Cut to one byte unchanged, a value such as 256 would turn into
      // false.
      if (auto v = get(&Source::GetBool, BOOL{})) return *v ? 1 : 0;
      break;
    case BVT_BYTE:
      if (auto v = get(&Source::GetByte, BYTE{})) return *v;
      break;
    case BVT_CHAR:
      // The cast to signed char makes the sign extension independent of whether plain char is
      // signed on the platform.
      if (auto v = get(&Source::GetChar, CHAR{})) return UINT64(INT64(static_cast<signed char>(*v)));
      break;
    case BVT_WORD:
      if (auto v = get(&Source::GetWord, WORD{})) return *v;
      break;
    case BVT_SHORT:
      if (auto v = get(&Source::GetShort, SHORT{})) return UINT64(INT64(*v));
      break;
    case BVT_DWORD:
      if (auto v = get(&Source::GetDword, DWORD{})) return *v;
      break;
    case BVT_INT:
      if (auto v = get(&Source::GetInt, INT{})) return UINT64(INT64(*v));
      break;
    case BVT_INT64:
      if (auto v = get(&Source::GetInt64, INT64{})) return UINT64(*v);
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Writes a text's wire bytes. Text of units 1 to 127 only (most protocol text) is the same in
// UTF-8 and code page 936 and is only narrowed; other text is converted.
bool WriteWireText(CByteStream& out, const char16_t* text, UINT length, bool utf8) {
  const QStringView view(text, qsizetype(length));
  char16_t units = 0;
  // The OR stays below 0x80 only if each unit does: 0x41 with 0xE9 gives 0xE9 and takes the
  // converting path. U+0000 leaves no trace in the OR, so it is searched for separately and left
  // to TextBytes, which cuts there.
  for (UINT i = 0; i < length; ++i) units |= text[i];
  const QByteArray bytes =
      units < 0x80 && !view.contains(u'\0') ? view.toLatin1() : BaseData::TextBytes(view.toString(), utf8);
  return out.WriteBytes(bytes.constData(), DWORD(bytes.size()));
}

template <typename Source, typename Key>
bool EncodeText(CByteStream& out, Source* source, Key key, bool utf8, BYTE terminator) {
  BStr text;
  if (FAILED(source->GetStr(key, text.Put()))) return false;
  // An empty text still writes its terminator. Nothing is escaped, so a layout needs a terminator
  // that the text's bytes cannot contain; in code page 936 the second byte of a character can be
  // as low as 0x40.
  return WriteWireText(out, text.get(), text.Length(), utf8) && out.WriteU8(terminator);
}

template <typename Source, typename Key>
std::optional<QByteArray> GetBytes(Source* source, Key key) {
  ComPtr<IBuffer> bytes;
  // No value means the field could not be read; an empty array is a field of zero bytes and is
  // written as such.
  if (FAILED(source->GetMem(key, bytes.Put()))) return std::nullopt;
  return BaseData::detail::BytesOf(bytes.get());
}

bool WriteRaw(CByteStream& out, const QByteArray& bytes) {
  return out.WriteBytes(bytes.constData(), DWORD(bytes.size()));
}

// Writes one described value taken from a data object field or an array element.
template <typename Source, typename Key>
bool EncodeValue(CByteStream& out, Source* source, Key key, const Descriptor& d) {
  switch (d.kind) {
    case kScalar: {
      const std::optional<UINT64> bits = GetScalarBits(source, key, BYTE(d.param));
      return bits && WriteUnsigned(out, *bits, ScalarWidth(d), d.bigEndian);
    }
    case kTextZ:
      return EncodeText(out, source, key, d.utf8, BYTE(d.param));
    case kBytesZ: {
      const std::optional<QByteArray> bytes = GetBytes(source, key);
      return bytes && WriteRaw(out, *bytes) && out.WriteU8(BYTE(d.param));
    }
    case kBytesCounted: {
      const std::optional<QByteArray> bytes = GetBytes(source, key);
      // The count is checked before a byte goes out: 300 bytes with a one-byte count are refused
      // because 300 is above 255.
      return bytes && IsCountWidth(d.param) && FitsWidth(UINT64(bytes->size()), d.param) &&
             WriteUnsigned(out, UINT64(bytes->size()), d.param, d.bigEndian) && WriteRaw(out, *bytes);
    }
    case kBytesFixed: {
      // The parameter is not looked at here: the bytes go out without length or terminator, so the
      // receiver must know where they end.
      const std::optional<QByteArray> bytes = GetBytes(source, key);
      return bytes && WriteRaw(out, *bytes);
    }
    default:
      return false;
  }
}

// One value read from the body: scalar bits, or bytes (texts still undecoded) where they lie
// in the body, which the decoding borrows.
struct Decoded {
  // Char and short are sign-extended, the other scalars zero-extended; the casts on storing cut
  // the value back to its type.
  UINT64 bits = 0;
  // Valid only while the body is. It may be null when size is 0.
  const BYTE* data = nullptr;
  DWORD size = 0;
  // Makes a real copy, so the stored bytes do not depend on the body after decoding.
  QByteArray Bytes() const { return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)); }
};

bool ReadRun(CByteStream& in, DWORD count, Decoded& out) {
  // ReadInPlace takes an int, so larger runs are refused before the cast could make them negative.
  // It also needs a borrowed stream, which Decode sets up.
  if (count > DWORD(std::numeric_limits<int>::max()) || !in.ReadInPlace(&out.data, int(count))) return false;
  out.size = count;
  return true;
}

// A failed read may already have moved the position, for example past a count, so callers give up
// the whole pass instead of trying something else.
std::optional<Decoded> ReadValue(CByteStream& in, const Descriptor& d, bool requireTerminator) {
  Decoded out;
  switch (d.kind) {
    case kScalar: {
      const int width = ScalarWidth(d);
      const std::optional<UINT64> bits = ReadUnsigned(in, width, d.bigEndian);
      if (!bits) return std::nullopt;
      out.bits = *bits;
      // The byte FE was read as 254 and becomes -2 here, the same form GetScalarBits gives.
      if (d.param == BVT_CHAR) out.bits = UINT64(INT64(static_cast<signed char>(BYTE(*bits))));
      if (d.param == BVT_SHORT) out.bits = UINT64(INT64(SHORT(WORD(*bits))));
      return out;
    }
    case kTextZ:
    case kBytesZ: {
      const int found = in.FindByte(BYTE(d.param));
      // An empty text at the very end of the body therefore still needs its terminator byte.
      if (found < 0) return std::nullopt;  // nothing left
      // FindByte returns all that is left when the byte is absent. With "ab" and a terminator
      // left, 2 < 3 means terminated; with only "ab" left, 2 < 2 does not hold. This has to be
      // worked out before ReadRun moves the position.
      const bool terminated = DWORD(found) < in.Remaining();
      if (!terminated && requireTerminator) return std::nullopt;
      if (!ReadRun(in, DWORD(found), out)) return std::nullopt;
      BYTE terminator;
      // Steps over the terminator so that the next field starts behind it.
      if (terminated) (void)in.ReadU8(&terminator);
      return out;
    }
    case kTextFixed:
    case kBytesFixed: {
      if (d.param < -1) return std::nullopt;
      // -1 takes whatever is left, and nothing left is a valid empty value.
      const DWORD width = d.param == -1 ? in.Remaining() : DWORD(d.param);
      if (!ReadRun(in, width, out)) return std::nullopt;
      return out;
    }
    case kBytesCounted: {
      if (!IsCountWidth(d.param)) return std::nullopt;
      const std::optional<UINT64> count = ReadUnsigned(in, d.param, d.bigEndian);
      // Compared in 64 bits against what is really there, so a forged or damaged count fails
      // before any run is taken.
      if (!count || *count > in.Remaining()) return std::nullopt;
      if (!ReadRun(in, DWORD(*count), out)) return std::nullopt;
      return out;
    }
    default:
      return std::nullopt;
  }
}

// The text ends at its first U+0000, which only a zero byte decodes to in either encoding.
QString DecodeText(const Decoded& v, bool utf8) {
  // A text field of eight bytes that holds "abc" and five zero bytes decodes to three characters.
  // The size is tested first because memchr must not be given a null pointer.
  const auto* zero = v.size ? static_cast<const BYTE*>(std::memchr(v.data, 0, v.size)) : nullptr;
  return BaseData::BufferToText(v.data, zero ? DWORD(zero - v.data) : v.size, utf8);
}

bool IsTextKind(int kind) { return kind == kTextZ || kind == kTextFixed; }

// Texts and bytes go into the reply object, which is the library's own, without a copy more.
HRESULT StoreText(BaseData::detail::CBaseData& data, LPCWSTR name, QString text) {
  if (text.isNull()) text = QStringLiteral("");  // as a text set through the interface
  return data.Set(name, BVT_STR, std::move(text));
}
HRESULT StoreBytes(BaseData::detail::CBaseData& data, LPCWSTR name, QByteArray bytes) {
  return data.Set(name, BVT_MEM, std::move(bytes));
}
// The elements of arrays of objects are reached through the interface.
HRESULT StoreText(IBaseData& data, LPCWSTR name, const QString& text) {
  return data.SetStr(name, BaseData::Wide(text));
}
HRESULT StoreBytes(IBaseData& data, LPCWSTR name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  return data.SetMem(name, buffer.GetBuffer());
}

// Stores a decoded value into a data object field.
template <typename Data>
HRESULT StoreField(Data& data, LPCWSTR name, const Descriptor& d, const Decoded& v) {
  // The static type of data picks the overloads: fields of the reply itself are CBaseData and take
  // the value by move, while elements of arrays are IBaseData and go through the interface.
  if (IsTextKind(d.kind)) return StoreText(data, name, DecodeText(v, d.utf8));
  if (d.kind != kScalar) return StoreBytes(data, name, v.Bytes());
  switch (d.param) {
    case BVT_BOOL:
      return data.SetBool(name, v.bits ? 1 : 0);
    case BVT_BYTE:
      return data.SetByte(name, BYTE(v.bits));
    case BVT_CHAR:
      return data.SetChar(name, CHAR(v.bits));
    case BVT_WORD:
      return data.SetWord(name, WORD(v.bits));
    case BVT_SHORT:
      return data.SetShort(name, SHORT(v.bits));
    case BVT_DWORD:
      return data.SetDword(name, DWORD(v.bits));
    case BVT_INT:
      // The four bytes were read as unsigned; the cast brings the sign back, so 0xFFFFFFFE becomes
      // -2.
      return data.SetInt(name, INT(v.bits));
    case BVT_INT64:
      return data.SetInt64(name, INT64(v.bits));
    default:
      return E_FAIL;
  }
}

// Appends a decoded value to an array.
HRESULT StoreElement(IBaseArray* array, const Descriptor& d, const Decoded& v) {
  // Mirrors StoreField for values without a name. A new scalar type has to be added in both
  // switches as well as in GetScalarBits, ScalarWidth and IsCodedScalar.
  if (IsTextKind(d.kind)) return array->AddStr(BaseData::Wide(DecodeText(v, d.utf8)));
  if (d.kind != kScalar) {
    CBuffer bytes(v.data, v.size);
    return array->AddMem(bytes.GetBuffer());
  }
  switch (d.param) {
    case BVT_BOOL:
      return array->AddBool(v.bits ? 1 : 0);
    case BVT_BYTE:
      return array->AddByte(BYTE(v.bits));
    case BVT_CHAR:
      return array->AddChar(CHAR(v.bits));
    case BVT_WORD:
      return array->AddWord(WORD(v.bits));
    case BVT_SHORT:
      return array->AddShort(SHORT(v.bits));
    case BVT_DWORD:
      return array->AddDword(DWORD(v.bits));
    case BVT_INT:
      return array->AddInt(INT(v.bits));
    case BVT_INT64:
      return array->AddInt64(INT64(v.bits));
    default:
      return E_FAIL;
  }
}

// The fewest body bytes one array element can take, to refuse counts the body cannot hold.
DWORD MinimumElementBytes(const std::vector<Descriptor>& members) {
  // For a word, a terminated text and bytes with a two-byte count the sum is 2 + 1 + 2 = 5.
  DWORD total = 0;
  for (const Descriptor& d : members) {
    switch (d.kind) {
      case kScalar:
        total += DWORD(ScalarWidth(d));
        break;
      case kTextZ:
      case kBytesZ:
        // ReadValue fails when nothing is left, so even an empty text takes one byte, its
        // terminator.
        total += 1;
        break;
      case kBytesCounted:
        // Only the count is certain to be there; the bytes behind it may be none.
        total += DWORD(std::max(d.param, 0));
        break;
      default:
        // A width of -1 counts as 0, since the rest of the body may be empty.
        total += DWORD(std::max(d.param, 0));
        break;
    }
  }
  return total;
}

constexpr std::size_t kUsualReplyFields = 8;

// Arrays whose elements may take no bytes at all are still bounded.
constexpr UINT64 kMaxEmptyElements = 0xFFFF;

}  // namespace

// Holds what one pass needs, and one pass at a time: Encode and Decode both reset it on entry and
// before returning a result. request and writer are set only while encoding, reply and reader only
// while decoding, so the two pointers also tell which pass is running.
struct CPacketFieldCoder::State {
  bool boolAsByte = true;
  bool bigEndian = true;
  bool utf8 = true;

  ArrayMode arrayMode = ArrayMode::None;
  bool countBigEndian = true;
  int countWidth = 0;
  QString arrayName;
  std::vector<Descriptor> members;

  IBaseData* request = nullptr;  // during Encode
  // Points at a local of Encode, as reader does at one of Decode, so both must be cleared before
  // those streams go out of scope.
  CByteStream* writer = nullptr;
  ComPtr<BaseData::detail::CBaseData> reply;  // during Decode
  CByteStream* reader = nullptr;
  bool failed = false;

  // The count's width and byte order are left alone because a begin call sets them before an end
  // call reads them.
  void reset() {
    boolAsByte = true;
    bigEndian = true;
    utf8 = true;
    arrayMode = ArrayMode::None;
    arrayName.clear();
    members.clear();
    request = nullptr;
    writer = nullptr;
    reply.reset();
    reader = nullptr;
    failed = false;
  }

  Descriptor Describe(int kind, int param, LPCWSTR member = nullptr) const {
    return Descriptor{kind, param, boolAsByte, bigEndian, utf8, member ? QString::fromUtf16(member) : QString()};
  }
  bool Encoding() const { return !failed && writer; }
  bool Decoding() const { return !failed && reader; }
  // Returns false so that a caller can mark the failure and leave in one statement. Only reset
  // clears the mark.
  bool Fail() {
    failed = true;
    return false;
  }
  void CloseArray() {
    arrayMode = ArrayMode::None;
    arrayName.clear();
    members.clear();
  }
};

CPacketFieldCoder::CPacketFieldCoder() : m_state(std::make_unique<State>()) {}

CPacketFieldCoder::~CPacketFieldCoder() = default;

HRESULT CPacketFieldCoder::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

HRESULT CPacketFieldCoder::Encode(IBaseData* request, IBuffer** body) {
  // The result is cleared first, so a failing call never leaves the caller with an old pointer.
  if (body) *body = nullptr;
  if (!request || !body) return E_INVALIDARG;
  State& s = *m_state;
  s.reset();
  CByteStream stream;
  s.request = request;
  s.writer = &stream;
  DescribeRequest();
  // Read before reset, which clears the mark.
  const bool ok = !s.failed;
  s.reset();
  if (!ok) return E_FAIL;
  CBuffer holder;
  (void)stream.TakeBuffer(holder);  // nothing written: the holder makes an empty buffer below
  IBuffer* buffer = holder.GetBuffer();
  if (!buffer) return E_OUTOFMEMORY;
  // The holder gives up its own reference when it goes out of scope; this one belongs to the
  // caller.
  buffer->AddRef();
  *body = buffer;
  return S_OK;
}

HRESULT CPacketFieldCoder::Decode(IBuffer* body, IBaseData** reply, IBaseData* context) {
  if (reply) *reply = nullptr;
  if (!body || !reply) return E_INVALIDARG;
  State& s = *m_state;
  s.reset();
  ComPtr<BaseData::detail::CBaseData> result = BaseData::detail::NewData();
  if (!result) return E_OUTOFMEMORY;
  // Most replies carry a handful of fields: room for them at once spares the list's growing.
  result->ReserveFields(kUsualReplyFields);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FAILED(body->GetData(&data)) || FAILED(body->GetSize(&size))) return E_FAIL;
  CByteStream stream;
  if (!stream.SetData(data, size, /*borrow=*/true)) return E_OUTOFMEMORY;  // the body outlives the reading
  // A second reference, dropped by reset below, so that Detach hands over the only one left. The
  // object stays private until then, and a failed pass returns nothing half filled.
  s.reply = result;
  s.reader = &stream;
  // The context is passed on unchecked and may be null. Bytes left over afterwards are no error; a
  // layout that cares asks DecodeRemaining.
  DescribeReply(context);
  const bool ok = !s.failed;
  s.reset();
  if (!ok) return E_FAIL;
  *reply = static_cast<IBaseData*>(result.Detach());
  return S_OK;
}

// Takes effect from the next described field. Each pass starts from UTF-8, big-endian and one-byte
// bools, so the setters belong inside DescribeRequest or DescribeReply; a choice made before
// Encode or Decode is reset.
void CPacketFieldCoder::SetUtf8(BOOL utf8) { m_state->utf8 = utf8 != 0; }

void CPacketFieldCoder::SetByteOrder(BOOL bigEndian, BOOL boolAsByte) {
  m_state->bigEndian = bigEndian != 0;
  m_state->boolAsByte = boolAsByte != 0;
}

// --- request side ---------------------------------------------------------------------

namespace {
template <typename State>
bool EncodeBodyField(State& s, LPCWSTR name, const Descriptor& d) {
  // After a failure or outside Encode this does nothing and sets no mark of its own.
  if (!s.Encoding()) return false;
  if (!name || !EncodeValue(*s.writer, s.request, name, d)) return s.Fail();
  return true;
}
}  // namespace

bool CPacketFieldCoder::EncodeField(LPCWSTR name, BYTE type) {
  // Checked here because Describe accepts any type code and ScalarWidth would treat an unknown one
  // as four bytes.
  if (m_state->Encoding() && !IsCodedScalar(type)) return m_state->Fail();
  return EncodeBodyField(*m_state, name, m_state->Describe(kScalar, type));
}

bool CPacketFieldCoder::EncodeStrZ(LPCWSTR name, BYTE terminator) {
  return EncodeBodyField(*m_state, name, m_state->Describe(kTextZ, terminator));
}

bool CPacketFieldCoder::EncodeMemZ(LPCWSTR name, BYTE terminator) {
  return EncodeBodyField(*m_state, name, m_state->Describe(kBytesZ, terminator));
}

bool CPacketFieldCoder::EncodeMemCounted(LPCWSTR name, int width) {
  return EncodeBodyField(*m_state, name, m_state->Describe(kBytesCounted, width));
}

bool CPacketFieldCoder::EncodeMemRaw(LPCWSTR name) {
  return EncodeBodyField(*m_state, name, m_state->Describe(kBytesFixed, -1));
}

// Writes nothing yet. The count keeps the byte order in force here, while members follow later
// changes. The name is copied because it is needed again in EncodeEndArray, after the caller's
// text may be gone.
bool CPacketFieldCoder::EncodeBeginArray(LPCWSTR name, int countWidth, BOOL ofObjects) {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  if (s.arrayMode != ArrayMode::None || !name) return s.Fail();
  s.arrayMode = ofObjects ? ArrayMode::EncodeObjects : ArrayMode::EncodeScalars;
  s.countBigEndian = s.bigEndian;
  s.countWidth = countWidth;
  s.arrayName = QString::fromUtf16(name);
  s.members.clear();
  return true;
}

bool CPacketFieldCoder::EncodeArrayMember(LPCWSTR name, BYTE type) {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  if (s.arrayMode != ArrayMode::EncodeObjects || !name || !IsCodedScalar(type)) return s.Fail();
  s.members.push_back(s.Describe(kScalar, type, name));
  return true;
}

bool CPacketFieldCoder::EncodeArrayMemberMem(LPCWSTR name, int width) {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  if (s.arrayMode != ArrayMode::EncodeObjects || !name) return s.Fail();
  s.members.push_back(s.Describe(kBytesCounted, width, name));
  return true;
}

bool CPacketFieldCoder::EncodeArrayMemberStrZ(LPCWSTR name, BYTE terminator) {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  if (s.arrayMode != ArrayMode::EncodeObjects || !name) return s.Fail();
  s.members.push_back(s.Describe(kTextZ, terminator, name));
  return true;
}

bool CPacketFieldCoder::EncodeArrayElement(BYTE type) {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  // A type may be given once per array of scalars; EncodeEndArray refuses a second descriptor.
  if (s.arrayMode != ArrayMode::EncodeScalars || !IsCodedScalar(type)) return s.Fail();
  s.members.push_back(s.Describe(kScalar, type));
  return true;
}

bool CPacketFieldCoder::EncodeArrayElementStrZ(BYTE terminator) {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  if (s.arrayMode != ArrayMode::EncodeScalars) return s.Fail();
  s.members.push_back(s.Describe(kTextZ, terminator));
  return true;
}

bool CPacketFieldCoder::EncodeEndArray() {
  State& s = *m_state;
  if (!s.Encoding()) return false;
  const bool ofObjects = s.arrayMode == ArrayMode::EncodeObjects;
  if ((!ofObjects && s.arrayMode != ArrayMode::EncodeScalars) || s.members.empty()) return s.Fail();
  ComPtr<IBaseArray> array;
  if (FAILED(s.request->GetSubArray(BaseData::Wide(s.arrayName), array.Put()))) return s.Fail();
  UINT count = 0;
  (void)array->GetCount(&count);

  // The count stands before the elements but is known only after them, since some may be left out,
  // so the elements are collected here first.
  CByteStream scratch;
  UINT64 written = 0;
  if (ofObjects) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> element;
      // Skipped elements are not counted: three elements of which one is no data object give a
      // count of 2.
      if (FAILED(array->GetSubData(i, element.Put()))) continue;  // not a data object: skipped
      // A member that cannot be written fails the whole pass, because part of its element is
      // already in the scratch stream.
      for (const Descriptor& d : s.members)
        if (!EncodeValue(scratch, element.get(), BaseData::Wide(d.member), d)) return s.Fail();
      ++written;
    }
  } else {
    // One descriptor serves all the elements. In an int array holding 1, 2, a text and 4, writing
    // stops at the text and the count is 2.
    if (s.members.size() != 1) return s.Fail();
    // Element after element until the end or the first one that cannot be written.
    for (UINT i = 0; i < count && EncodeValue(scratch, array.get(), i, s.members.front()); ++i) ++written;
  }

  // With any other width no count is written and the elements follow directly, so the receiver
  // must learn their number some other way.
  if (IsCountWidth(s.countWidth)) {
    if (!FitsWidth(written, s.countWidth)) return s.Fail();
    if (!WriteUnsigned(*s.writer, written, s.countWidth, s.countBigEndian)) return s.Fail();
  }
  if (!s.writer->WriteBytes(scratch.WrittenData(), scratch.WrittenLength())) return s.Fail();
  s.CloseArray();
  return true;
}

// --- reply side -----------------------------------------------------------------------

namespace {
template <typename State>
bool DecodeBodyField(State& s, LPCWSTR name, const Descriptor& d) {
  if (!s.Decoding()) return false;
  if (!name) return s.Fail();
  // A missing terminator is accepted, so the last text or bytes of a body may simply run to its
  // end.
  const std::optional<Decoded> value = ReadValue(*s.reader, d, /*requireTerminator=*/false);
  if (!value || FAILED(StoreField(*s.reply, name, d, *value))) return s.Fail();
  return true;
}
}  // namespace

bool CPacketFieldCoder::DecodeField(LPCWSTR name, BYTE type) {
  if (m_state->Decoding() && !IsCodedScalar(type)) return m_state->Fail();
  return DecodeBodyField(*m_state, name, m_state->Describe(kScalar, type));
}

bool CPacketFieldCoder::DecodeStrZ(LPCWSTR name, BYTE terminator) {
  return DecodeBodyField(*m_state, name, m_state->Describe(kTextZ, terminator));
}

// A width of -1 takes the rest of the body. The full width is consumed even when a zero byte ends
// the text earlier.
bool CPacketFieldCoder::DecodeStrFixed(LPCWSTR name, int width) {
  return DecodeBodyField(*m_state, name, m_state->Describe(kTextFixed, width));
}

bool CPacketFieldCoder::DecodeMemCounted(LPCWSTR name, int width) {
  return DecodeBodyField(*m_state, name, m_state->Describe(kBytesCounted, width));
}

bool CPacketFieldCoder::DecodeMemFixed(LPCWSTR name, int width) {
  return DecodeBodyField(*m_state, name, m_state->Describe(kBytesFixed, width));
}

bool CPacketFieldCoder::DecodeMemZ(LPCWSTR name, BYTE terminator) {
  return DecodeBodyField(*m_state, name, m_state->Describe(kBytesZ, terminator));
}

// Reads nothing yet: the count and the elements are read by DecodeEndArray, in the order their
// members are described. Unlike encoding, a count of 1, 2 or 4 bytes is required there.
bool CPacketFieldCoder::DecodeBeginArray(LPCWSTR name, int countWidth, BOOL ofObjects) {
  State& s = *m_state;
  if (!s.Decoding()) return false;
  if (s.arrayMode != ArrayMode::None || !name) return s.Fail();
  s.arrayMode = ofObjects ? ArrayMode::DecodeObjects : ArrayMode::DecodeScalars;
  s.countBigEndian = s.bigEndian;
  s.countWidth = countWidth;
  s.arrayName = QString::fromUtf16(name);
  s.members.clear();
  return true;
}

namespace {
template <typename State>
bool AddDecodeMember(State& s, ArrayMode mode, int kind, int param, LPCWSTR name) {
  if (!s.Decoding()) return false;
  // Members of objects need a name to be stored under; elements of scalar arrays pass null.
  if (s.arrayMode != mode || (mode == ArrayMode::DecodeObjects && !name)) return s.Fail();
  if (kind == kScalar && !IsCodedScalar(param)) return s.Fail();
  s.members.push_back(s.Describe(kind, param, name));
  return true;
}
}  // namespace

bool CPacketFieldCoder::DecodeArrayMember(LPCWSTR name, BYTE type) {
  return AddDecodeMember(*m_state, ArrayMode::DecodeObjects, kScalar, type, name);
}

bool CPacketFieldCoder::DecodeArrayMemberStrZ(LPCWSTR name, BYTE terminator) {
  return AddDecodeMember(*m_state, ArrayMode::DecodeObjects, kTextZ, terminator, name);
}

bool CPacketFieldCoder::DecodeArrayMemberMem(LPCWSTR name, int width) {
  return AddDecodeMember(*m_state, ArrayMode::DecodeObjects, kBytesCounted, width, name);
}

bool CPacketFieldCoder::DecodeArrayMemberMemFixed(LPCWSTR name, int width) {
  return AddDecodeMember(*m_state, ArrayMode::DecodeObjects, kBytesFixed, width, name);
}

bool CPacketFieldCoder::DecodeArrayElement(BYTE type) {
  return AddDecodeMember(*m_state, ArrayMode::DecodeScalars, kScalar, type, nullptr);
}

bool CPacketFieldCoder::DecodeEndArray() {
  State& s = *m_state;
  if (!s.Decoding()) return false;
  const bool ofObjects = s.arrayMode == ArrayMode::DecodeObjects;
  if ((!ofObjects && s.arrayMode != ArrayMode::DecodeScalars) || s.members.empty()) return s.Fail();
  ComPtr<IBaseArray> array;
  // Created before the count is read, so a count of 0 still leaves an empty array in the reply.
  if (FAILED(s.reply->CreateArray(BaseData::Wide(s.arrayName), array.Put()))) return s.Fail();
  if (!IsCountWidth(s.countWidth)) return s.Fail();
  const std::optional<UINT64> count = ReadUnsigned(*s.reader, s.countWidth, s.countBigEndian);
  if (!count) return s.Fail();
  // A count the rest of the body cannot hold is refused before anything is made for it.
  const DWORD minimum = MinimumElementBytes(s.members);
  // With 5 bytes as the minimum and 12 left, at most 2 elements fit and a count of 3 is refused.
  // Dividing avoids the overflow that multiplying the count could cause. A minimum of 0 cannot be
  // divided by, hence the fixed bound.
  if (minimum ? *count > s.reader->Remaining() / minimum : *count > kMaxEmptyElements) return s.Fail();

  for (UINT64 i = 0; i < *count; ++i) {
    if (ofObjects) {
      ComPtr<IBaseData> element;
      // The new element already belongs to the array and is filled in place.
      if (FAILED(array->CreateData(element.Put()))) return s.Fail();
      for (const Descriptor& d : s.members) {
        const std::optional<Decoded> value = ReadValue(*s.reader, d, /*requireTerminator=*/false);
        if (!value || FAILED(StoreField(*element, BaseData::Wide(d.member), d, *value))) return s.Fail();
      }
    } else {
      // With several descriptors the count means rounds, not elements: two types and a count of 3
      // append six values in turn.
      for (const Descriptor& d : s.members) {
        const std::optional<Decoded> value = ReadValue(*s.reader, d, /*requireTerminator=*/true);
        if (!value || FAILED(StoreElement(array.get(), d, *value))) return s.Fail();
      }
    }
  }
  s.CloseArray();
  return true;
}

// --- numbers for branching ------------------------------------------------------------

namespace {
template <typename State>
INT64 NumberOf(State& s, IBaseData* data, LPCWSTR name) {
  BYTE type = 0;
  // A missing field, or one that is not a scalar, fails the pass. The 0 returned with it cannot be
  // told from a real 0, but the next coding call returns false.
  if (!data || !name || FAILED(data->GetType(name, &type)) || !IsCodedScalar(type)) {
    s.Fail();
    return 0;
  }
  const std::optional<UINT64> bits = GetScalarBits(data, name, type);
  if (!bits) {
    s.Fail();
    return 0;
  }
  // bool, byte, word, dword and int are taken as unsigned 32-bit.
  if (type == BVT_INT) return INT64(DWORD(*bits));
  // Char and short keep their sign: a short of -1 gives -1, while an int of -1 gives 4294967295.
  return INT64(*bits);
}
}  // namespace

// Reads the request, not the bytes written, so a field can be asked for before or without being
// encoded.
INT64 CPacketFieldCoder::GetRequestNumber(LPCWSTR name) {
  State& s = *m_state;
  if (!s.Encoding()) return 0;
  return NumberOf(s, s.request, name);
}

// Sees only what has been decoded so far, so a field must be read before a layout can branch on
// it.
INT64 CPacketFieldCoder::GetReplyNumber(LPCWSTR name) {
  State& s = *m_state;
  if (!s.Decoding()) return 0;
  return NumberOf(s, s.reply.get(), name);
}

bool CPacketFieldCoder::DecodeReplyHead(LPCWSTR code, LPCWSTR message) {
  // The code comes first on the wire, then a zero-terminated message. False also means a nonzero
  // code, which is not a failure: if the layout stops there, Decode still succeeds with just these
  // two fields.
  return DecodeField(code, BVT_DWORD) && DecodeStrZ(message, 0) && GetReplyNumber(code) == 0;
}

DWORD CPacketFieldCoder::DecodeRemaining() {
  State& s = *m_state;
  // Also 0 after a failure, so a loop that runs while bytes remain ends then as well.
  if (!s.Decoding() || !s.reader) return 0;
  return s.reader->Remaining();
}
