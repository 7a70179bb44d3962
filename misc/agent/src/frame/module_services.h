// How Sundrix reaches the platform core's services. Nothing is cached: every use looks the
// service up anew and releases it at the end of the using function. Classes keep the source
// they look up through, so that tests can put fakes in front of the core.
#pragma once

#include <functional>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/field_read.h"
#include "shared/service_source.h"

namespace sundrix {

// The service of that identifier, created on the first request as configured.
ZV_TEST_API HRESULT LookUpService(REFIID riid, void** service);
// The service only when it already exists; never creates one.
ZV_TEST_API HRESULT QueryModuleService(REFIID riid, void** service);

// What the frame's flows and helpers reach outside themselves; tests replace the parts.
struct ModuleEnvironment {
  ServiceSource lookUp = LookUpService;      // services made on first request
  ServiceSource query = QueryModuleService;  // services that already exist
  std::function<DWORD()> selfUin;            // the signed-in user's Uin
  std::function<DWORD(DWORD)> relationType;  // a contact's relation (1 buddy)
  std::function<void(DWORD)> recordAccount;  // hands the signed-in account to crash reports
  std::function<void()> postQuit;            // ends the main thread's event loop

  // The platform core's services and Kernel's contact helpers.
  static ModuleEnvironment Platform();
};

// A new empty data object; null when none could be made.
ComPtr<IBaseData> NewData();

using BaseData::ReadDword;
using BaseData::ReadStr;

// Copies one value between data objects, keeping its type; a key copied onto itself in the
// same object is done at once. False for a null object or an unreadable source key.
ZV_TEST_API bool DataCopyField(IBaseData* source, const char16_t* sourceKey, IBaseData* destination,
                               const char16_t* destinationKey);

}  // namespace sundrix
