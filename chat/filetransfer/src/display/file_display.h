// What the user reads of a file: its size as text, a short display name and its icon picture.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

// "0KB" up to "1023KB", then MB with two, one or no decimals, then GB with two.
ZV_TEST_API QString FormatFileSize(DWORD bytes);
// A name whose stem has more than 8 characters becomes its first 4 characters, "...", the
// stem's last 3 characters and the extension.
ZV_TEST_API QString ShortenFileName(const QString& name);
// The word that names a file's type: the text after the last ".", else after the last "_",
// else the whole name.
ZV_TEST_API QString FileTypeWord(const QString& name);
// The aliased path of the cached icon picture of the name's extension, made on first use;
// empty when there is no icon or the extension is not a short alphanumeric word.
ZV_TEST_API QString GetFileIconPath(const QString& name);

}  // namespace talkpane
