/*
 * Decodes FAST messages from a byte range that the caller attaches and must keep alive, because
 * only pointers into it are held. After a reset and one attach, fast_decode_new_msg reads a
 * presence map and the typed calls then take fields from one shared cursor, so they must be made
 * in wire order. A call's tag picks the map flag, the operator and the dictionary entry. Kept
 * values outlive the message, which lets COPY, INCR and DELTA build on earlier messages until a
 * reset. Fail records the last error, but input that runs out returns -1 without recording one.
 */
#include "fast_codec.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "fast_tag.h"

using namespace fast;

// One field's kept value in a codec's dictionary; named, not anonymous, because FastCodec
// holds them.
namespace fast {
struct DictionaryEntry {
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  std::unique_ptr<uint8_t[]> text;  // kept texts and bytes, made on first use
  int textLength = 0;
  std::unique_ptr<uint8_t[]> bytes;
  int bytesLength = 0;
  // One flag serves all the value slots. A field read as another type after an assignment finds
  // the flag set but uses that type's own slot, which is 0 if unused since the reset.
  bool assigned = false;
};
}  // namespace fast

namespace {

constexpr uint32_t kMagic = 0xC0DEC;
constexpr int kMapBytes = 8;
// Seven flags per map byte cover fields 0 to 55. Fields 56 to 63 have dictionary entries but can
// never be present.
constexpr int kMapFlags = 7 * kMapBytes;
constexpr int kInputCapacity = 65536;
constexpr int kTemplates = 15;
constexpr int kFields = 64;
constexpr int kKeptCapacity = 1024;

// Negated, these codes index the list in ErrorName, so both must keep the same order.
constexpr int kErrBadCodec = -1;
constexpr int kErrSize = -2;
constexpr int kErrMissing = -3;
constexpr int kErrOpUnsupported = -4;
constexpr int kErrBadType = -5;

// The result may point into `scratch`, which must outlive its use and hold 12 bytes: ten digits of
// the largest 32-bit number and the NUL fit.
const char* TypeName(uint32_t type, char* scratch) {
  static const char* const names[] = {"NULL", "U32", "I32", "U64", "I64", "STR", "BIN"};
  if (type < std::size(names)) return names[type];
  std::snprintf(scratch, 12, "%u", type);
  return scratch;
}

const char* OpName(uint32_t op, char* scratch) {
  static const char* const names[] = {"NONE", "COPY", "INCR", "DELTA"};
  if (op < std::size(names)) return names[op];
  std::snprintf(scratch, 12, "%u", op);
  return scratch;
}

const char* ErrorName(int code) {
  static const char* const names[] = {
      "none",         "bad codec",         "size error",       "missing value", "tag op unsupported",
      "bad tag type", "bad call sequence", "I/O library error"};
  return code <= 0 && code >= -7 ? names[-code] : "??";
}

}  // namespace

struct FastCodec {
  uint32_t magic = kMagic;
  std::array<bool, kMapFlags> map{};
  int mapFlags = 0;
  const uint8_t* cursor = nullptr;
  const uint8_t* limit = nullptr;
  // Bytes an attach may still bring. An attach sets it to 0, so further input is refused until
  // Reset restores the full capacity.
  int freeInput = kInputCapacity;
  std::array<DictionaryEntry, kTemplates * kFields> dictionary;
  const char* errorOp = "";
  uint32_t errorTag = 0;
  int errorCode = 0;
  std::string errorMessage;
  std::string errorText;

  // Kept buffers stay allocated; zero lengths and cleared flags are what hide their old contents.
  // A pointer got from fast_error_text must not be used after this.
  void Reset() {
    map.fill(false);
    mapFlags = 0;
    cursor = limit = nullptr;
    freeInput = kInputCapacity;
    for (DictionaryEntry& e : dictionary) {
      e.i32 = 0;
      e.u32 = 0;
      e.i64 = 0;
      e.u64 = 0;
      e.textLength = e.bytesLength = 0;
      e.assigned = false;
    }
    errorOp = "";
    errorTag = 0;
    errorCode = 0;
    std::string().swap(errorMessage);
    std::string().swap(errorText);
  }

  // The attribute counts `this` as argument 1, so the format is the fifth. `op` is stored as a
  // pointer and must therefore be a literal or static. The result is -1 so that callers can return
  // it directly.
  __attribute__((format(printf, 5, 6))) int Fail(const char* op, uint32_t tag, int code, const char* format, ...) {
    errorOp = op;
    errorTag = tag;
    errorCode = code;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    errorMessage = message;
    return -1;
  }

  // The template's dictionary entry of the tag's field; null for template 15 or fields above 63.
  DictionaryEntry* EntryOf(uint32_t tag) {
    const uint32_t t = TagTemplate(tag), f = TagField(tag);
    return t < kTemplates && f < kFields ? &dictionary[t * kFields + f] : nullptr;
  }

  // Fields beyond the map's length count as absent: a one-byte map has 7 flags, so field 7 is
  // absent even though no bit says so.
  bool Present(uint32_t tag) const {
    const uint32_t f = TagField(tag);
    return int(f) < mapFlags && map[f];
  }

  // Up to `most` stop-bit bytes into `out`: their count, or -1 when the input ends or no
  // stop bit comes (then a size error is recorded).
  int ReadStopBitBytes(uint8_t* out, int most) {
    // The end of the input returns -1 without touching the recorded error, and bytes already taken
    // stay consumed.
    for (int n = 0; n < most;) {
      if (cursor >= limit) return -1;
      const uint8_t b = *cursor++;
      out[n++] = b;
      if (b & 0x80) return n;
    }
    return Fail("parse_bytes", 0, kErrSize, "parse buffer overflow size=%d", most);
  }

  // Assembled in the unsigned form of T: bits shifted out of the width are lost, for signed
  // values too.
  template <typename T>
  int ReadInteger(bool isSigned, T* value) {
    using Bits = std::make_unsigned_t<T>;
    // Five bytes give 35 bits and ten give 70, the fewest that cover 32 and 64.
    constexpr int most = sizeof(T) == 4 ? 5 : 10;
    uint8_t bytes[most];
    const int n = ReadStopBitBytes(bytes, most);
    if (n < 0) return -1;
    // Bit 6 of the first byte is the sign. Starting from all ones lets the shifts carry it upward:
    // 7F 3F FF goes -1, -65, -8193.
    Bits v = isSigned && (bytes[0] & 0x40) ? Bits(~Bits(0)) : Bits(0);
    for (int i = 0; i < n; ++i) v = Bits(v << 7) | Bits(bytes[i] & 0x7F);
    *value = T(v);
    return 0;
  }

  // A stop-bit text cleared to `size` bytes: its length, or -1.
  int ReadText(const char* op, uint32_t tag, uint8_t* out, int size) {
    // The output is cleared before reading, so unlike an integer it is overwritten even when the
    // call fails.
    std::memset(out, 0, size_t(size));
    for (int n = 0;;) {
      if (cursor >= limit) return -1;
      // A text may fill all `size` bytes and then has no NUL after it. Because the input end is
      // tested first, this error needs at least one more byte to be waiting.
      if (n == size) return Fail(op, tag, kErrSize, "parse buffer overflow size=%d", size);
      const uint8_t b = *cursor++;
      out[n++] = b & 0x7F;
      if (b & 0x80) return n;
    }
  }

  // A byte value with its 16-bit length, cleared to `size` bytes: its length, or -1.
  int ReadBytes(uint8_t* out, int size) {
    // Two length bytes and one more must remain, so a bare 00 00 at the end of the input is
    // refused.
    if (limit - cursor < 3) return -1;
    std::memset(out, 0, size_t(size));
    const int length = cursor[0] << 8 | cursor[1];
    // Refused with the cursor still on the length; a value cut short, below, leaves it just after
    // the length. Neither records an error.
    if (length > size) return -1;
    cursor += 2;
    if (limit - cursor < length) return -1;
    std::memcpy(out, cursor, size_t(length));
    cursor += length;
    return length;
  }
};

namespace {

// 0 for a valid codec; otherwise -1 after the standard complaint.
int CheckCodec(FastCodec* codec, const char* op) {
  // Without a codec there is nowhere to keep an error, so this one goes to stderr.
  if (!codec) {
    std::fprintf(stderr, "error: [%s] NULL codec\n", op);
    return -1;
  }
  if (codec->magic != kMagic) return codec->Fail(op, 0, kErrBadCodec, "bad codec magic number");
  return 0;
}

// The type is compared before any input is read, so a refused tag leaves the cursor where it was.
int CheckTag(FastCodec* codec, const char* op, uint32_t tag, uint32_t expected) {
  if (CheckCodec(codec, op) != 0) return -1;
  if (TagType(tag) == expected) return 0;
  // Two buffers, since both names may be unknown numbers in the same message.
  char a[12], b[12];
  return codec->Fail(op, tag, kErrBadType, "type=%s (%s expected)", TypeName(TagType(tag), a), TypeName(expected, b));
}

// a + b in the width of Wide, wrapping as the integer encoding does, never overflowing.
template <typename Wide>
Wide WrappingSum(Wide a, Wide b) {
  using Bits = std::make_unsigned_t<Wide>;
  // Adding in unsigned form avoids signed overflow, which is undefined: 2147483647 + 1 becomes
  // -2147483648.
  return Wide(Bits(Bits(a) + Bits(b)));
}

// The integer operators; Wide is the 32- or 64-bit value, Delta its signed form.
template <typename Wide, typename Delta>
int DecodeInteger(FastCodec* codec, const char* op, uint32_t tag, uint32_t type, bool isSigned, Wide* out,
                  Wide DictionaryEntry::*kept) {
  if (CheckTag(codec, op, tag, type) != 0) return -1;
  // Null for template 15: its operators then behave as if nothing had ever been assigned.
  DictionaryEntry* entry = codec->EntryOf(tag);
  const bool assigned = entry && entry->assigned;
  const bool present = codec->Present(tag);
  Wide value{};
  switch (TagOp(tag)) {
    case kNone:
      if (!present) return codec->Fail(op, tag, kErrMissing, "missing value");
      if (codec->ReadInteger(isSigned, &value) != 0) return -1;
      break;
    case kCopy:
    case kIncr:
      if (present) {
        if (codec->ReadInteger(isSigned, &value) != 0) return -1;
      } else if (assigned) {
        value = WrappingSum(entry->*kept, TagOp(tag) == kIncr ? Wide(1) : Wide(0));
      } else if (isSigned && TagOp(tag) == kCopy) {
        // An absent signed COPY field with no kept value reads as 0, and that 0 is then kept like
        // a decoded one.
        value = 0;
      } else {
        return codec->Fail(op, tag, kErrMissing, "missing value");
      }
      break;
    case kDelta:
      // With a kept value the input is a signed difference, even for unsigned types, and an absent
      // field means a difference of 0: kept 10 and a byte FD (-3) give 7. Without one, the field
      // must be present and carries the full value.
      if (assigned) {
        Delta delta = 0;
        if (present && codec->ReadInteger(true, &delta) != 0) return -1;
        value = WrappingSum(entry->*kept, Wide(delta));
      } else {
        if (!present) return codec->Fail(op, tag, kErrMissing, "missing value");
        if (codec->ReadInteger(isSigned, &value) != 0) return -1;
      }
      break;
    default:
      return codec->Fail(op, tag, kErrOpUnsupported, "tag op unsupported");
  }
  // Values read with NONE are kept too, so a later COPY, INCR or DELTA on the same template and
  // field starts from them. The output is written only here at the end, so a failure leaves the
  // caller's variable alone.
  if (entry) {
    entry->*kept = value;
    entry->assigned = true;
  }
  *out = value;
  return 0;
}

// Kept texts and bytes live in 1,024-byte buffers.
uint8_t* KeptBuffer(std::unique_ptr<uint8_t[]>& buffer) {
  // Zero-filled when made and then reused until the codec is destroyed; null if the allocation
  // fails.
  if (!buffer) buffer.reset(new (std::nothrow) uint8_t[kKeptCapacity]());
  return buffer.get();
}

}  // namespace

FastCodec* fast_create_codec() {
  FastCodec* codec = new (std::nothrow) FastCodec;
  if (!codec) std::fprintf(stderr, "error: [%s] malloc failed\n", "fast_create_codec");
  return codec;
}

int fast_destroy_codec(FastCodec* codec) {
  if (!codec) {
    std::fprintf(stderr, "error: [%s] null codec\n", "fast_destroy_codec");
    return -1;
  }
  // A codec refused here is not freed.
  if (codec->magic != kMagic) {
    std::fprintf(stderr, "error: [%s] bad codec magic number\n", "fast_destroy_codec");
    return -1;
  }
  codec->magic = 0;
  delete codec;
  return 0;
}

void fast_reset_codec(FastCodec* codec) {
  if (CheckCodec(codec, "fast_reset_codec") == 0) codec->Reset();
}

int fast_attach_input(FastCodec* codec, const uint8_t* bytes, int length) {
  // A null pointer is refused even with length 0. Apart from codec errors, these refusals record
  // nothing.
  if (CheckCodec(codec, "fast_attach_input") != 0 || !bytes || length < 0 || length > codec->freeInput) return -1;
  codec->cursor = bytes;
  codec->limit = bytes + length;
  codec->freeInput = 0;
  return 0;
}

// Before an attach the cursor and limit are both null, which gives a null pointer and length 0.
int fast_input_rest(FastCodec* codec, const uint8_t** bytes, int* length) {
  if (CheckCodec(codec, "fast_input_rest") != 0 || !bytes || !length) return -1;
  *bytes = codec->cursor;
  *length = int(codec->limit - codec->cursor);
  return 0;
}

int fast_decode_new_msg(FastCodec* codec) {
  if (CheckCodec(codec, "fast_decode_new_msg") != 0) return -1;
  // Cleared before the read, so after a failed map all fields are absent. The dictionary is left
  // alone, since the operators need it across messages.
  codec->map.fill(false);
  codec->mapFlags = 0;
  uint8_t bytes[kMapBytes];
  const int n = codec->ReadStopBitBytes(bytes, kMapBytes);
  if (n < 0) return -1;
  for (int i = 0; i < n; ++i) {
    // The stop bit is skipped and bit 6 is the first flag: a first byte of 0x41 sets fields 0 and
    // 6.
    for (int bit = 0; bit < 7; ++bit) codec->map[7 * size_t(i) + size_t(bit)] = bytes[i] & (0x40 >> bit);
  }
  codec->mapFlags = 7 * n;
  return n;
}

// Checks the codec and nothing else; the map and cursor stay as they are.
int fast_decode_end_msg(FastCodec* codec) { return CheckCodec(codec, "fast_decode_end_msg"); }

int fast_decode_u32(FastCodec* codec, uint32_t tag, uint32_t* value) {
  return DecodeInteger<uint32_t, int32_t>(codec, "fast_decode_u32", tag, kU32, false, value, &DictionaryEntry::u32);
}

int fast_decode_i32(FastCodec* codec, uint32_t tag, int32_t* value) {
  return DecodeInteger<int32_t, int32_t>(codec, "fast_decode_i32", tag, kI32, true, value, &DictionaryEntry::i32);
}

int fast_decode_u64(FastCodec* codec, uint32_t tag, uint64_t* value) {
  return DecodeInteger<uint64_t, int64_t>(codec, "fast_decode_u64", tag, kU64, false, value, &DictionaryEntry::u64);
}

int fast_decode_i64(FastCodec* codec, uint32_t tag, int64_t* value) {
  return DecodeInteger<int64_t, int64_t>(codec, "fast_decode_i64", tag, kI64, true, value, &DictionaryEntry::i64);
}

int fast_decode_str(FastCodec* codec, uint32_t tag, char* out, int size) {
  static const char op[] = "fast_decode_str";
  if (CheckTag(codec, op, tag, kStr) != 0 || !out || size <= 0) return -1;
  uint8_t* text = reinterpret_cast<uint8_t*>(out);
  const bool present = codec->Present(tag);
  const uint32_t oper = TagOp(tag);
  if (oper == kNone) {
    if (!present) return codec->Fail(op, tag, kErrMissing, "missing value");
    return codec->ReadText(op, tag, text, size) < 0 ? -1 : 0;
  }
  if (oper == kIncr) return codec->Fail(op, tag, kErrOpUnsupported, "tag op unsupported");
  if (oper > kDelta) {
    codec->Fail(op, tag, kErrOpUnsupported, "tag op unsupported");
    return 0;
  }
  DictionaryEntry* entry = codec->EntryOf(tag);
  uint8_t* kept = entry ? KeptBuffer(entry->text) : nullptr;
  if (!kept) return codec->Fail(op, tag, kErrMissing, "missing value");
  // Keeps `size` at 1,023 or less, so the copies into the kept buffer and the local one below fit.
  if (size >= kKeptCapacity)
    return codec->Fail(op, tag, kErrSize, "oversized value %d > size=%d", size, kKeptCapacity - 1);
  if (oper == kCopy) {
    if (present) {
      if (codec->ReadText(op, tag, text, size) < 0) return -1;
      std::memcpy(kept, text, size_t(size));
      // The whole padded buffer is kept with `size` as its length, so a later DELTA of the same
      // size passes the length check.
      entry->textLength = size;
      entry->assigned = true;
      return 0;
    }
    // With nothing kept the length is 0 and the result is an empty text with success, where an
    // unsigned integer would fail. A kept text of another size is cut or padded.
    std::memset(out, 0, size_t(size));
    std::memcpy(out, kept, size_t(std::min(size, entry->textLength)));
    return 0;
  }
  // DELTA: the bytes read replace the tail of the kept value.
  uint8_t read[kKeptCapacity];
  int n = 0;
  if (present && (n = codec->ReadText(op, tag, read, size)) < 0) return -1;
  if (entry->assigned) {
    // The tail is replaced in place, so the kept length must equal the caller's size. With "ABCD"
    // kept, reading "Z" writes at offset 4 - 1 and gives "ABCZ".
    if (entry->textLength != size)
      return codec->Fail(op, tag, kErrSize, "size mismatch %d != %d", entry->textLength, size);
    if (n > entry->textLength) return codec->Fail(op, tag, kErrSize, "oversized value %d > size=%d", n, size);
    std::memcpy(kept + entry->textLength - n, read, size_t(n));
  } else {
    std::memcpy(kept, read, size_t(n));
    // Just the bytes read count as the kept length. A first text of 3 in a buffer of 4 makes the
    // next DELTA fail with 3 != 4.
    entry->textLength = n;
    entry->assigned = true;
  }
  std::memset(out, 0, size_t(size));
  std::memcpy(out, kept, size_t(std::min(size, entry->textLength)));
  return 0;
}

int fast_decode_bin(FastCodec* codec, uint32_t tag, uint8_t* out, int* size) {
  static const char op[] = "fast_decode_bin";
  if (CheckTag(codec, op, tag, kBin) != 0 || !out || !size || *size < 0) return -1;
  const bool present = codec->Present(tag);
  const uint32_t oper = TagOp(tag);
  if (oper == kNone) {
    // An absent field and a present one of length 0 both end as a missing value with `*size` 0,
    // but the present one has had its length bytes consumed.
    const int length = present ? codec->ReadBytes(out, *size) : 0;
    if (length < 0) return -1;
    *size = length;
    return length == 0 ? codec->Fail(op, tag, kErrMissing, "missing value") : 0;
  }
  if (oper == kIncr) return codec->Fail(op, tag, kErrOpUnsupported, "tag op unsupported");
  if (oper != kCopy) {
    codec->Fail(op, tag, kErrOpUnsupported, "tag op unsupported");
    return 0;
  }
  if (!present) {
    *size = 0;
    return 0;
  }
  const int length = codec->ReadBytes(out, *size);
  if (length < 0) return -1;
  DictionaryEntry* entry = codec->EntryOf(tag);
  // Values over 1,024 bytes are still returned, but not kept.
  if (uint8_t* kept = entry && length <= kKeptCapacity ? KeptBuffer(entry->bytes) : nullptr) {
    std::memcpy(kept, out, size_t(length));
    entry->bytesLength = length;
    entry->assigned = true;
  }
  *size = length;
  return 0;
}

int fast_field_present(FastCodec* codec, uint32_t tag) {
  if (CheckCodec(codec, "fast_field_present") != 0) return -1;
  return codec->Present(tag) ? 1 : 0;
}

// The pointer stays valid until the next call for this codec, a reset or its destruction, as they
// share one string.
const char* fast_error_text(FastCodec* codec) {
  if (!codec) return "";  // a codec with a bad magic number still tells why
  char a[12], b[12];
  char text[1400];
  std::snprintf(text, sizeof text, "[%s] %s|%s|%u|%u %s: %s", codec->errorOp, TypeName(TagType(codec->errorTag), a),
                OpName(TagOp(codec->errorTag), b), TagTemplate(codec->errorTag), TagField(codec->errorTag),
                ErrorName(codec->errorCode), codec->errorMessage.c_str());
  codec->errorText = text;
  return codec->errorText.c_str();
}

// A null codec prints an empty line and still returns 0.
int fast_print_error(FastCodec* codec, FILE* stream) {
  if (!stream) return -1;
  std::fprintf(stream, "%s\n", fast_error_text(codec));
  return 0;
}
