// Module utilities: identifier parsing, a small pseudo-random number, the digest of the
// program file and the key table of the pre-login exchange.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/guid.h"
#include "port/hresult.h"

class CBuffer;

inline constexpr HRESULT CO_E_CLASSSTRING = HResult(0x800401F3);

namespace MiscUtil {

inline constexpr DWORD kKeyTableSize = 266;
inline constexpr DWORD kKeyTextLength = 262;
inline constexpr DWORD kSessionKeySize = 16;

// Braced "{...}" or bare 36-character identifier text; CO_E_CLASSSTRING for anything else.
[[nodiscard]] HRESULT ParseGuid(const QString& text, GUID& out);

// 0 to 32767 from a linear congruential sequence seeded once per module. Not for secrets.
int MakeUniqueId();

// Sets the holder's buffer to the MD5 digest of the program's executable (16 zero bytes
// when it cannot be opened); false when the buffer cannot be written.
bool HashProgramFile(CBuffer& holder);

// The key text both ends of the pre-login exchange hold, unless a setting names another.
QByteArray DefaultKeyText();
// Fills the table with 'a' and copies the key text (at most 262 bytes) and a zero over its
// start; returns the table.
BYTE* InitKeyTable(BYTE* table, const QByteArray& keyText = DefaultKeyText());
// Copies 4 table bytes at each of four random offsets (0 to 254, from the system's
// cryptographic source) into `key`; returns the offsets packed first-drawn-highest.
DWORD PickSessionKey(const BYTE* table, BYTE* key);

}  // namespace MiscUtil
