/*
 * Writes a GUID as 32 upper-case hexadecimal digits without braces or hyphens; a null pointer
 * leaves the string empty.
 */
#include "common/guid_util.h"

#include <QString>

namespace GuidUtil {

void GuidToString(QString& out, const GUID* guid) {
  out.clear();
  if (!guid) return;
  out = QStringLiteral("%1%2%3")
            .arg(guid->Data1, 8, 16, QChar(u'0'))
            .arg(guid->Data2, 4, 16, QChar(u'0'))
            .arg(guid->Data3, 4, 16, QChar(u'0'));
  for (BYTE b : guid->Data4) out += QStringLiteral("%1").arg(b, 2, 16, QChar(u'0'));
  out = out.toUpper();
}

}  // namespace GuidUtil
