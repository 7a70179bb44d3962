// Who this client is on the peer wire: the long-connection protocol version, the own Uin and
// version bytes, the version word of a packet's sender, and where Peerway's classes find the
// platform core's services (tests put fakes in front).
#pragma once

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;

namespace peerway {

// "wLongCnnVer" of every long-connection body.
inline constexpr WORD kLongCnnVersion = 201;

ZV_TEST_API HRESULT PlatformService(REFIID riid, void** service);

// The signed-in account's Uin; 0 without the login centre.
ZV_TEST_API DWORD OwnUin(const ServiceSource& services = PlatformService);
// A new data object with "dwUin" (the own Uin), "cMainVer" and "cSubVer" (the client's
// version bytes); false only when no data object can be made.
[[nodiscard]] ZV_TEST_API bool MakeOwnIdentityOptions(IBaseData** options,
                                                      const ServiceSource& services = PlatformService);
// "cMainVer" × 100 + "cSubVer" of `data` (a missing byte counts 0); 0 for a null object.
ZV_TEST_API WORD VersionWord(IBaseData* data, BYTE* mainVer = nullptr, BYTE* subVer = nullptr);

}  // namespace peerway
