// Writing the fields of fake server replies: numbers in network byte order, texts as UTF-8
// ending in a zero byte.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace testing_login {

inline void PutDword(QByteArray& out, DWORD v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}
inline void PutWord(QByteArray& out, WORD v) {
  const char bytes[2] = {char(v >> 8), char(v)};
  out.append(bytes, 2);
}
inline void PutText(QByteArray& out, const QString& text) {
  out.append(text.toUtf8());
  out.append('\0');
}
// The opening of most replies: the result code and its message.
inline QByteArray ReplyResult(DWORD code, const QString& message) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, message);
  return body;
}

}  // namespace testing_login
