// Field lists as data: one packet object class runs a request list (encoding) and a reply or
// notice list (decoding) through the field coder, so each packet kind is two tables.
#pragma once

#include <span>

#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace groups {

enum class FieldOpKind : BYTE {
  Scalar,       // a scalar of `type`
  Text,         // UTF-8 text with a 0 terminator
  Bytes,        // bytes after a `width`-byte length
  ObjectArray,  // begins an array of named elements, `width`-byte count
  ValueArray,   // begins an array of values, `width`-byte count
  Element,      // a value element of `type` (value arrays)
  EndArray,
  ResultStop,   // ends the list when "dwRetCode" is not 0
  IfNonZero,    // the next field (or array) only when `key` is not 0
  IfOneOf,      // the next field only when `key` is below 32 and its bit is set in `mask`
  IfMoreBytes,  // the next field only when unread bytes remain
  NeverSent,    // a request side that must never be encoded: logs and writes nothing
};

struct FieldOp {
  FieldOpKind kind;
  const char16_t* key = nullptr;
  BYTE type = 0;
  BYTE width = 0;
  DWORD mask = 0;
};

namespace fields {
constexpr FieldOp Byte(const char16_t* key) { return {FieldOpKind::Scalar, key, BVT_BYTE}; }
constexpr FieldOp Word(const char16_t* key) { return {FieldOpKind::Scalar, key, BVT_WORD}; }
constexpr FieldOp Dword(const char16_t* key) { return {FieldOpKind::Scalar, key, BVT_DWORD}; }
constexpr FieldOp Text(const char16_t* key) { return {FieldOpKind::Text, key}; }
constexpr FieldOp Bytes(const char16_t* key, BYTE width) { return {FieldOpKind::Bytes, key, 0, width}; }
constexpr FieldOp Objects(const char16_t* key, BYTE width = 2) { return {FieldOpKind::ObjectArray, key, 0, width}; }
constexpr FieldOp Values(const char16_t* key, BYTE width = 2) { return {FieldOpKind::ValueArray, key, 0, width}; }
constexpr FieldOp DwordElement() { return {FieldOpKind::Element, nullptr, BVT_DWORD}; }
constexpr FieldOp TextElement() { return {FieldOpKind::Element, nullptr, BVT_STR}; }
constexpr FieldOp End() { return {FieldOpKind::EndArray}; }
constexpr FieldOp StopOnFailure() { return {FieldOpKind::ResultStop}; }
constexpr FieldOp IfNonZero(const char16_t* key) { return {FieldOpKind::IfNonZero, key}; }
constexpr FieldOp IfOneOf(const char16_t* key, DWORD mask) { return {FieldOpKind::IfOneOf, key, 0, 0, mask}; }
constexpr FieldOp IfMoreBytes() { return {FieldOpKind::IfMoreBytes}; }
constexpr FieldOp NeverSent() { return {FieldOpKind::NeverSent}; }
}  // namespace fields

using FieldList = std::span<const FieldOp>;

class CFieldListPacket final : public CPacketFieldCoder {
 public:
  CFieldListPacket(FieldList request, FieldList reply) : m_request(request), m_reply(reply) {}

 protected:
  void DescribeRequest() override { Run(m_request, true); }
  void DescribeReply(IBaseData*) override { Run(m_reply, false); }

 private:
  void Run(FieldList ops, bool encoding);
  bool Apply(const FieldOp& op, bool encoding, bool inObjects);

  FieldList m_request;
  FieldList m_reply;
};

}  // namespace groups
