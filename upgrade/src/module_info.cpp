/*
 * Turns a module list into bytes and back. The layout is a record count, then for each module nine
 * CP936 texts, each closed by a zero byte, and four integers; the integers are 32-bit
 * little-endian. Decoding moves the caller's offset forward, so that after a success it stands
 * just past the list.
 */
#include "renewkit/module_info.h"

#include <QtEndian>

#include "port/codepage.h"

namespace renewkit {

namespace {

constexpr qsizetype kSmallestRecord = 9 + 4 * 4;  // nine empty texts and the integers

void AppendText(QByteArray& out, const QString& text) {
  out += port::ToCp936(text);
  out += '\0';
}

void AppendInt(QByteArray& out, qint32 value) {
  char bytes[4];
  qToLittleEndian<qint32>(value, bytes);
  out.append(bytes, 4);
}

// Checks the room first, so data that is too short leaves both `offset` and `value` untouched.
bool ReadInt(const QByteArray& data, qsizetype& offset, qint32& value) {
  if (data.size() - offset < 4) return false;
  value = qFromLittleEndian<qint32>(data.constData() + offset);
  offset += 4;
  return true;
}

}  // namespace

bool DecodeText(const QByteArray& data, qsizetype& offset, QString& text) {
  const qsizetype end = data.indexOf('\0', offset);
  if (offset > data.size() || end < 0) return false;
  text = port::FromCp936(data.constData() + offset, end - offset);
  offset = end + 1;
  return true;
}

QByteArray EncodeModules(const ModuleList& modules) {
  QByteArray out;
  AppendInt(out, static_cast<qint32>(modules.size()));
  for (const CModuleInfo& m : modules) {
    // This field order is the format. DecodeModules names the same fields in the same order, and a
    // change on one side alone would put values into the wrong fields.
    for (const QString* text : {&m.name, &m.installFolder, &m.isCompress, &m.version, &m.text5, &m.describe,
                                &m.downAddress, &m.targetPath, &m.localPath}) {
      AppendText(out, *text);
    }
    for (const qint32 value : {m.size, m.installPending, m.downloadState, m.downloadPending}) AppendInt(out, value);
  }
  return out;
}

bool DecodeModules(const QByteArray& data, qsizetype& offset, ModuleList& modules) {
  modules.clear();
  qint32 count = 0;
  // With 60 bytes left after the count, 60 / 25 allows two records at most, so an oversized count
  // is refused before the loop.
  if (!ReadInt(data, offset, count) || count < 0 || count > (data.size() - offset) / kSmallestRecord) return false;
  for (qint32 i = 0; i < count; ++i) {
    CModuleInfo m;
    for (QString* text : {&m.name, &m.installFolder, &m.isCompress, &m.version, &m.text5, &m.describe, &m.downAddress,
                          &m.targetPath, &m.localPath}) {
      if (!DecodeText(data, offset, *text)) {
        // A record cut short also discards the modules read before it, so a failure leaves an
        // empty list, not a partial one.
        modules.clear();
        return false;
      }
    }
    for (qint32* value : {&m.size, &m.installPending, &m.downloadState, &m.downloadPending}) {
      if (!ReadInt(data, offset, *value)) {
        modules.clear();
        return false;
      }
    }
    modules.append(m);
  }
  return true;
}

}  // namespace renewkit
