/*
 * Turns a body of FAST messages, laid end to end, into FastRecord values and hands them one by one
 * to a callback. DecodeFastBody runs the loop: it resets the codec, attaches the remaining bytes,
 * checks the template id, lets FastBodyReader fill the record by the template's type list, and
 * moves on to what the message left over. The first bad message ends the run with a log line and
 * E_FAIL, but records already handed out stay with the caller.
 */
#include "fast_body.h"

#include <climits>
#include <cstdio>

#include "fast_codec.h"
#include "fast_codec_holder.h"
#include "fast_tag.h"
#include "shared/module_log.h"

namespace stock {

using namespace fast;

// The types stand in wire order and begin with field 1, because field 0 is the template id and is
// checked separately. Moving or dropping one shifts the fields after it.
const FastTemplate kMarketDataUpdate{1,
                                     {kU32, kU32, kI32, kI32, kU32, kU32, kU32},
                                     u"FAST:MarketDataUpdate数据格式不对(%d)\r\n",
                                     u"FAST:MarketDataUpdate数据格式不对2！\r\n"};
const FastTemplate kReferenceDataTemplate{2,
                                          {kU32, kStr, kU32, kBin, kStr},
                                          u"FAST:REFERENCE_DATA_RSP_TEMPID数据格式不对！\r\n",
                                          u"FAST:REFERENCE_DATA_RSP_TEMPID数据格式不对2！\r\n"};
const FastTemplate kMinuteDataTemplate{
    3, {kU32, kU32, kU32, kI32, kI32, kU64, kU64}, u"分时数据格式不对！\r\n", u"分时数据格式不对2！\r\n"};
const FastTemplate kPreClosePxTemplate{4,
                                       {kU32, kU32, kU64},
                                       u"FAST:PRECLOSEPX_DATA_RSP_TEMPID数据格式不对！\r\n",
                                       u"FAST:PRECLOSEPX_DATA_RSP_TEMPID数据格式不对2！\r\n"};
const FastTemplate kRadarChartDataUpdate{5,
                                         {kU32, kU32, kU32, kU32, kU32, kU32},
                                         u"FAST:RadarChartDataUpdate数据格式不对(%d)\r\n",
                                         u"FAST:RadarChartDataUpdate数据格式不对2！\r\n"};
const FastTemplate kKLineTemplate{
    6, {kU32, kI32, kI32, kI32, kI32, kI32, kI64, kI64}, u"KLINE数据格式不对！\r\n", u"KLINE数据格式不对2！\r\n"};

namespace {

constexpr int kTextCapacity = 512;

// `messages` is the number of messages already read whole, 0 if the first one fails. It is passed
// even when the format has no %d.
void Log(const char16_t* format, int messages) { ModuleLog::Write(u"-", 0, u"--", 2, u"StockLog", format, messages); }

}  // namespace

class FastBodyReader {
 public:
  // Reads the template's fields into `record`. A field the presence map leaves out stays 0;
  // one that is present but cannot be read fails the message, so a cut message is never
  // taken for one with zeros.
  static bool ReadFields(FastCodec* codec, const FastTemplate& tmpl, FastRecord& record) {
    // Field numbers start at 1 and the type array at 0, hence the - 1. The list ends at the first
    // kNull or at the record's capacity.
    for (int field = 1; field < FastRecord::kFields && tmpl.fieldTypes[size_t(field - 1)] != kNull; ++field) {
      const uint32_t type = tmpl.fieldTypes[size_t(field - 1)];
      const uint32_t tag = MakeTag(type, kNone, tmpl.id, uint32_t(field));
      if (!ReadField(codec, type, tag, record, field) && fast_field_present(codec, tag) == 1) return false;
    }
    return true;
  }

 private:
  // Numbers of each type share one unsigned 64-bit slot, while strings and byte values go to
  // m_bytes under the same field number.
  static bool ReadField(FastCodec* codec, uint32_t type, uint32_t tag, FastRecord& record, int field) {
    uint64_t& number = record.m_numbers[size_t(field)];
    switch (type) {
      case kU32: {
        uint32_t v = 0;
        const bool ok = fast_decode_u32(codec, tag, &v) == 0;
        number = v;
        return ok;
      }
      case kI32: {
        int32_t v = 0;
        const bool ok = fast_decode_i32(codec, tag, &v) == 0;
        // Widening through int64_t keeps the sign: -5 is stored as 0xFFFFFFFFFFFFFFFB, and a cast
        // back to int64_t gives -5 again.
        number = uint64_t(int64_t(v));
        return ok;
      }
      case kU64:
        return fast_decode_u64(codec, tag, &number) == 0;
      case kI64: {
        int64_t v = 0;
        const bool ok = fast_decode_i64(codec, tag, &v) == 0;
        number = uint64_t(v);
        return ok;
      }
      case kStr: {
        char text[kTextCapacity];
        const bool ok = fast_decode_str(codec, tag, text, kTextCapacity) == 0;
        if (ok) record.m_bytes[size_t(field)] = QByteArray(text, qsizetype(qstrnlen(text, kTextCapacity)));
        return ok;
      }
      default: {
        uint8_t bytes[kTextCapacity];
        // Holds the buffer's capacity going in and the value's length coming out.
        int length = kTextCapacity;
        const bool ok = fast_decode_bin(codec, tag, bytes, &length) == 0;
        if (!ok) return length == 0;  // a value of length 0 is read whole: an empty name
        const char* text = reinterpret_cast<const char*>(bytes);
        // The value ends at its first zero byte, or at `length` if there is none.
        record.m_bytes[size_t(field)] = QByteArray(text, qsizetype(qstrnlen(text, uint(length))));
        return true;
      }
    }
  }
};

// Returns S_FALSE for an empty body, without calling onRecord, and S_OK once all messages are
// read.
HRESULT DecodeFastBody(CFastCodecHolder& holder, const QByteArray& body, const FastTemplate& tmpl,
                       const std::function<void(const FastRecord&)>& onRecord) {
  if (body.isEmpty()) return S_FALSE;
  FastCodec* codec = holder.GetCodec();
  if (!codec) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"StockLog", u"pCodecDec 失败，内存不够!！\r\n");
    return E_FAIL;
  }
  const uint8_t* rest = reinterpret_cast<const uint8_t*>(body.constData());
  // The codec takes an int length, so a larger body is clamped instead of wrapping to a negative
  // number.
  int restLength = body.size() > INT_MAX ? INT_MAX : int(body.size());
  for (int messages = 0;; ++messages) {
    // The holder's codec is used again for each message and each call, so what the last one left
    // must be cleared before new input is attached.
    fast_reset_codec(codec);
    fast_attach_input(codec, rest, restLength);  // a body over the input capacity fails the check below
    fast_decode_new_msg(codec);
    uint32_t id = 0;
    if (fast_decode_u32(codec, MakeTag(kU32, kNone, tmpl.id, 0), &id) != 0 || id != tmpl.id) {
      Log(tmpl.wrongTemplateLog, messages);
      return E_FAIL;
    }
    FastRecord record;
    // The record goes to the callback only after the end of the message has been accepted too, so
    // a half-read one is not delivered.
    if (!FastBodyReader::ReadFields(codec, tmpl, record) || fast_decode_end_msg(codec) != 0) {
      fast_print_error(codec, stderr);
      Log(tmpl.badMessageLog, messages);
      return E_FAIL;
    }
    onRecord(record);
    // With two messages in the body, the first round leaves the second one's bytes here for the
    // next round, and the second leaves 0 and returns.
    if (fast_input_rest(codec, &rest, &restLength) != 0 || restLength <= 0) return S_OK;
  }
}

}  // namespace stock
