// Checks of what a user types as an account, text cleaning, and access to the local
// registry database and login values.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IIMRegistryKey;

namespace MiscUtilKernel {

// 0 a valid user number (1 to 4294967295), 1 a non-digit, 2 empty or longer than 11
// characters, 3 all digits but out of range; white space around the text is ignored.
ZV_TEST_API int CheckNumericAccount(const QString& text);
// At least 5 characters, all decimal digits, after trimming white space.
ZV_TEST_API BOOL IsDigitString(const QString& text);
ZV_API BOOL IsEmailAddress(const QString& text);
// A valid user number or an e-mail address.
ZV_TEST_API BOOL IsValidAccount(const QString& text);
// Removes the control characters 7 to 13 and U+00B4.
ZV_TEST_API void StripControlChars(QString& text);
// The sub-key `key` of the registry domain `domain` of the registry `services` find, created
// when missing.
ZV_API BOOL OpenRegistryKey(const ServiceSource& services, const QString& domain, const QString& key,
                            IIMRegistryKey** out);
// A named login value as upper-case hexadecimal text; the IM centre keeps no such values,
// so the text is empty.
QString GetLoginBufferHex(const QString& name);
QString GetValueAddedSignature();

// Plays a wave file as the system's sound call does: flag 0x8 loops, an empty path stops the
// sound that plays; TRUE when the file plays (or the sound was stopped).
ZV_TEST_API BOOL PlaySoundFile(const QString& path, UINT flags);

// The gift manager is the one `services` find.
// The "name" of the gift's stored record (else of its spare record); empty when the gift
// manager has neither.
ZV_API QString GetGiftName(const ServiceSource& services, DWORD giftId);
// The plain path of the gift's stored picture; when that file is missing the gift manager is
// asked to refresh its gifts at once. Without a picture: "<id>.jpg" in "Skin/GiftPic/" of
// the folder above the program's folder.
ZV_API QString GetGiftPicFilePath(const ServiceSource& services, DWORD giftId);

}  // namespace MiscUtilKernel
