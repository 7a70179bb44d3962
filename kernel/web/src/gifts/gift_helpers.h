// Small helpers of the gift manager: return-code texts, log blocks, field copies, sending a
// gift request and handing a message item to the "system" route.
#pragma once

#include <initializer_list>

#include <QString>

#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct IHomedeckSetting;
struct IProtocolParseBase;
struct ICSReplySink;

namespace gifts::GiftTexts {

// The resource text of a non-zero return code, else "error code=0x%x".
QString ReturnCodeText(DWORD code);

// Field lines of the log blocks.
QString HexLine(const char16_t* name, DWORD value);
QString TextLine(const char16_t* name, const QString& value);
QString NumberLine(const char16_t* name, INT64 value);
QString UinLine(const char16_t* name, DWORD uin, const QString& displayName);
// One log line per text under `tag` (level 2).
void Log(const char16_t* tag, std::initializer_list<QString> lines);

// Copy one field when the source holds it.
void CopyDword(IBaseData* from, IBaseData* to, const char16_t* name);
void CopyWord(IBaseData* from, IBaseData* to, const char16_t* name);
void CopyByte(IBaseData* from, IBaseData* to, const char16_t* name);
void CopyStr(IBaseData* from, IBaseData* to, const char16_t* name);

// Sends a request of command 0x5100 from the signed-in user to `to`; true when accepted.
[[nodiscard]] bool Send(const ServiceSource& services, WORD subCommand, IBaseData* request, IProtocolParseBase* codec,
                        ICSReplySink* sink, DWORD to);

// The main window's settings service; null when it is missing.
ComPtr<IHomedeckSetting> Settings(const ServiceSource& services);

// Hands {"key", "maintype" "system", "subtype", "iMsgData"} with a behaviour that neither
// shows a tip nor plays a sound to the data route centre on route "system"; nothing happens
// without the route centre.
void RouteSystemItem(const ServiceSource& services, const QString& key, const QString& subtype, IBaseData* notice);

}  // namespace gifts::GiftTexts
