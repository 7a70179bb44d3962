// The pieces shared by the message body's encoder, decoder and splitter: the face code table,
// bounded readers of the pack's own form (little-endian) and of the wire body (big-endian),
// the walk over their tagged fields, and a big-endian writer.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/guid.h"

namespace msgbody {

inline constexpr BYTE kElemText = 1;
inline constexpr BYTE kElemFace = 2;
inline constexpr BYTE kElemImage = 3;
inline constexpr BYTE kFaceCount = 96;

// The sub-fields of a picture element. The servers follow the count as sub-fields of their
// own, numbered from kPictureFirstServer.
inline constexpr BYTE kPictureName = 2;
inline constexpr BYTE kPictureFileId = 4;
inline constexpr BYTE kPictureServerIp = 5;
inline constexpr BYTE kPictureServerPort = 6;
inline constexpr BYTE kPictureType = 7;
inline constexpr BYTE kPictureKey = 8;
inline constexpr BYTE kPictureUseful = 9;
inline constexpr BYTE kPictureServerCount = 0x16;
inline constexpr BYTE kPictureFirstServer = 0x17;
inline constexpr qsizetype kHeaderSize = 24;  // "MSG", format, word, time, random, colour, four font bytes

// The old clients' code of each system face, indexed by face index.
extern const BYTE kFaceCode[kFaceCount];

// Reads within [0, size): every read checks the bounds first and fails without moving.
class Reader {
 public:
  Reader(const BYTE* bytes, qsizetype size, bool bigEndian) : m_bytes(bytes), m_size(size), m_big(bigEndian) {}
  bool ReadByte(BYTE& out);
  bool ReadWord(WORD& out);
  bool ReadDword(DWORD& out);
  // `length` bytes at the cursor, which moves past them; null when too few remain.
  const BYTE* Take(qsizetype length);
  // One field: an 8-bit tag (or an element's type), a 16-bit length and the value.
  bool ReadField(BYTE& tag, const BYTE*& value, qsizetype& length);
  qsizetype Left() const { return m_size - m_pos; }
  qsizetype Position() const { return m_pos; }

 private:
  const BYTE* m_bytes;
  qsizetype m_size;
  qsizetype m_pos = 0;
  bool m_big;
};

// Walks the fields from the reader's cursor to its end. False when a field runs past the end
// or `visit(tag, value, length)` returns false; `visit` may read on from the reader.
template <typename Visit>
bool ForEachField(Reader& in, Visit visit) {
  while (in.Left() > 0) {
    BYTE tag = 0;
    const BYTE* value = nullptr;
    qsizetype length = 0;
    if (!in.ReadField(tag, value, length) || !visit(tag, value, length)) return false;
  }
  return true;
}

// The same over `size` bytes of the given byte order.
template <typename Visit>
bool ForEachField(const BYTE* bytes, qsizetype size, bool bigEndian, Visit visit) {
  Reader in(bytes, size, bigEndian);
  return ForEachField(in, visit);
}

void AppendWordBe(QByteArray& out, WORD value);
void AppendDwordBe(QByteArray& out, DWORD value);
// Tag, 16-bit big-endian length, value; false when the value does not fit the length.
bool AppendSubField(QByteArray& out, BYTE tag, const QByteArray& value);
// Type, 16-bit big-endian length, payload; false when the payload does not fit.
bool AppendElement(QByteArray& out, BYTE type, const QByteArray& payload);

// A new random identifier.
GUID NewGuid();
// The identifier's 16 bytes in memory order and back, as the picture part keeps them.
QByteArray GuidToBytes(const GUID& id);
GUID GuidFromBytes(const QByteArray& bytes);
// The four 32-bit words in memory order that IIMMsgImage::SetGuid takes.
void GuidWords(const GUID& id, DWORD words[4]);

// A picture name received from a peer: 32 hexadecimal digits, a full stop and an allowed
// picture extension, nothing else. The 16 digest bytes and the extension on success.
bool ParseContentName(const QString& name, QByteArray& digest, QString& extension);
// Picture extensions accepted from peers (lower-case comparison).
bool IsAllowedPictureExtension(const QString& extension);

}  // namespace msgbody
