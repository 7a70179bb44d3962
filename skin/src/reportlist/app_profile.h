// The application's profile for binary values (column layouts of the lists): the user's
// registry store, key "Software\ZV\<application name>\<section>", the bytes as hex text.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace lookkit::profile {

[[nodiscard]] bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& bytes);
// Nothing when the value is missing or is not hex text.
std::optional<QByteArray> GetProfileBinary(const QString& section, const QString& entry);

}  // namespace lookkit::profile
