/*
 * Keeps binary values in the user's registry store as hex text, so the bytes 01 AB are written as
 * "01ab" and read back only if the text is well formed.
 */
#include "reportlist/app_profile.h"

#include <QCoreApplication>

#include "port/registry.h"

namespace lookkit::profile {
namespace {

QString KeyOf(const QString& section) {
  QString application = QCoreApplication::applicationName();
  if (application.isEmpty()) application = QStringLiteral("ZV");
  // A backslash separates registry keys, so one inside a name would open another level: "a\b"
  // becomes "a_b".
  application.replace(u'\\', u'_');
  QString name = section;
  name.replace(u'\\', u'_');
  return QStringLiteral("Software\\ZV\\") + application + u'\\' + name;
}

}  // namespace

bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& bytes) {
  return port::registry::SetValue(port::registry::Root::CurrentUser, KeyOf(section), entry,
                                  QString::fromLatin1(bytes.toHex()));
}

std::optional<QByteArray> GetProfileBinary(const QString& section, const QString& entry) {
  const std::optional<QString> text = port::registry::Value(port::registry::Root::CurrentUser, KeyOf(section), entry);
  if (!text) return std::nullopt;
  const QByteArray hex = text->toLatin1();
  if (hex.size() % 2 != 0) return std::nullopt;
  // Checked by hand because fromHex skips characters that are not hex digits and would return
  // shortened data instead of failing.
  for (const char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return QByteArray::fromHex(hex);
}

}  // namespace lookkit::profile
