// The file description that travels with a file-transfer request: the name and size
// ("buf04_LONGCNN_PROTOCOL_EXT", big-endian, the name UTF-16 little-endian), the check-code
// list ("buf03_LONGCNN_PROTOCOL_EXT": type, length, bytes) and the name line in GBK
// ("buf01_LONGCNN_PROTOCOL_EXT").
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane::request_codec {

inline constexpr char16_t kDescriptionKey[] = u"buf04_LONGCNN_PROTOCOL_EXT";
inline constexpr char16_t kCheckListKey[] = u"buf03_LONGCNN_PROTOCOL_EXT";
inline constexpr char16_t kNameLineKey[] = u"buf01_LONGCNN_PROTOCOL_EXT";
inline constexpr int kCheckCodeSize = 32;

struct Description {
  QString name;
  DWORD size = 0;
  QByteArray extra;
};

ZV_TEST_API QByteArray EncodeDescription(const QString& name, DWORD size);
// Nothing for an odd name length or a buffer too short for its fields.
ZV_TEST_API std::optional<Description> DecodeDescription(const QByteArray& bytes);
// Empty unless the code has exactly 32 bytes.
ZV_TEST_API QByteArray EncodeCheckList(const QByteArray& checkCode);
// The first 32 bytes of the type-1 entry; nothing without one, for a type-1 entry shorter
// than 32 bytes or an empty type-3 entry. A truncated entry ends the list.
ZV_TEST_API std::optional<QByteArray> DecodeCheckList(const QByteArray& bytes);

enum class NameLineError { None, NotGbk, TooLong };
// " \x1F<name>\x1F<size>" in GBK; empty with the error when the name has no GBK form or its
// GBK form has 256 bytes or more.
ZV_TEST_API QByteArray EncodeNameLine(const QString& name, DWORD size, NameLineError* error);

}  // namespace talkpane::request_codec
