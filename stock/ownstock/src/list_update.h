// How the end of an own-stock list update (the folder list, the stock list) begins: the reply
// says whether anything changed since the local time stamp and, when it did, brings the whole
// list.
#pragma once

#include <QString>

#include "port/com.h"

class CCallbackSinkList;
struct IBaseArray;
struct IBaseData;

namespace stock {

// The log lines of those first steps. `failed` and `noReply` take the net result; the others
// the reply's code, its text and the net result.
struct ListUpdateLines {
  const char16_t* failed;     // the request failed or timed out
  const char16_t* noReply;    // a success without a reply
  const char16_t* refused;    // a code other than 0
  const char16_t* unchanged;  // nothing changed: a trace line when `unchangedIsTrace`
  bool unchangedIsTrace;
  const char16_t* noList;  // a change without the list, or nowhere to apply it
};

// What the reply brought: its code and text, for the later log lines, and the list to apply.
struct ListUpdateReply {
  DWORD code = 0;
  QString message;
  ComPtr<IBaseArray> list;
};

// The first steps of an update's end. The list is null when the waiters have heard the end
// already: a failure, a refusal, or no change (which sets `updated`). A change without the
// list `listField`, or with `canApply` false, fails the update.
ListUpdateReply BeginListUpdate(LONG net, IBaseData* reply, const char16_t* listField, bool canApply,
                                const ListUpdateLines& lines, CCallbackSinkList& waiters, bool& updated);

}  // namespace stock
