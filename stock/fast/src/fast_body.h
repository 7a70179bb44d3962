// The six FAST templates of the stock servers and the loop that decodes a body of their
// messages back to back. Every field is operator NONE; field 0 is the template identifier.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QByteArray>

#include "port/hresult.h"
#include "port/visibility.h"

namespace stock {

class CFastCodecHolder;

struct FastTemplate {
  uint32_t id;
  std::array<uint8_t, 8> fieldTypes;  // fields 1 to 8 (fast::Type); kNull ends the list
  const char16_t* wrongTemplateLog;   // may show the number of messages already decoded (%d)
  const char16_t* badMessageLog;
};

ZV_TEST_API extern const FastTemplate kMarketDataUpdate;       // 1
ZV_TEST_API extern const FastTemplate kReferenceDataTemplate;  // 2
ZV_TEST_API extern const FastTemplate kMinuteDataTemplate;     // 3
ZV_TEST_API extern const FastTemplate kPreClosePxTemplate;     // 4
ZV_TEST_API extern const FastTemplate kRadarChartDataUpdate;   // 5
ZV_TEST_API extern const FastTemplate kKLineTemplate;          // 6

// One decoded message: fields the presence map leaves out stay 0 or empty.
class FastRecord {
 public:
  static constexpr int kFields = 9;
  uint32_t U32(int field) const { return uint32_t(m_numbers[size_t(field)]); }
  int32_t I32(int field) const { return int32_t(m_numbers[size_t(field)]); }
  uint64_t U64(int field) const { return m_numbers[size_t(field)]; }
  int64_t I64(int field) const { return int64_t(m_numbers[size_t(field)]); }
  // A text or byte field up to its first NUL.
  const QByteArray& Bytes(int field) const { return m_bytes[size_t(field)]; }

 private:
  friend class FastBodyReader;
  std::array<uint64_t, kFields> m_numbers{};
  std::array<QByteArray, kFields> m_bytes{};
};

// Decodes every message of `body` with `tmpl`, handing each to `onRecord` in order. S_FALSE
// for an empty body; E_FAIL for a foreign template, a field that is present but cannot be
// read, or a failure at a message's end (records already handed stay handed); else S_OK.
ZV_TEST_API HRESULT DecodeFastBody(CFastCodecHolder& holder, const QByteArray& body, const FastTemplate& tmpl,
                                   const std::function<void(const FastRecord&)>& onRecord);

}  // namespace stock
