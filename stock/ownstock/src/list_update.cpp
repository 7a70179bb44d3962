/*
 * Takes the end of a list update through its checks in turn: net result, return code, change flag,
 * then the list itself. A check that ends the update logs its line and completes the waiters here.
 * When a list is returned the waiters are still pending, and completing them is left to the
 * caller.
 */
#include "list_update.h"

#include "interfaces/callback_sinks.h"
#include "kernel/sink_lists.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_log.h"
#include "stock_request.h"

namespace stock {

ListUpdateReply BeginListUpdate(LONG net, IBaseData* reply, const char16_t* listField, bool canApply,
                                const ListUpdateLines& lines, CCallbackSinkList& waiters, bool& updated) {
  ListUpdateReply update;
  if (net != CallbackResult::Success || !reply) {
    StockLog(reply ? lines.failed : lines.noReply, int(net));
    waiters.Complete(CallbackResult::Failed, nullptr);
    return update;
  }
  update.code = RetCodeOf(reply, DWORD(-1), update.message);
  const LPCWSTR text = BaseData::Wide(update.message);
  if (update.code != 0) {
    StockLog(lines.refused, unsigned(update.code), text, int(net));
    waiters.Complete(CallbackResult::ServerError, FailPrompt(update.message).get());
    return update;
  }
  // The fallback 0xFF is not 0, so a reply without the flag counts as changed and must bring a
  // list.
  if (BaseData::ReadByte(reply, u"cGet_flag", 0xFF) == 0) {
    // Set before the waiters are completed, so a waiter that looks at it sees the update as done.
    updated = true;
    if (lines.unchangedIsTrace)
      StockTrace(lines.unchanged, unsigned(update.code), text, int(net));
    else
      StockLog(lines.unchanged, unsigned(update.code), text, int(net));
    waiters.Complete(CallbackResult::Success, nullptr);
    return update;
  }
  ComPtr<IBaseArray> list;
  if (FAILED(reply->GetArray(listField, list.Put())) || !list || !canApply) {
    StockLog(lines.noList, unsigned(update.code), text, int(net));
    waiters.Complete(CallbackResult::Failed, nullptr);
    return update;
  }
  update.list = std::move(list);
  return update;
}

}  // namespace stock
