// The face name both character-format records keep: 31 characters and a terminator.
#pragma once

#include <algorithm>
#include <iterator>

#include <QString>

namespace MsgUtil {

using FaceNameField = char16_t[32];

inline QString ReadFaceName(const FaceNameField& field) {
  const auto end = std::find(std::begin(field), std::end(field), u'\0');
  return QString(reinterpret_cast<const QChar*>(field), int(end - std::begin(field)));
}

// Longer names are cut; the rest of the field is cleared.
inline void WriteFaceName(FaceNameField& field, const QString& name) {
  std::fill(std::begin(field), std::end(field), u'\0');
  const int length = std::min<int>(int(name.size()), int(std::size(field)) - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), length, field);
}

}  // namespace MsgUtil
