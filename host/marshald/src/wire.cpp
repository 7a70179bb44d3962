#include "marshald/wire.h"

#include <QtEndian>

namespace marshald::wire {

RegInfoValue RegInfoValue::from(const REGINFO* info) {
  RegInfoValue v;
  if (!info) return v;
  v.present = true;
  v.size = info->dwSize;
  v.processId = info->dwProcessId;
  v.category = info->wAppCat;
  v.type = info->wAppType;
  v.window = info->hWnd;
  v.account = toQString(info->bsAccount, true);
  v.uin = info->dwUin;
  v.displayName = toQString(info->bsAppDisplayName, true);
  return v;
}

RegInfoHolder::RegInfoHolder(const RegInfoValue& value) : m_present(value.present) {
  m_info.dwSize = value.size;
  m_info.dwProcessId = value.processId;
  m_info.wAppCat = value.category;
  m_info.wAppType = value.type;
  m_info.hWnd = value.window;
  m_info.bsAccount = toBSTR(value.account);
  m_info.dwUin = value.uin;
  m_info.bsAppDisplayName = toBSTR(value.displayName);
}

RegInfoHolder::~RegInfoHolder() {
  SysFreeString(m_info.bsAccount);
  SysFreeString(m_info.bsAppDisplayName);
}

Writer::Writer(Kind kind) { u8(quint8(kind)); }

Writer& Writer::u8(quint8 v) {
  m_body.append(char(v));
  return *this;
}

Writer& Writer::u16(quint16 v) {
  char b[2];
  qToBigEndian(v, b);
  m_body.append(b, 2);
  return *this;
}

Writer& Writer::u32(quint32 v) {
  char b[4];
  qToBigEndian(v, b);
  m_body.append(b, 4);
  return *this;
}

Writer& Writer::i32(qint32 v) { return u32(quint32(v)); }

Writer& Writer::guid(const GUID& g) {
  u32(g.Data1).u16(g.Data2).u16(g.Data3);
  m_body.append(reinterpret_cast<const char*>(g.Data4), 8);
  return *this;
}

Writer& Writer::text(const QString& s) {
  if (s.isNull()) return u8(0);
  u8(1).u32(quint32(s.size()));
  for (QChar c : s) u16(c.unicode());
  return *this;
}

Writer& Writer::ref(ObjectRef r) { return u8(quint8(r.tag)).u32(r.id); }

Writer& Writer::regInfo(const RegInfoValue& v) {
  if (!v.present) return u8(0);
  u8(1).u32(v.size).u32(v.processId).u16(v.category).u16(v.type).i32(v.window);
  return text(v.account).u32(v.uin).text(v.displayName);
}

QByteArray Writer::frame() const {
  char b[4];
  qToBigEndian(quint32(m_body.size()), b);
  return QByteArray(b, 4) + m_body;
}

std::optional<quint8> Reader::u8() {
  if (!need(1)) return std::nullopt;
  return quint8(m_body.at(m_pos++));
}

std::optional<quint16> Reader::u16() {
  if (!need(2)) return std::nullopt;
  const auto v = qFromBigEndian<quint16>(m_body.constData() + m_pos);
  m_pos += 2;
  return v;
}

std::optional<quint32> Reader::u32() {
  if (!need(4)) return std::nullopt;
  const auto v = qFromBigEndian<quint32>(m_body.constData() + m_pos);
  m_pos += 4;
  return v;
}

std::optional<qint32> Reader::i32() {
  const auto v = u32();
  if (!v) return std::nullopt;
  return qint32(*v);
}

std::optional<GUID> Reader::guid() {
  GUID g;
  const auto d1 = u32();
  const auto d2 = u16();
  const auto d3 = u16();
  if (!d1 || !d2 || !d3 || !need(8)) return std::nullopt;
  g.Data1 = *d1;
  g.Data2 = *d2;
  g.Data3 = *d3;
  for (int i = 0; i < 8; ++i) g.Data4[i] = BYTE(m_body.at(m_pos++));
  return g;
}

std::optional<QString> Reader::text() {
  const auto present = u8();
  if (!present || *present > 1) return std::nullopt;
  if (*present == 0) return QString();
  const auto length = u32();
  if (!length || *length > kMaxFrame / 2 || !need(qsizetype(*length) * 2)) return std::nullopt;
  QString s(qsizetype(*length), Qt::Uninitialized);
  for (quint32 i = 0; i < *length; ++i) s[qsizetype(i)] = QChar(*u16());
  return s;
}

std::optional<ObjectRef> Reader::ref() {
  const auto tag = u8();
  const auto id = u32();
  if (!tag || !id || *tag > quint8(RefTag::ReceiverObject)) return std::nullopt;
  return ObjectRef{RefTag(*tag), *id};
}

std::optional<RegInfoValue> Reader::regInfo() {
  const auto present = u8();
  if (!present || *present > 1) return std::nullopt;
  RegInfoValue v;
  if (*present == 0) return v;
  v.present = true;
  const auto size = u32();
  const auto pid = u32();
  const auto cat = u16();
  const auto type = u16();
  const auto window = i32();
  if (!size || !pid || !cat || !type || !window) return std::nullopt;
  auto account = text();
  const auto uin = u32();
  auto name = text();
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

std::optional<QList<QByteArray>> takeFrames(QByteArray& buffer) {
  QList<QByteArray> frames;
  qsizetype pos = 0;
  while (buffer.size() - pos >= 4) {
    const auto length = qFromBigEndian<quint32>(buffer.constData() + pos);
    if (length > kMaxFrame || length == 0) return std::nullopt;
    if (buffer.size() - pos - 4 < qsizetype(length)) break;
    frames.append(buffer.mid(pos + 4, qsizetype(length)));
    pos += 4 + qsizetype(length);
  }
  buffer.remove(0, pos);
  return frames;
}

}  // namespace marshald::wire
