// Helpers shared by the contact-information managers: log lines, typed reads with defaults,
// the per-contact info aspects and the contact-information event.
#pragma once

#include <QString>

#include "port/com.h"
#include "presence/presence_util.h"
#include "shared/service_source.h"
#include "shared/text_log.h"

struct IBaseData;
struct IIMInfoAspect;

namespace contacts {

namespace InfoLog = TextLog;

// Typed reads with defaults and new data objects, shared with the presence managers.
using presence::HasType;
using presence::NewData;
using presence::ReadByte;
using presence::ReadDword;
using presence::ReadStr;
using presence::ReadWord;

// The aspect of the per-user info storage's "Contact" domain; null without the service or
// the aspect.
ComPtr<IIMInfoAspect> OpenContactAspect(const ServiceSource& services, const char16_t* aspect);
// The record of `uin` in `aspect`, created when missing, with "dwUin" set when it is missing
// or not a dword; null when none can be had.
ComPtr<IBaseData> RecordForWriting(IIMInfoAspect* aspect, DWORD uin);

// Result data for a server's answer: "@CallbackResult_dwRetCode" from `codeName` (-1 when
// missing) and "@CallbackResult_strFailPrompt" from `messageName`.
ComPtr<IBaseData> ServerResult(IBaseData* reply, const char16_t* codeName, const char16_t* messageName);

// Calls every registered IContactIMInfoEvt sink with (event, uin); results are ignored.
void AnnounceContactEvent(LONG event, DWORD uin);

}  // namespace contacts

#include "interfaces/platform_core.h"

namespace contacts {

// A Kernel manager's COM object: the component manager asks for IIMObject, which these
// classes answer with their IIMComponent interface.
template <typename Class, typename... Interfaces>
class CComponentObject : public ComObject<Class, SingleThreadCount, Interfaces...> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    using Base = ComObject<Class, SingleThreadCount, Interfaces...>;
    if (riid == uuidof<IIMObject>()) return Base::QueryInterface(uuidof<IIMComponent>(), object);
    return Base::QueryInterface(riid, object);
  }
};

}  // namespace contacts
