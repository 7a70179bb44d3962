/*
 * Reads and writes the upgrade's files as sealed envelopes, apart from the version text, which is
 * written as plain code page 936 bytes. State files put a clear 32-byte header before the
 * envelope, so HasStateHeader can recognise one without the key. Readers clear their outputs first
 * and report failure by returning false.
 */
#include "state_files.h"

#include <QFile>
#include <QFileInfo>

#include "port/codepage.h"
#include "renewkit/des_cipher.h"

namespace renewkit {

namespace {

constexpr char kStateFileMarker[] = "myrenewkitupd_ver";
// Counts the marker's characters without the closing zero.
constexpr qsizetype kStateFileMarkerSize = 17;
constexpr qsizetype kHeaderSize = 32;

bool HeaderValid(const QByteArray& bytes) {
  return bytes.size() >= kHeaderSize && bytes.startsWith(QByteArray(kStateFileMarker, kStateFileMarkerSize));
}

}  // namespace

bool WriteState(const ModuleList& modules, const QString& path, const QString* text, const QByteArray& key) {
  QByteArray body = EncodeModules(modules);
  // The text follows the module list and ends with a zero byte; ReadState decodes in the same
  // order.
  if (text) body += port::ToCp936(*text) + '\0';
  // The 15 bytes after the 17-byte marker stay zero.
  QByteArray header(kHeaderSize, '\0');
  std::copy_n(kStateFileMarker, kStateFileMarkerSize, header.begin());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray all = header + SealEnvelope(body, key);
  return file.write(all) == all.size();
}

bool HasStateHeader(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && HeaderValid(file.read(kHeaderSize));
}

bool ReadState(ModuleList& modules, const QString& path, QString* text, const QByteArray& key) {
  modules.clear();
  QFile file(path);
  // A file that can't be opened counts as missing, so it too gives success with an empty list.
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QByteArray bytes = file.readAll();
  if (!HeaderValid(bytes)) return false;
  // A bare header is a valid state without modules.
  if (bytes.size() == kHeaderSize) return true;
  QByteArray body;
  if (!OpenEnvelope(bytes.mid(kHeaderSize), key, body)) return false;
  qsizetype offset = 0;
  if (!DecodeModules(body, offset, modules)) return false;
  // The text is optional: its decoding result is ignored, and without one the caller's string is
  // left as it was.
  if (text && offset < body.size()) (void)DecodeText(body, offset, *text);
  return true;
}

bool ReadVersionList(const QString& path, QString& versionText, ModuleList& modules, const QByteArray& key) {
  modules.clear();
  versionText.clear();
  QFile file(path);
  // Unlike ReadState, this tells a missing file, which succeeds, from one that exists but can't be
  // opened, which fails.
  if (!QFileInfo::exists(path)) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return true;
  QByteArray data;
  if (!OpenEnvelope(bytes, key, data)) return false;
  qsizetype offset = 0;
  // Here the text comes before the modules, the reverse of the state file.
  if (!DecodeText(data, offset, versionText) || !DecodeModules(data, offset, modules)) {
    versionText.clear();
    return false;
  }
  return true;
}

bool WriteVersionText(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = port::ToCp936(text);
  return file.write(bytes) == bytes.size();
}

}  // namespace renewkit
