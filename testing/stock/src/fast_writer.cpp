/*
 * Collects a message field by field: each call appends the encoded bytes and counts the field, and
 * bytes() puts the presence map in front, since its length depends on the final count. Fields
 * carry no names or types, so the calls must follow the template's order.
 */
#include "testing/stock/fast_writer.h"

#include <algorithm>
#include <vector>

namespace testing_stock {
namespace {

// Takes the groups lowest first and needs at least one.
QByteArray StopBitOf(std::vector<uint8_t> groups) {
  std::reverse(groups.begin(), groups.end());
  groups.back() |= 0x80;
  return QByteArray(reinterpret_cast<const char*>(groups.data()), qsizetype(groups.size()));
}

}  // namespace

// 300 is 2 * 128 + 44 and becomes 02 AC; 0 still gives one byte, 80.
QByteArray StopBitUnsigned(uint64_t value) {
  std::vector<uint8_t> groups;
  do {
    groups.push_back(uint8_t(value & 0x7F));
    value >>= 7;
  } while (value);
  return StopBitOf(std::move(groups));
}

QByteArray StopBitSigned(int64_t value) {
  // Seven bits at a time until the rest is pure sign and the last group's bit 6 carries it.
  std::vector<uint8_t> groups;
  for (;;) {
    const uint8_t group = uint8_t(value & 0x7F);
    value >>= 7;
    groups.push_back(group);
    // 64 has bit 6 set and needs a second group, 00 C0, while -64 fits in one, C0.
    if ((value == 0 && !(group & 0x40)) || (value == -1 && (group & 0x40))) break;
  }
  return StopBitOf(std::move(groups));
}

FastMessage::FastMessage(uint32_t templateId) { u(templateId); }

FastMessage& FastMessage::u(uint64_t value) {
  m_fieldBytes += StopBitUnsigned(value);
  ++m_fields;
  return *this;
}

FastMessage& FastMessage::i(int64_t value) {
  m_fieldBytes += StopBitSigned(value);
  ++m_fields;
  return *this;
}

FastMessage& FastMessage::str(const QByteArray& ascii) {
  // An empty text needs a byte to carry the stop bit, and goes out as 80.
  QByteArray text = ascii.isEmpty() ? QByteArray(1, '\0') : ascii;
  text.back() = char(uchar(text.back()) | 0x80);
  m_fieldBytes += text;
  ++m_fields;
  return *this;
}

FastMessage& FastMessage::bin(const QByteArray& bytes) {
  const auto size = uint16_t(bytes.size());
  m_fieldBytes.append(char(size >> 8));
  m_fieldBytes.append(char(size & 0xFF));
  m_fieldBytes += bytes;
  ++m_fields;
  return *this;
}

QByteArray FastMessage::bytes() const {
  // Flag k is bit 6 - k % 7 of map byte k / 7; the last map byte has bit 7 set.
  const int mapBytes = std::max(1, (m_fields + 6) / 7);
  // Eight fields take two map bytes, 7F C0.
  QByteArray map(mapBytes, '\0');
  for (int k = 0; k < m_fields; ++k) map[k / 7] = char(uchar(map[k / 7]) | (0x40 >> (k % 7)));
  map[mapBytes - 1] = char(uchar(map[mapBytes - 1]) | 0x80);
  return map + m_fieldBytes;
}

}  // namespace testing_stock
