// The client's version record: 16 bytes loaded once at start-up from "Data/version.db" of the
// installation folder (the parent of the program's folder) and read everywhere afterwards.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace Version ZV_API {

// Loads "version.db" into the record; 1 on success. A refused file leaves the record as it was.
BOOL LoadVersionFile();

DWORD GetBuildNumber();  // bytes 8-11; 0xFFFFFFFF before a load
BYTE GetMainVersion();   // byte 2
BYTE GetSubVersion();    // byte 3
WORD GetVersionTag();    // byte 2 in the low half, byte 3 in the high half
WORD GetWord1();         // bytes 4-5
WORD GetWord2();         // bytes 6-7
BYTE GetByte6();
BYTE GetByte7();
DWORD GetDword1();  // bytes 4-7
// "%d.%d.%d.%ld" of bytes 4-5, byte 6, byte 7 and the build number (signed).
QString GetVersionText();
// The product name and its release: "Zorvik3.1".
QString GetProductText();
// The product text, a blank and the version text.
QString GetProductVersionText();

}  // namespace ZV_API
