/*
 * Encodes and decodes the binary frames exchanged over the local sockets. Writer appends fields to
 * a body that starts with the kind byte, and Frame puts the length in front; TakeFrames undoes
 * this on the receiving side, and Reader takes the fields out again. Nothing in a frame describes
 * its fields, so both ends must use the same order and widths. Reader reports malformed or short
 * input as nullopt, leaving callers to decide how to answer.
 */
#include "marshald/wire.h"

#include <QtEndian>

namespace marshald::wire {

RegInfoValue RegInfoValue::From(const REGINFO* info) {
  RegInfoValue v;
  // A null record keeps present false, so the receiver can tell it from a record full of zeros.
  if (!info) return v;
  v.present = true;
  v.size = info->dwSize;
  v.processId = info->dwProcessId;
  v.category = info->wAppCat;
  v.type = info->wAppType;
  v.window = info->hWnd;
  v.account = ToQString(info->bsAccount, true);
  v.uin = info->dwUin;
  v.displayName = ToQString(info->bsAppDisplayName, true);
  return v;
}

// Rebuilds a REGINFO from decoded values. The two strings are allocated here and freed in the
// destructor, so the record's strings must not be used after the holder is gone.
RegInfoHolder::RegInfoHolder(const RegInfoValue& value) : m_present(value.present) {
  m_info.dwSize = value.size;
  m_info.dwProcessId = value.processId;
  m_info.wAppCat = value.category;
  m_info.wAppType = value.type;
  m_info.hWnd = value.window;
  m_info.bsAccount = ToBstr(value.account);
  m_info.dwUin = value.uin;
  m_info.bsAppDisplayName = ToBstr(value.displayName);
}

RegInfoHolder::~RegInfoHolder() {
  SysFreeString(m_info.bsAccount);
  SysFreeString(m_info.bsAppDisplayName);
}

Writer::Writer(Kind kind) { U8(quint8(kind)); }

Writer& Writer::U8(quint8 v) {
  m_body.append(char(v));
  return *this;
}

// Numbers go out with the high byte first, whatever the machine's own order: 0x1234 becomes the
// bytes 12 34.
Writer& Writer::U16(quint16 v) {
  char b[2];
  qToBigEndian(v, b);
  m_body.append(b, 2);
  return *this;
}

Writer& Writer::U32(quint32 v) {
  char b[4];
  qToBigEndian(v, b);
  m_body.append(b, 4);
  return *this;
}

Writer& Writer::I32(qint32 v) { return U32(quint32(v)); }

Writer& Writer::Guid(const GUID& g) {
  U32(g.Data1).U16(g.Data2).U16(g.Data3);
  // The last eight bytes are already a byte sequence and are copied unchanged, which makes 16
  // bytes in all.
  m_body.append(reinterpret_cast<const char*>(g.Data4), 8);
  return *this;
}

// Null and empty strings stay distinct: null is a single 0 byte, empty is a 1 followed by length
// 0. The length counts UTF-16 units, not bytes, so "AB" takes 1 + 4 + 4 = 9 bytes.
Writer& Writer::Text(const QString& s) {
  if (s.isNull()) return U8(0);
  U8(1).U32(quint32(s.size()));
  for (QChar c : s) U16(c.unicode());
  return *this;
}

Writer& Writer::Ref(ObjectRef r) { return U8(quint8(r.tag)).U32(r.id); }

Writer& Writer::RegInfo(const RegInfoValue& v) {
  if (!v.present) return U8(0);
  U8(1).U32(v.size).U32(v.processId).U16(v.category).U16(v.type).I32(v.window);
  return Text(v.account).U32(v.uin).Text(v.displayName);
}

// The length covers the body only: a body of 6 bytes gives a frame of 10.
QByteArray Writer::Frame() const {
  char b[4];
  qToBigEndian(quint32(m_body.size()), b);
  return QByteArray(b, 4) + m_body;
}

std::optional<quint8> Reader::U8() {
  if (!Need(1)) return std::nullopt;
  return quint8(m_body.at(m_pos++));
}

std::optional<quint16> Reader::U16() {
  if (!Need(2)) return std::nullopt;
  const auto v = qFromBigEndian<quint16>(m_body.constData() + m_pos);
  m_pos += 2;
  return v;
}

std::optional<quint32> Reader::U32() {
  if (!Need(4)) return std::nullopt;
  const auto v = qFromBigEndian<quint32>(m_body.constData() + m_pos);
  m_pos += 4;
  return v;
}

std::optional<qint32> Reader::I32() {
  const auto v = U32();
  if (!v) return std::nullopt;
  return qint32(*v);
}

std::optional<GUID> Reader::Guid() {
  GUID g;
  const auto d1 = U32();
  const auto d2 = U16();
  const auto d3 = U16();
  if (!d1 || !d2 || !d3 || !Need(8)) return std::nullopt;
  g.Data1 = *d1;
  g.Data2 = *d2;
  g.Data3 = *d3;
  for (int i = 0; i < 8; ++i) g.Data4[i] = BYTE(m_body.at(m_pos++));
  return g;
}

std::optional<QString> Reader::Text() {
  const auto present = U8();
  if (!present || *present > 1) return std::nullopt;
  if (*present == 0) return QString();
  const auto length = U32();
  // The cap comes before the doubling, so a huge length cannot overflow. Checking for all the
  // bytes here is also what allows U16 to be dereferenced unchecked in the loop.
  if (!length || *length > kMaxFrame / 2 || !Need(qsizetype(*length) * 2)) return std::nullopt;
  QString s(qsizetype(*length), Qt::Uninitialized);
  for (quint32 i = 0; i < *length; ++i) s[qsizetype(i)] = QChar(*U16());
  return s;
}

std::optional<ObjectRef> Reader::Ref() {
  const auto tag = U8();
  const auto id = U32();
  // The range check before the cast relies on ReceiverObject being the highest tag; a tag added
  // after it would be refused here.
  if (!tag || !id || *tag > quint8(RefTag::ReceiverObject)) return std::nullopt;
  return ObjectRef{RefTag(*tag), *id};
}

// Nullopt means malformed input, while a value with present false is a valid absent record. The
// reads must follow the order of Writer::RegInfo.
std::optional<RegInfoValue> Reader::RegInfo() {
  const auto present = U8();
  if (!present || *present > 1) return std::nullopt;
  RegInfoValue v;
  if (*present == 0) return v;
  v.present = true;
  const auto size = U32();
  const auto pid = U32();
  const auto cat = U16();
  const auto type = U16();
  const auto window = I32();
  if (!size || !pid || !cat || !type || !window) return std::nullopt;
  auto account = Text();
  const auto uin = U32();
  auto name = Text();
  if (!account || !uin || !name) return std::nullopt;
  v.size = *size;
  v.processId = *pid;
  v.category = *cat;
  v.type = *type;
  v.window = *window;
  v.account = std::move(*account);
  v.uin = *uin;
  v.displayName = std::move(*name);
  return v;
}

// Removes the complete frames from the buffer and returns their bodies without the length. With 15
// bytes holding a frame of length 6, it returns one body and leaves the last 5 bytes for the next
// call.
std::optional<QList<QByteArray>> TakeFrames(QByteArray& buffer) {
  QList<QByteArray> frames;
  qsizetype pos = 0;
  while (buffer.size() - pos >= 4) {
    const auto length = qFromBigEndian<quint32>(buffer.constData() + pos);
    // Zero is refused because every body has at least its kind byte. On nullopt the buffer is left
    // as it was, so the caller has to give up the stream.
    if (length > kMaxFrame || length == 0) return std::nullopt;
    if (buffer.size() - pos - 4 < qsizetype(length)) break;
    frames.append(buffer.mid(pos + 4, qsizetype(length)));
    pos += 4 + qsizetype(length);
  }
  buffer.remove(0, pos);
  return frames;
}

}  // namespace marshald::wire
