// The client's version record: 16 bytes loaded once at start-up from "Data/version.db" of the
// installation folder (the parent of the program's folder) and read everywhere afterwards.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace Version {

// Loads "version.db" into the record; 1 on success. A refused file leaves the record as it was.
ZV_API BOOL LoadVersionFile();

DWORD GetBuildNumber();        // bytes 8-11; 0xFFFFFFFF before a load
ZV_API BYTE GetMainVersion();  // byte 2
ZV_API BYTE GetSubVersion();   // byte 3
WORD GetVersionTag();          // byte 2 in the low half, byte 3 in the high half
WORD GetWord1();               // bytes 4-5
WORD GetWord2();               // bytes 6-7
ZV_TEST_API BYTE GetByte6();
ZV_TEST_API BYTE GetByte7();
DWORD GetDword1();  // bytes 4-7
// "%d.%d.%d.%ld" of bytes 4-5, byte 6, byte 7 and the build number (signed).
ZV_API QString GetVersionText();
// The product name and its release: "Zorvik3.1".
QString GetProductText();
// The product text, a blank and the version text.
ZV_API QString GetProductVersionText();

}  // namespace Version
