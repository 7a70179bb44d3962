// The base of Peerway's body coders: the shared field coder plus what the peer bodies add:
// bodies described as tables of fields, the IPv4 fields that keep the address's own byte
// order, the acknowledgement that answers every request, and the assertion of a kind asked
// to code in the direction it never travels.
//
// Byte order of the addresses on the peer wire. Data objects hold every address as
// UtilNetWorkHelper::StringToIP gives it (the first number of the dotted text in the lowest
// byte), and the fields carry it in one of three ways:
// - "as stored" ("dwInetWANIP", "dwInetLANIP", "dwIP" of the ping answer): the bytes in the
//   order of the dotted text (BodyField::StoredAddress);
// - "dwRelayServerIP" of 22/12: coded as a big-endian number, so its bytes travel reversed;
// - the sync-server value of extension 02: written by the long connection in the machine's
//   (little-endian) order, which is again the dotted text's order.
#pragma once

#include <span>

#include "shared/field_coder.h"

namespace peerway {

struct BodyField {
  enum class Kind { Byte, Word, Dword, StoredAddress, Mem1, Mem2 };
  const char16_t* name;
  Kind kind;
};

class CPeerBodyCoder : public CPacketFieldCoder {
 protected:
  bool EncodeFields(std::span<const BodyField> fields);
  bool DecodeFields(std::span<const BodyField> fields);
  // "dwRetCode" and "strRetMsg".
  bool DecodeAcknowledgement();
  // Logs `text` under "DORASSERT" and codes nothing: the run answers an empty body or an
  // empty data object.
  static void AssertWrongDirection(const char16_t* text);
};

}  // namespace peerway
