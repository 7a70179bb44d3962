/*
 * Walks a table of field operations and turns each into the matching coder call, for writing or
 * for reading. Run keeps the position and carries out the control steps, which decide whether a
 * later step runs at all. Apply performs the steps that touch the body and picks the array-member
 * calls inside object arrays. A failed step ends the walk, so nothing after it is written or read.
 */
#include "group/field_list.h"

#include "group/group_data.h"

namespace groups {

namespace {

bool BeginsArray(const FieldOp& op) {
  return op.kind == FieldOpKind::ObjectArray || op.kind == FieldOpKind::ValueArray;
}

}  // namespace

void CFieldListPacket::Run(FieldList ops, bool encoding) {
  bool skipNext = false;
  bool inObjects = false;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const FieldOp& op = ops[i];
    switch (op.kind) {
      case FieldOpKind::NeverSent:
        Log(2, u"DORASSERT", QStringLiteral("你一早就不该来！"));
        return;
      case FieldOpKind::ResultStop:
        if (encoding || GetReplyNumber(u"dwRetCode") != 0) return;
        continue;
      case FieldOpKind::IfNonZero:
        // The condition counts only when decoding; a request writes the next field regardless.
        skipNext = !encoding && GetReplyNumber(op.key) == 0;
        continue;
      case FieldOpKind::IfOneOf: {
        const INT64 value = encoding ? -1 : GetReplyNumber(op.key);
        // Encoding uses -1 and so skips the field. The range check keeps the shift below 32 bits.
        // With mask 6, values 1 and 2 pass and 0 and 3 do not.
        skipNext = value < 0 || value >= 32 || ((op.mask >> value) & 1) == 0;
        continue;
      }
      case FieldOpKind::IfMoreBytes:
        skipNext = !encoding && DecodeRemaining() == 0;
        continue;
      default:
        break;
    }
    if (skipNext) {
      skipNext = false;
      // A skipped array goes as a whole: the loop stops on its EndArray and the outer ++i steps
      // past it.
      if (BeginsArray(op))
        while (i < ops.size() && ops[i].kind != FieldOpKind::EndArray) ++i;
      continue;
    }
    // Value arrays leave this false, as their elements have no keys.
    if (op.kind == FieldOpKind::ObjectArray) inObjects = true;
    if (op.kind == FieldOpKind::EndArray) inObjects = false;
    if (!Apply(op, encoding, inObjects)) return;
  }
}

bool CFieldListPacket::Apply(const FieldOp& op, bool encoding, bool inObjects) {
  switch (op.kind) {
    case FieldOpKind::Scalar:
      if (encoding) return inObjects ? EncodeArrayMember(op.key, op.type) : EncodeField(op.key, op.type);
      return inObjects ? DecodeArrayMember(op.key, op.type) : DecodeField(op.key, op.type);
    case FieldOpKind::Text:
      if (encoding) return inObjects ? EncodeArrayMember(op.key, BVT_STR) : EncodeStrZ(op.key, 0);
      return inObjects ? DecodeArrayMemberStrZ(op.key, 0) : DecodeStrZ(op.key, 0);
    case FieldOpKind::Bytes:
      if (encoding) return inObjects ? EncodeArrayMemberMem(op.key, op.width) : EncodeMemCounted(op.key, op.width);
      return inObjects ? DecodeArrayMemberMem(op.key, op.width) : DecodeMemCounted(op.key, op.width);
    case FieldOpKind::ObjectArray:
    case FieldOpKind::ValueArray: {
      const BOOL ofObjects = op.kind == FieldOpKind::ObjectArray;
      return encoding ? EncodeBeginArray(op.key, op.width, ofObjects) : DecodeBeginArray(op.key, op.width, ofObjects);
    }
    case FieldOpKind::Element:
      if (encoding) return op.type == BVT_STR ? EncodeArrayElementStrZ(0) : EncodeArrayElement(op.type);
      return DecodeArrayElement(op.type);
    case FieldOpKind::EndArray:
      return encoding ? EncodeEndArray() : DecodeEndArray();
    default:
      return false;
  }
}

}  // namespace groups
