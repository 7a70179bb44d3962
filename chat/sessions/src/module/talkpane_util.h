// Talkpane's own variants of two library helpers: the decimal text of a 32-bit number and the
// path of a special folder.
#pragma once

#include <QStandardPaths>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

// The number as unsigned decimal text: sizes and Uins from 2^31 up stay positive.
ZV_TEST_API QString NumberText(DWORD value);

// The folder of the location; false (and `path` unchanged) when the system has none for it.
ZV_TEST_API bool SpecialFolderPath(QStandardPaths::StandardLocation location, QString& path);

}  // namespace talkpane
