// Percent-encoding of address texts, and the reader of the "jump" addresses that the
// platform's web pages navigate to when they ask the client to act.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

// Encodes and decodes texts for web addresses; "%XX" escapes with upper-case digits.
class ZV_TEST_API CURLEncode {
 public:
  CURLEncode() = default;

  // Escapes '%', the unsafe characters, control characters and every character above 127
  // (as its UTF-8 bytes, or as its low byte when `utf8` is FALSE); the reserved characters
  // are escaped too when `encodeReserved` is set.
  [[nodiscard]] QString Encode(const QString& text, BOOL utf8, BOOL encodeReserved) const;
  // Turns escapes back into characters; in UTF-8 mode a run of escapes forming one valid
  // UTF-8 sequence becomes its character, an incomplete or invalid run stays as it is.
  [[nodiscard]] QString Decode(const QString& text, BOOL utf8) const;

 private:
  static QString toHex(unsigned char byte);
  static QByteArray toUTF8(char32_t codePoint);
  // The character of a complete UTF-8 sequence; 0 when the bytes are not one valid character.
  static char32_t fromUTF8(const QByteArray& bytes);
};

// Takes apart an address holding "jump.php?" followed by name=value parameters.
class ZV_API CUtilUrlPaser {
 public:
  explicit CUtilUrlPaser(const QString& url);

  // The address holds a non-empty jump part.
  [[nodiscard]] BOOL IsJump() const;
  // The value of `name` in the jump part, up to the next '&'; FALSE when absent.
  ZV_LOCAL BOOL GetValue(const QString& name, QString& value) const;
  [[nodiscard]] QString GetValue(const QString& name) const;
  // The value of "jtype".
  [[nodiscard]] QString GetJumpType() const;
  // The target address: the jump part from its first "http" (or "HTTP"), with the first
  // '&' turned into '?' so the parameters that follow belong to the target.
  [[nodiscard]] ZV_LOCAL QString GetJumpUrl() const;

 private:
  QString m_url;
  QString m_jump;
};
