// Wide text as the bytes the wire carries, shared by the buffer helpers and the field coder.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace BaseData {

// UTF-8 (utf8 non-zero) or code page 936 bytes of the text, ending at the first zero byte.
QByteArray TextBytes(const QString& text, BOOL utf8);

}  // namespace BaseData
