/*
 * Walks a table of fields in order and hands each entry to the shared coder with the type, prefix
 * width and byte order its kind calls for. The encoding and decoding walks mirror each other, so a
 * change to one needs the same change in the other. The first field that fails ends the walk.
 */
#include "codec/peer_body_coder.h"

#include <QString>

#include "shared/base_data.h"
#include "shared/text_log.h"

namespace peerway {
namespace {

BYTE ScalarType(BodyField::Kind kind) {
  switch (kind) {
    case BodyField::Kind::Byte:
      return BVT_BYTE;
    case BodyField::Kind::Word:
      return BVT_WORD;
    default:
      return BVT_DWORD;
  }
}

// Anything but Mem1 gives 2, so callers check IsBuffer first.
int PrefixWidth(BodyField::Kind kind) { return kind == BodyField::Kind::Mem1 ? 1 : 2; }

bool IsBuffer(BodyField::Kind kind) { return kind == BodyField::Kind::Mem1 || kind == BodyField::Kind::Mem2; }

}  // namespace

bool CPeerBodyCoder::EncodeFields(std::span<const BodyField> fields) {
  for (const BodyField& field : fields) {
    bool ok;
    if (IsBuffer(field.kind)) {
      ok = EncodeMemCounted(field.name, PrefixWidth(field.kind));
    } else if (field.kind == BodyField::Kind::StoredAddress) {
      // The address bytes travel as they lie in memory; the fields after it are big-endian.
      SetByteOrder(FALSE, TRUE);
      ok = EncodeField(field.name, BVT_DWORD);
      // Restored before `ok` is tested, so a failed address does not leave the changed order
      // behind.
      SetByteOrder(TRUE, TRUE);
    } else {
      ok = EncodeField(field.name, ScalarType(field.kind));
    }
    if (!ok) return false;
  }
  return true;
}

bool CPeerBodyCoder::DecodeFields(std::span<const BodyField> fields) {
  for (const BodyField& field : fields) {
    bool ok;
    if (IsBuffer(field.kind)) {
      ok = DecodeMemCounted(field.name, PrefixWidth(field.kind));
    } else if (field.kind == BodyField::Kind::StoredAddress) {
      SetByteOrder(FALSE, TRUE);
      ok = DecodeField(field.name, BVT_DWORD);
      SetByteOrder(TRUE, TRUE);
    } else {
      ok = DecodeField(field.name, ScalarType(field.kind));
    }
    if (!ok) return false;
  }
  return true;
}

bool CPeerBodyCoder::DecodeAcknowledgement() {
  return DecodeField(u"dwRetCode", BVT_DWORD) && DecodeStrZ(u"strRetMsg", 0);
}

void CPeerBodyCoder::AssertWrongDirection(const char16_t* text) { TextLog::Assert(QString::fromUtf16(text)); }

}  // namespace peerway
