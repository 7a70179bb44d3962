// The tag of a FAST decode call: value type (bits 28-31), operator (24-27), template number
// (12-15) and field number (0-7), the presence-map bit and the dictionary entry.
#pragma once

#include <cstdint>

namespace fast {

enum Type : uint32_t { kNull = 0, kU32 = 1, kI32 = 2, kU64 = 3, kI64 = 4, kStr = 5, kBin = 6 };
enum Op : uint32_t { kNone = 0, kCopy = 1, kIncr = 2, kDelta = 3 };

constexpr uint32_t MakeTag(uint32_t type, uint32_t op, uint32_t templateNo, uint32_t field) {
  return (type & 0xF) << 28 | (op & 0xF) << 24 | (templateNo & 0xF) << 12 | (field & 0xFF);
}
constexpr uint32_t TagType(uint32_t tag) { return tag >> 28; }
constexpr uint32_t TagOp(uint32_t tag) { return (tag >> 24) & 0xF; }
constexpr uint32_t TagTemplate(uint32_t tag) { return (tag >> 12) & 0xF; }
constexpr uint32_t TagField(uint32_t tag) { return tag & 0xFF; }

}  // namespace fast
