// The four message parts (text, system face, image, file) and the tagged-field form in
// which each writes its content: a tag byte, a 16-bit little-endian length and the value.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "interfaces/msg_pack.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace core {

// What the pack needs of its parts beyond their interfaces.
class MsgPart {
 public:
  // The encoded fields; nullopt when a field is too long for its 16-bit length.
  virtual std::optional<QByteArray> Fields() const = 0;
  // Clears the part, then reads its fields from the bytes; false when they do not end
  // exactly at the end (fields read before the stop are kept).
  virtual bool DecodeBytes(const BYTE* bytes, qsizetype size) = 0;
  // The part's own interface, holding no reference of its own.
  virtual IIMMsgElement* Element() = 0;

 protected:
  ~MsgPart() = default;
};

// A new empty part of that type, or null for an unknown type.
ComPtr<IIMMsgElement> CreateMsgPart(BYTE type, MsgPart** part);

// Helpers of the tagged-field form.
namespace msgform {
void AppendWord(QByteArray& out, WORD value);
void AppendDword(QByteArray& out, DWORD value);
// A tag, the length and the value; false when the value is longer than 65535 bytes.
bool AppendField(QByteArray& out, BYTE tag, const QByteArray& value);
// A string field, left out when the text is empty.
bool AppendText(QByteArray& out, BYTE tag, const QString& text);
QByteArray Utf16le(const QString& text);
QString FromUtf16le(const BYTE* bytes, qsizetype length);
QByteArray GuidBytes(const GUID& id);
GUID GuidFrom(const BYTE* bytes, qsizetype length);
// The packed form of a data object (empty for null).
std::optional<QByteArray> Packed(IBaseData* data);
}  // namespace msgform

}  // namespace core
