/*
 * Turns the replies and time-outs of own-stock requests into calls of one finish handler, which
 * tells them apart by sub-command. A reply's sub-command is read from the reply; a time-out has
 * none, so there it comes from the request, where Send put it.
 */
#include "own_stock_requests.h"

#include "interfaces/callback_sinks.h"
#include "reply_fields.h"
#include "stock_services.h"

namespace stock {

COwnStockRequests::COwnStockRequests(FinishHandler onFinish)
    : m_onFinish(std::move(onFinish)),
      m_services(PlatformService),
      m_replySink(
          CSReplyAdapter<COwnStockRequests>::Make(this, &COwnStockRequests::OnReply, &COwnStockRequests::OnTimeOut)) {}

COwnStockRequests::~COwnStockRequests() { m_replySink->Detach(); }

void COwnStockRequests::Stop() { m_replySink->Detach(); }

HRESULT COwnStockRequests::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  WORD subCommand = 0;
  // A missing reply or one of another command is passed over without calling the handler.
  if (!OwnStockSubCommand(reply, subCommand)) return 0;
  m_onFinish(subCommand, CallbackResult::Success, reply, request);
  return S_OK;
}

HRESULT COwnStockRequests::OnTimeOut(IBaseData* request) {
  WORD subCommand = 0;
  if (!OwnStockSubCommand(request, subCommand)) return 0;
  m_onFinish(subCommand, CallbackResult::TimeOut, nullptr, request);
  return S_OK;
}

}  // namespace stock
