// Sending a request to a stock server through the stock centre, and the result objects its
// sinks are told.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CKeyedSinkMap;

struct IBaseArray;
struct IBaseData;
struct ICSReplySink;
struct IIMInfoAspect;
struct IKeyedSinkBase;
struct IProtocolParseBase;

namespace stock {

enum class StockServer { Market, Rebuild };

// Stock indexes travel as words: a larger one names no stock the servers know.
inline constexpr DWORD kLargestWireIndex = 0xFFFF;

// A new request to a stock server: "wCsCmdNo:" the command, "wSubCmdNo:" 0 and
// "bCsCmdNoCyrpt" TRUE (the stock servers read bodies in clear). FALSE when none was made.
ZV_TEST_API BOOL CreateStockRequest(WORD command, IBaseData** request);

// Sends through IStockCenter's SendToMarket / SendToRebuild; E_FAIL without the centre or a
// description.
ZV_TEST_API HRESULT SendToStockServer(const ServiceSource& services, StockServer server, IBaseData* request,
                                      IProtocolParseBase* desc, ICSReplySink* sink);

// TRUE when the request (or reply) carries "wCsCmdNo:" `command`.
bool IsStockCommand(IBaseData* data, WORD command);

// The aspect `name` of the domain "Stock" in the user's info storage; null without one.
ComPtr<IIMInfoAspect> OpenUserAspect(const ServiceSource& services, const char16_t* name);

// "dwRetCode" (`absent` when missing) and "strRetMsg" of a reply.
DWORD RetCodeOf(IBaseData* reply, DWORD absent, QString& message);

// The bytes of a "mem" field; empty when it is missing.
QByteArray MemOf(IBaseData* data, const char16_t* name);

// A new result object whose "@CallbackResult_strFailPrompt" is the text; null when none could
// be made.
ComPtr<IBaseData> FailPrompt(const QString& text);

// The keyed call-back a caller handed over as IUnknown (any of the three keyed call-back
// interfaces); null when it answers none.
ComPtr<IKeyedSinkBase> KeyedSinkOf(IUnknown* sink);

// After a request went out: the caller's sink waits in `sinks` under the next key, which the
// request carries back as "dwKeyCB" and the caller learns through `outKey`.
void AwaitAnswer(CKeyedSinkMap& sinks, DWORD& lastKey, IUnknown* sink, IBaseData* request, DWORD* outKey);
// The key AwaitAnswer gave the request; 0 when it carries none.
DWORD AnswerKeyOf(IBaseData* request);
// The request of `command` timed out: its caller hears CallbackResult::TimeOut. A request of
// another command is left alone.
void EndTimedOutAnswer(CKeyedSinkMap& sinks, IBaseData* request, WORD command);
// Ends the wait when the reply failed: without a reply (nothing to read, a local failure) the
// caller hears CallbackResult::Failed; for a "dwRetCode" other than 0 ServerError with
// "strRetMsg" as the prompt, and `failureLog` logs the code and the text. False when the reply
// succeeded and the caller still waits.
bool EndFailedAnswer(CKeyedSinkMap& sinks, DWORD key, IBaseData* reply, const char16_t* failureLog);

}  // namespace stock
