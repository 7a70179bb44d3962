// Writes FAST messages as the stock servers send them, for fake servers and tests: every field
// present (operator NONE), field 0 the template identifier, stop-bit integers, ASCII texts
// ending in a byte with bit 7 set and byte values behind a 16-bit big-endian length.
// Written on its own from the FAST rules, so that it checks the client's decoder.
#pragma once

#include <cstdint>

#include <QByteArray>

namespace testing_stock {

class FastMessage {
 public:
  explicit FastMessage(uint32_t templateId);

  // The next field: an unsigned (U32, U64) or signed (I32, I64) integer, a text or bytes.
  FastMessage& u(uint64_t value);
  FastMessage& i(int64_t value);
  FastMessage& str(const QByteArray& ascii);
  FastMessage& bin(const QByteArray& bytes);

  // The presence map (one flag per field written) and the fields.
  QByteArray bytes() const;

 private:
  int m_fields = 0;
  QByteArray m_fieldBytes;
};

// The stop-bit form of an integer (exposed for tests of the writer itself).
QByteArray StopBitUnsigned(uint64_t value);
QByteArray StopBitSigned(int64_t value);

}  // namespace testing_stock
