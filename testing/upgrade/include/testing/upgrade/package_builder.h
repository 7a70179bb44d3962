// Builders of what the platform publishes for an upgrade: version lists and packages (a
// program's bytes followed by zlib entries and the directory trailer).
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include "port/codepage.h"
#include "renewkit/des_cipher.h"
#include "renewkit/module_info.h"

namespace testing_upgrade {

// The key the shipped settings seal version lists and state files with.
inline const QByteArray kShippedKey = "kt20486353";

inline QByteArray VersionListBytes(const QString& text, const renewkit::ModuleList& modules, const QByteArray& key) {
  return renewkit::SealEnvelope(port::ToCp936(text) + '\0' + renewkit::EncodeModules(modules), key);
}

struct PackageEntry {
  QByteArray name;
  QByteArray content;
  qsizetype keepCompressed = -1;  // >= 0: only this many compressed bytes (a damaged stream)
};

inline QByteArray Deflated(const QByteArray& content) {
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.constData()),
            static_cast<uLong>(content.size()), Z_BEST_COMPRESSION);
  out.resize(static_cast<qsizetype>(size));
  return out;
}

inline void AppendInt(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian<quint32>(value, bytes);
  out.append(bytes, 4);
}

inline QByteArray PackageBytes(const QList<PackageEntry>& entries, const QByteArray& format = "1.10",
                               const QByteArray& program =
                                   "\x7f"
                                   "ELF stub program") {
  QByteArray out = program;
  QList<quint32> offsets;
  QList<quint32> lengths;
  for (const PackageEntry& e : entries) {
    QByteArray data = Deflated(e.content);
    if (e.keepCompressed >= 0) data = data.left(e.keepCompressed);
    offsets.append(static_cast<quint32>(out.size()));
    lengths.append(static_cast<quint32>(data.size()));
    out += data;
  }
  for (qsizetype i = 0; i < entries.size(); ++i) {
    AppendInt(out, offsets[i]);
    AppendInt(out, 0);
    AppendInt(out, lengths[i]);
    out += entries[i].name;
    AppendInt(out, static_cast<quint32>(entries[i].name.size()));
  }
  AppendInt(out, static_cast<quint32>(entries.size()));
  return out + format + "!QOPA_SFX!";
}

}  // namespace testing_upgrade
