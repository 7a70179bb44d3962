// The main window's pictures are named by UTF-16 literals relative to the skin folder.
#pragma once

#include <QString>

#include "lookkit/drawing.h"

namespace homedeck {
inline QString SkinFile(const char16_t* relative) { return lookkit::SkinPath(QString::fromUtf16(relative)); }
}  // namespace homedeck
