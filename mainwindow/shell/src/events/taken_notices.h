// What the buddy and group panels do with system items the user takes from the tray, and with
// the lesson events of group rooms. The panels call these from their own sinks' handlers.
#pragma once

#include "port/bstr.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;

namespace homedeck::events {

class EventCore;

// Contact notices (main type "system", subtype "3"): every item, in order, opens its dialog:
// an add request or answer (notice "cNotifyMsgType" 2 or 5) the add-by-other dialog, any other
// notice the message dialog with the text of the item's message pack. Always 0.
ZV_TEST_API HRESULT ShowContactNotices(EventCore& core, BSTR mainType, BSTR subType, IBaseArray* items);
// Group system messages (subtype "4") and lesson notices (subtype "teachmsg") of the main type
// "system": each item goes to the group system message service. Always 0.
ZV_TEST_API HRESULT ShowGroupNotices(EventCore& core, BSTR mainType, BSTR subType, IBaseArray* items);
// A lesson start queues a "teachmsg" item unless the group's chat window is open (it shows the
// lesson itself); a lesson end always queues the item that withdraws it. Always 0, except
// E_OUTOFMEMORY when the item cannot be built.
ZV_TEST_API HRESULT OnLessonEvent(EventCore& core, DWORD event, IBaseData* notice);

}  // namespace homedeck::events
