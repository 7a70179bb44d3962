/*
 * Runs the miniblog requests: paged item and follow lists, posts, forwards, deletes, fellow
 * records, follow changes and a timed report of the last item seen. A public call builds a
 * request, sends it and, if it went out, files the call-back in the matching wait list. The reply
 * or time-out comes back through one adapter to Route, which picks the handler by command.
 * Handlers update the store, then raise events and end the waits. The item store exists between
 * OnStart and OnStop, and most paths check for it.
 */
#include "miniblog/miniblog_mgr.h"

#include <span>
#include <utility>

#include "common/time_util.h"
#include "common/timer.h"
#include "common/vec_sink.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "miniblog/miniblog_codecs.h"
#include "miniblog/miniblog_log.h"
#include "miniblog/miniblog_results.h"
#include "miniblog/returned_records.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace miniblog {

namespace {

// In seconds; a lower bound for the interval the server may ask for.
constexpr DWORD kShortestPeriod = 30;

using contacts::InfoLog::Assert;

// Sinks take an id as two halves: 0x0000000500000007 gives High 5 and Low 7. Elsewhere in this
// file an item id whose high half is 0 is rejected as invalid.
DWORD High(INT64 id) { return DWORD(UINT64(id) >> 32); }
DWORD Low(INT64 id) { return DWORD(UINT64(id)); }

// The result object of a reply: the two "@CallbackResult_" fields; the code -4 for a refusal,
// else `success`. No reply is a time-out, with no result object.
LONG ResultOf(IBaseData* reply, ComPtr<IBaseData>& result, LONG success) {
  if (!reply) return kTimedOut;
  DWORD code = DWORD(-1);
  // Differs from the two-argument overload further down, which reports this failure as kRefused.
  if (FAILED(CsCmd::SetCallbackResult(reply, &code, nullptr, result.Put()))) return kUnusable;
  return code == 0 ? success : kRefused;
}

template <typename Call>
void ToSinks(Call call) {
  for (IMiniBlogEvt* sink : CVecSink<IMiniBlogEvt>()) call(sink);
}

}  // namespace

HRESULT CMiniBlogMgr::Send(IBaseData* request, ICSReplySink* sink) {
  // The codec is chosen from the numbers stored in the request itself, so the request must come
  // from MakeCmdData with its command set. A missing number reads as 0, for which the codec
  // describes no fields.
  const WORD command = contacts::ReadWord(request, u"wCsCmdNo:", 0);
  const WORD subCommand = contacts::ReadWord(request, u"wSubCmdNo:", 0);
  return SendData<CMiniBlogCodec>(request, sink, command, subCommand);
}

// The adapter, timer and push sinks get a raw pointer to this object, which is why the destructor
// cuts them off first. The four update records tie a page command to the list it fills, so that
// own items and timeline share one set of paging methods and the two follow lists another.
CMiniBlogMgr::CMiniBlogMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CMiniBlogMgr>::Make(this, &CMiniBlogMgr::OnReply, &CMiniBlogMgr::OnTimeOut)),
      m_timerSink(OwnerTimerSink<CMiniBlogMgr>::Make(this, &CMiniBlogMgr::OnTimer)),
      m_pushSink(CCSReceiverSinkAdapter<CMiniBlogMgr>::Make(this, &CMiniBlogMgr::OnPush)),
      m_own(kMyMBPageCommand, CMiniBlogStore::kOwn, 5, u"更新我的微博"),
      m_timeline(kFellowMBPageCommand, CMiniBlogStore::kTimeline, 4, u"拉取好友微博"),
      m_myFollow(kMyFollowPageCommand, u"MyFollow", u"更新关注人", u"update my follow"),
      m_followMe(kFollowMePageCommand, u"FollowMe", u"关注我的人", u"update follow me") {}

// The sinks are detached before the waits are cancelled, so no reply, timer or push can enter the
// object while its members are being emptied.
CMiniBlogMgr::~CMiniBlogMgr() {
  m_adapter->Detach();
  m_timerSink->Detach();
  m_pushSink->Unbind();
  (void)Timer::KillTimer(m_timerSink.get(), kReportTimer);
  // No answer can arrive any more: every caller still waiting hears "cancelled".
  m_own.waits.Cancel();
  m_timeline.waits.Cancel();
  m_myFollow.waits.Cancel();
  m_followMe.waits.Cancel();
  m_fellowWaits.Clear();
  m_followWaits.Clear();
  m_intervalWaits.Cancel();
  m_tickWaits.Cancel();
  for (const auto& [id, sinks] : m_itemWaits.TakeAll())
    for (const auto& sink : sinks) (void)sink->OnResult(CallbackResult::Cancelled, Low(id), High(id), nullptr);
}

// If Init fails the store is dropped again. A null m_store then means "not running" to the other
// methods, which answer E_FAIL or skip their storing.
HRESULT CMiniBlogMgr::OnStart() {
  if (m_store) Log(u"pStore not null?!"_s);
  m_store = std::make_unique<CMiniBlogStore>();
  if (FAILED(m_store->Init())) {
    m_store.reset();
    return E_FAIL;
  }
  return S_OK;
}

// Waits are left alone here: replies that arrive after the stop still reach their handlers, which
// test m_store before using it.
HRESULT CMiniBlogMgr::OnStop() {
  if (m_store) m_store->Uninit();
  m_store.reset();
  return S_OK;
}

HRESULT CMiniBlogMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_POINTER);
}

// Returns 1 for a push of another kind, E_FAIL when the body is missing or cannot be decoded, and
// E_NOTIMPL for a good one.
HRESULT CMiniBlogMgr::OnPush(DWORD command, IBaseData*, IBuffer* body) {
  if (command != kNewItemPush && command != kFellowPush) {
    Log(u"搞错地方了吧？！"_s);
    return 1;
  }
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> decoded;
  // The check above leaves just the two push numbers, so narrowing the command to 16 bits loses
  // nothing.
  if (FAILED(CPacketFieldCoder::Create<CMiniBlogPushCodec>(codec.Put(), WORD(command))) || !codec || !body ||
      FAILED(codec->Decode(body, decoded.Put(), nullptr)) || !decoded) {
    Log(u"解码错误！"_s);
    return E_FAIL;
  }
  // Both pushes are checked and decoded only; they change nothing here.
  return E_NOTIMPL;
}

HRESULT CMiniBlogMgr::GetMyMBList(IBaseArray** list) {
  return m_store ? m_store->GetList(CMiniBlogStore::kOwn, list) : E_FAIL;
}

HRESULT CMiniBlogMgr::GetFellowMBList(IBaseArray** list) {
  return m_store ? m_store->GetList(CMiniBlogStore::kTimeline, list) : E_FAIL;
}

HRESULT CMiniBlogMgr::GetMBItem(INT64 id, IBaseData** item) { return m_store ? m_store->GetItem(id, item) : E_FAIL; }

// ---- paged lists

HRESULT CMiniBlogMgr::UpdateList(ListUpdate& update, ISinkHelper* cb) {
  // One update of a list runs at a time. A later caller gets 1 and shares the result of the
  // running one, whichever page that has reached.
  if (update.waits.IsBusy()) {
    update.waits.Add(cb);
    return 1;
  }
  // The call-back is filed after a successful send, so a caller that gets an error is not called
  // back as well.
  const HRESULT sent = RequestPage(update, 1);
  if (sent >= 0) {
    update.count = 0;
    update.waits.Add(cb);
  }
  return sent;
}

HRESULT CMiniBlogMgr::RequestPage(const ListUpdate& update, DWORD page) {
  // Limits the paging that OnPage drives. The negative result makes OnPage end the update instead
  // of waiting for a page that was not asked for.
  if (page > kLastPage) return E_UNEXPECTED;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(update.command, 0, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetDword(u"CS_PageSize", kPageSize);
  request->SetDword(u"CS_PageNum", page);
  // The codec looks for a different field name in each of the two commands, so the name has to
  // follow the command.
  request->SetDword(update.command == kMyMBPageCommand ? u"MyMBType" : u"MBType", 0);
  return Send(request.get(), m_adapter.get());
}

// Stores the items of one page and raises an event for each stored one, then asks for the next
// page or ends the update. Items from earlier pages stay in the store when a later page fails,
// unlike the follow lists, which are written in one go at the end.
void CMiniBlogMgr::OnPage(ListUpdate& update, IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  if (const LONG code = ResultOf(reply, result, kSuccess); code != kSuccess) {
    EndUpdate(update, code, result.get());
    return;
  }
  // The two updates share this method; the address tells which one is meant and so which fields
  // its reply holds.
  const bool own = &update == &m_own;
  static const char16_t* const kOwnFields[] = {u"MBId",       u"MBContent",     u"MBPostTime",
                                               u"MBParentId", u"MBTransmitNum", u"MBType"};
  static const char16_t* const kTimelineFields[] = {u"MBId",       u"FellowUin",     u"MBContent", u"MBPostTime",
                                                    u"MBParentId", u"MBTransmitNum", u"MBType"};
  const UINT count = ForEachReturned(reply, [&](IBaseData* element) {
    ComPtr<IBaseData> item = contacts::NewData();
    if (!item) return;
    // Replies for the user's own list carry no Uin, but stored items need one.
    if (own) item->SetDword(u"FellowUin", ContactUtil::GetSelfUin(m_services));
    // An item is taken whole or not at all: the first field that cannot be copied drops it.
    bool copied = true;
    for (const char16_t* field :
         own ? std::span<const char16_t* const>(kOwnFields) : std::span<const char16_t* const>(kTimelineFields))
      if (!(copied = BaseData::CopyValue(element, item.get(), field, field))) break;
    INT64 id = 0;
    // An id such as 7 is dropped because its high half is 0, while 0x100000007 is kept.
    if (!copied || FAILED(element->GetInt64(u"MBId", &id)) || High(id) == 0 || !m_store) return;
    if (FAILED(m_store->Add(id, update.kind, item.get()))) return;
    // Sent after the item is in the store, so a sink can fetch it by the id it is given.
    ToSinks([&](IMiniBlogEvt* sink) { (void)sink->OnMBItemEvt(update.itemEvent, Low(id), High(id), 0); });
    // Counts stored items over all pages, whereas the local count is the length of this page
    // including dropped elements.
    ++update.count;
  });
  const DWORD total = contacts::ReadDword(reply, u"TotalNum", 0);
  // With a total of 25 and 20 items stored after page 2, page 3 is asked for. The update ends when
  // 25 are stored, when a page comes back empty, or when the next request cannot be sent. The test
  // for an empty page matters when items were dropped, as the total is then never reached.
  if (update.count < total && count > 0 && RequestPage(update, contacts::ReadDword(request, u"CS_PageNum", 0) + 1) >= 0)
    return;
  EndUpdate(update, kSuccess, nullptr);
}

void CMiniBlogMgr::EndUpdate(ListUpdate& update, LONG code, IBaseData* result) {
  // Just a complete update raises the list event, and does so before the call-backs; a failure is
  // told to the waiting callers alone.
  if (code == kSuccess)
    ToSinks(
        [&](IMiniBlogEvt* sink) { (void)(&update == &m_own ? sink->OnMyMBListEvt(0) : sink->OnFellowMBListEvt(0)); });
  update.waits.Complete(code, result);
  CSReply::LogCallbackResult(code, kMiniBlogLogTag, QString::fromUtf16(update.label), result);
}

// ---- posts, forwards and deletes

HRESULT CMiniBlogMgr::PostMB(IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) {
  return SendItem(kPostCommand, argument, requestId, cb);
}

HRESULT CMiniBlogMgr::TransmitMB(IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) {
  return SendItem(kForwardCommand, argument, requestId, cb);
}

HRESULT CMiniBlogMgr::SendItem(WORD command, IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) {
  if (!argument) return E_INVALIDARG;
  if (!m_store) return E_FAIL;
  // This id is local to the request. It stays in the request object, is not written to the packet,
  // and comes back with the request so that FinishItem can find the call-backs. The item's lasting
  // id arrives with the reply.
  const INT64 id = m_store->MakeReqId(argument);
  if (m_itemWaits.IsPending(id)) return E_PENDING;
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> arguments;
  if (!CsCmd::MakeCmdData(command, 0, request.Put()) || !request) return E_FAIL;
  const bool forward = command == kForwardCommand;
  // A forward also needs the parent id. The chain stops at the first missing field, and the
  // half-filled request is then discarded.
  const bool copied = BaseData::CopyValue(argument, request.get(), u"MBType", u"MBType") &&
                      BaseData::CopyValue(argument, request.get(), u"MBContent", u"MBContent") &&
                      (!forward || BaseData::CopyValue(argument, request.get(), u"MBParentId", u"MBParentId"));
  if (!copied) {
    if (!forward) Log(u"发微博的参数错了！"_s);
    return E_INVALIDARG;
  }
  // Left empty on purpose of the format: the codec describes this array for both posts and
  // forwards.
  if (FAILED(request->CreateArray(u"arrArg", arguments.Put()))) return E_OUTOFMEMORY;
  request->SetInt64(u"MBId", id);
  const HRESULT sent = Send(request.get(), m_adapter.get());
  if (sent == 0) {
    // Lets the caller match a later OnResult, which brings the same id in two halves.
    if (requestId) *requestId = id;
    m_itemWaits.Add(id, cb);
  } else if (sent < 0) {
    Log(u"send add item data"_s);
  }
  return sent;
}

HRESULT CMiniBlogMgr::DeleteMB(IBaseData* argument, void*, IMiniBlogItemSink* cb) {
  INT64 id = 0;
  // The id names an existing item, so it must pass the same high-half test as the ids that OnPage
  // and OnItemReply accept.
  if (!argument || FAILED(argument->GetInt64(u"MBId", &id)) || High(id) == 0) return E_INVALIDARG;
  if (m_itemWaits.IsPending(id)) return E_PENDING;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kDeleteCommand, 0, request.Put()) || !request) return E_FAIL;
  request->SetInt64(u"MBId", id);
  const HRESULT sent = Send(request.get(), m_adapter.get());
  // Deletes are keyed by the item's own id, posts and forwards by a made one; both kinds share
  // m_itemWaits.
  if (sent >= 0) m_itemWaits.Add(id, cb);
  return sent;
}

// Ends a post, forward or delete. For a new item the reply brings just the id, so the stored item
// is rebuilt from the request's content and local values, then added to both lists before the
// event and the call-backs.
void CMiniBlogMgr::OnItemReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  const LONG code = ResultOf(reply, result, kSuccess);
  const WORD command = contacts::ReadWord(request, u"wCsCmdNo:", 0);
  // Failures and deletes have no new item to build and go straight to the call-backs.
  if (code != kSuccess || command == kDeleteCommand) {
    FinishItem(request, code, result.get());
    return;
  }
  const bool forward = command == kForwardCommand;
  // This is the id from the reply. It names the item in the store and the event, while the
  // call-backs hear the request's id, kept in the request under the same field name.
  INT64 id = 0;
  ComPtr<IBaseData> item = contacts::NewData();
  if (FAILED(reply->GetInt64(u"MBId", &id)) || High(id) == 0 || !item) {
    FinishItem(request, kUnusable, result.get());
    return;
  }
  item->SetInt64(u"MBId", id);
  const bool copied = BaseData::CopyValue(request, item.get(), u"MBContent", u"MBContent") &&
                      BaseData::CopyValue(request, item.get(), u"MBType", u"MBType") &&
                      (!forward || BaseData::CopyValue(request, item.get(), u"MBParentId", u"MBParentId"));
  if (!copied) {
    FinishItem(request, kUnusable, result.get());
    return;
  }
  // The remaining fields are set to match what a page reply would supply: own Uin, server time, no
  // forwards yet and, for a plain post, parent 0.
  item->SetDword(u"FellowUin", ContactUtil::GetSelfUin(m_services));
  item->SetDword(u"MBPostTime", DWORD(TimeUtil::GetServerTime()));
  item->SetDword(u"MBTransmitNum", 0);
  if (!forward) item->SetInt64(u"MBParentId", 0);
  if (!m_store) return;  // the call-backs stay waiting
  (void)m_store->Add(id, CMiniBlogStore::kOwn, item.get());
  (void)m_store->Add(id, CMiniBlogStore::kTimeline, item.get());
  // Event 2 stands for a forward and 1 for a post. The id here is the item's, not the request's.
  ToSinks([&](IMiniBlogEvt* sink) { (void)sink->OnMBItemEvt(forward ? 2 : 1, Low(id), High(id), 0); });
  FinishItem(request, kSuccess, result.get());
}

void CMiniBlogMgr::FinishItem(IBaseData* request, LONG code, IBaseData* result) {
  INT64 id = 0;
  // Without an id there is no way to tell which call-backs belong to the request, so none is
  // called.
  if (FAILED(request->GetInt64(u"MBId", &id))) return;
  // Taken out first: a call-back that asks again starts a new request.
  for (const auto& sink : m_itemWaits.Take(id)) (void)sink->OnResult(code, Low(id), High(id), result);
  const WORD command = contacts::ReadWord(request, u"wCsCmdNo:", 0);
  const QString label = command == kPostCommand      ? u"发表微博"_s
                        : command == kForwardCommand ? u"转发微博"_s
                                                     : u"删除微博"_s;
  CSReply::LogCallbackResult(code, kMiniBlogLogTag, label, result);
}

// ---- last-item report

HRESULT CMiniBlogMgr::SetLastItemInfo(INT64 id, DWORD postValue, DWORD, ISinkHelper* cb) {
  // Just the latest values are kept. Calls made before the timer fires overwrite each other and
  // lead to one report, whose outcome goes to each call-back gathered until then.
  m_lastId = id;
  m_lastPostValue = postValue;
  // While the timer is marked as started, a further call does not push the report back.
  if (!m_timerStarted) StartTimer();
  m_tickWaits.Add(cb);
  return S_OK;
}

// The period is kept in seconds and given to the timer times 1000, so 30 becomes 30000. The timer
// fires once for each start.
void CMiniBlogMgr::StartTimer() {
  (void)Timer::SetOnceTimer(m_period * 1000, m_timerSink.get(), kReportTimer);
  m_timerStarted = true;
}

// Returns S_OK for its own timer whatever happens; the outcome travels through EndTick. That runs
// at once when nothing can or need be sent, otherwise when the reply or time-out reaches Route.
HRESULT CMiniBlogMgr::OnTimer(UINT id) {
  if (id != kReportTimer) return 1;
  if (!m_store) {
    EndTick(kUnusable, nullptr);
    return S_OK;
  }
  // Both values must be empty for the report to be skipped: an id of 0 with a post value of 5 is
  // still sent. A skipped report counts as success.
  if (m_lastPostValue == 0 && m_lastId <= 0) {
    EndTick(kSuccess, nullptr);
    return S_OK;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kReportCommand, kLastItemSubCommand, request.Put()) || !request) {
    EndTick(kUnusable, nullptr);
    return S_OK;
  }
  request->SetInt64(u"MBId", m_lastId);
  // The body's second field carries the value given to SetLastItemInfo.
  request->SetDword(u"MBPostTime", m_lastPostValue);
  // After a successful send the waits stay open until the answer comes; ending them here as well
  // would tell the callers too early.
  if (Send(request.get(), m_adapter.get()) < 0) EndTick(kUnusable, nullptr);
  return S_OK;
}

void CMiniBlogMgr::EndTick(LONG code, IBaseData* result) { m_tickWaits.Complete(code, result); }

HRESULT CMiniBlogMgr::UpLastItemInfo(ISinkHelper* cb) {
  // One interval request serves the callers that arrive while it is under way.
  if (m_intervalWaits.IsBusy()) {
    m_intervalWaits.Add(cb);
    return 1;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kReportCommand, kIntervalSubCommand, request.Put()) || !request) return E_OUTOFMEMORY;
  const HRESULT sent = Send(request.get(), m_adapter.get());
  if (sent >= 0) m_intervalWaits.Add(cb);
  return sent;
}

// A good answer sets a new period and restarts the report timer with it; a refusal or time-out
// leaves the timer as it was. The callers are told in both cases.
void CMiniBlogMgr::OnInterval(IBaseData* reply) {
  ComPtr<IBaseData> result;
  const LONG code = ResultOf(reply, result, kSuccess);
  if (code == kSuccess) {
    const DWORD next = contacts::ReadDword(reply, u"nextInterval", 0);
    // An interval of 10 is raised to 30 and 300 stays 300. A missing field reads as 0 and so also
    // gives 30.
    m_period = next >= kShortestPeriod ? next : kShortestPeriod;
    // The running timer still has the old period, so it is stopped first and the new period counts
    // from now.
    if (m_timerStarted) {
      (void)Timer::KillTimer(m_timerSink.get(), kReportTimer);
      m_timerStarted = false;
    }
    // Starts the timer even if no last item was ever given; OnTimer then finds nothing to report
    // and ends without sending.
    StartTimer();
  }
  m_intervalWaits.Complete(code, result.get());
  CSReply::LogCallbackResult(code, kMiniBlogLogTag, u"up last item info"_s, result.get());
}

// ---- dispatch

HRESULT CMiniBlogMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_FAIL;
  // The command is taken from the reply here, but from the request after a time-out, where the
  // handlers get a null reply that ResultOf turns into kTimedOut.
  return Route(reply, reply, request);
}

HRESULT CMiniBlogMgr::OnTimeOut(IBaseData* request) {
  if (!request) return E_FAIL;
  return Route(request, nullptr, request);
}

// Maps a command to its handler and the state it works on. A new request command needs a case
// here, or its call-backs are never ended.
HRESULT CMiniBlogMgr::Route(IBaseData* commandSource, IBaseData* reply, IBaseData* request) {
  const WORD command = contacts::ReadWord(commandSource, u"wCsCmdNo:", 0);
  const WORD subCommand = contacts::ReadWord(commandSource, u"wSubCmdNo:", 0);
  switch (command) {
    case kPostCommand:
    case kForwardCommand:
    case kDeleteCommand:
      OnItemReply(reply, request);
      return S_OK;
    case kMyMBPageCommand:
      OnPage(m_own, reply, request);
      return S_OK;
    case kFellowMBPageCommand:
      OnPage(m_timeline, reply, request);
      return S_OK;
    case kMyFollowPageCommand:
      OnFellowPage(m_myFollow, reply, request);
      return S_OK;
    case kFollowMePageCommand:
      OnFellowPage(m_followMe, reply, request);
      return S_OK;
    case kFollowCommand:
    case kUnfollowCommand:
      OnFollowReply(reply, request);
      return S_OK;
    case kFellowUpdateCommand:
      OnFellowReply(reply, request);
      return S_OK;
    case kReportCommand:
      if (subCommand == kLastItemSubCommand) {
        ComPtr<IBaseData> result;
        const LONG code = ResultOf(reply, result, kSuccess);
        // The last-item report changes nothing locally, so its answer just ends the tick.
        EndTick(code, result.get());
        return S_OK;
      }
      if (subCommand == kIntervalSubCommand) {
        OnInterval(reply);
        return S_OK;
      }
      // A report with another sub-command falls through to the assertion, like an unknown command.
      break;
    default:
      break;
  }
  Assert(u"unhandled cmd!"_s);
  return E_FAIL;
}

// The follow lists, the fellow records and follow changes of the miniblog manager.
namespace {

constexpr DWORD kFellowPageSize = 40;
// Page 101 is refused, so an update covers at most 100 pages of 40, or 4000 fellows.
constexpr DWORD kLastFellowPage = 100;

// The result object of a reply; -4 when the server refused, else -2. No reply is a time-out,
// with no result object.
LONG ResultOf(IBaseData* reply, ComPtr<IBaseData>& result) {
  if (!reply) return kTimedOut;
  // Starts as a failure value; success needs a return code of exactly 0 from the reply.
  DWORD code = DWORD(-1);
  if (FAILED(CsCmd::SetCallbackResult(reply, &code, nullptr, result.Put()))) return kRefused;
  return code == 0 ? kSuccess : kRefused;
}

void FellowEvent(DWORD event, DWORD uin) {
  for (IMiniBlogEvt* sink : CVecSink<IMiniBlogEvt>()) (void)sink->OnFellowEvt(event, uin, 0);
}

// A request for `command` whose "arrArg" holds the one Uin.
ComPtr<IBaseData> UinRequest(WORD command, DWORD uin) {
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> arguments;
  if (!CsCmd::MakeCmdData(command, 0, request.Put()) || !request) return {};
  if (FAILED(request->CreateArray(u"arrArg", arguments.Put())) || !arguments) return {};
  (void)arguments->AddDword(uin);
  return request;
}

// Calls `visit` with a copy of each fellow record of the reply; returns the list's length.
template <typename Visit>
UINT ForEachFellow(IBaseData* reply, Visit visit) {
  // The visitor gets a fresh object for each record, so it may keep the pointer after the reply is
  // gone, as OnFellowPage does.
  return ForEachReturned(reply, [&visit](IBaseData* record) {
    const ComPtr<IBaseData> entry = contacts::NewData();
    if (entry && fellows::CopyFellow(record, entry.get())) visit(entry);
  });
}

// Returns 0 for a request without a first argument, which callers cannot tell from a stored 0.
DWORD FirstArgument(IBaseData* request) {
  ComPtr<IBaseArray> arguments;
  DWORD uin = 0;
  if (FAILED(request->GetSubArray(u"arrArg", arguments.Put())) || !arguments || FAILED(arguments->GetDword(0, &uin)))
    return 0;
  return uin;
}

}  // namespace

HRESULT CMiniBlogMgr::GetFellows(const FellowUpdate& update, IBaseArray** list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
  ComPtr<IBaseArray> stored;
  ComPtr<IBaseArray> copy;
  // A list that was never filled is created empty by GetFellowList, so the caller gets an empty
  // array and not an error.
  if (!aspect || FAILED(fellows::GetFellowList(aspect.get(), update.name, stored.Put())) ||
      !BaseData::CreateArray(copy.Put()) || !copy)
    return E_FAIL;
  (void)stored->CopyTo(copy.get());
  *list = copy.Detach();
  return S_OK;
}

// Hands out a copy, so the caller cannot alter the stored record. Asking for an unknown Uin
// creates its record in the aspect.
HRESULT CMiniBlogMgr::GetFellowInfo(DWORD uin, IBaseData** record) {
  if (!record) return E_POINTER;
  *record = nullptr;
  const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
  ComPtr<IBaseData> stored;
  ComPtr<IBaseData> copy = contacts::NewData();
  if (!aspect || FAILED(aspect->GetOrCreateData(uin, stored.Put())) || !stored || !copy) return E_FAIL;
  (void)stored->CopyTo(copy.get());
  *record = copy.Detach();
  return S_OK;
}

// ---- paged follow lists

HRESULT CMiniBlogMgr::UpdateFellows(FellowUpdate& update, ISinkHelper* cb) {
  if (update.waits.IsBusy()) {
    update.waits.Add(cb);
    return 1;
  }
  // Removes leftovers before page 1, since the size of this collection decides in OnFellowPage
  // whether more pages are needed.
  update.entries.clear();
  const HRESULT sent = RequestFellowPage(update, 1);
  if (sent < 0)
    Log(QString::fromUtf16(update.logName));
  else
    update.waits.Add(cb);
  return sent;
}

HRESULT CMiniBlogMgr::RequestFellowPage(const FellowUpdate& update, DWORD page) {
  // The negative result tells OnFellowPage to finish with the fellows it has.
  if (page > kLastFellowPage) {
    Log(QString::fromUtf16(update.logName) + u" too many pages"_s);
    return E_FAIL;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(update.command, 0, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetDword(u"CS_PageSize", kFellowPageSize);
  request->SetDword(u"CS_PageNum", page);
  request->SetDword(u"OrderType", 0);
  return Send(request.get(), m_adapter.get());
}

void CMiniBlogMgr::OnFellowPage(FellowUpdate& update, IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  if (const LONG code = ResultOf(reply, result); code != kSuccess) {
    EndFellows(update, code, result.get());
    return;
  }
  const UINT count = ForEachFellow(reply, [&update](const ComPtr<IBaseData>& entry) {
    // The map removes repeats, which matters because its size is compared with the server's total.
    update.entries[contacts::ReadDword(entry.get(), u"FellowUin", 0)] = entry;
  });
  const DWORD total = contacts::ReadDword(reply, u"TotalNum", 0);
  // The next number comes from the request just answered, so the update itself keeps no page
  // counter: the answer to page 2 asks for page 3.
  if (update.entries.size() < total && count > 0 &&
      RequestFellowPage(update, contacts::ReadDword(request, u"CS_PageNum", 0) + 1) >= 0)
    return;
  // The list is replaced as a whole once paging is over, so fellows who no longer appear in the
  // reply drop out of it.
  if (m_store)
    if (const ComPtr<IIMInfoAspect> aspect = fellows::OpenAspect(m_services))
      fellows::SaveFellowList(aspect.get(), update.name, update.entries);
  EndFellows(update, kSuccess, result.get());
}

void CMiniBlogMgr::EndFellows(FellowUpdate& update, LONG code, IBaseData* result) {
  // Cleared before the call-backs, which may start another update that fills the same collection.
  update.entries.clear();
  update.waits.Complete(code, result);
  if (code == kTimedOut)
    Log(QString::fromUtf16(update.label) + u"超时。"_s);
  else
    CSReply::LogCallbackResult(code, kMiniBlogLogTag, QString::fromUtf16(update.label), result);
}

// ---- one fellow's record

HRESULT CMiniBlogMgr::UpdateFellow(DWORD uin, IKeyedSinkBase* cb) {
  // A caller for a Uin already being fetched shares that answer and gets 1.
  if (m_fellowWaits.IsPending(uin)) {
    m_fellowWaits.AddSink(uin, cb);
    return 1;
  }
  const ComPtr<IBaseData> request = UinRequest(kFellowUpdateCommand, uin);
  if (!request) return E_OUTOFMEMORY;
  const HRESULT sent = Send(request.get(), m_adapter.get());
  if (sent >= 0)
    m_fellowWaits.AddSink(uin, cb);
  else
    Log(u"send update fellow"_s);
  return sent;
}

void CMiniBlogMgr::OnFellowReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  const LONG code = ResultOf(reply, result);
  if (code == kSuccess) {
    // Opened once for the whole reply. When it is null the records are not stored, but the events
    // below still go out.
    const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
    ForEachFellow(reply, [&aspect](const ComPtr<IBaseData>& entry) {
      const DWORD uin = contacts::ReadDword(entry.get(), u"FellowUin", 0);
      if (aspect) fellows::SaveFellow(aspect.get(), uin, entry.get());
      FellowEvent(0, uin);
    });
  }
  FinishKeyed(m_fellowWaits, request, code, result.get(), u"update one fellow"_s);
}

// ---- follow and unfollow

HRESULT CMiniBlogMgr::ChangeFollow(WORD command, DWORD uin, IKeyedSinkBase* cb) {
  // A pending follow blocks an unfollow of the same Uin and the other way round, so two changes
  // cannot overtake each other.
  if (m_followWaits.IsPending(uin)) return E_PENDING;
  const ComPtr<IBaseData> request = UinRequest(command, uin);
  if (!request) return E_OUTOFMEMORY;
  const HRESULT sent = Send(request.get(), m_adapter.get());
  if (sent < 0)
    Log(u"failed?!"_s);
  else
    m_followWaits.AddSink(uin, cb);
  return sent;
}

void CMiniBlogMgr::OnFollowReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  LONG code = ResultOf(reply, result);
  // The command is read from the request because follow and unfollow share this handler. A
  // successful follow leaves the stored list alone.
  if (contacts::ReadWord(request, u"wCsCmdNo:", 0) == kUnfollowCommand && code == kSuccess) {
    const DWORD uin = FirstArgument(request);
    const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
    if (aspect) {
      fellows::RemoveFromFellowList(aspect.get(), u"MyFollow", uin);
      FellowEvent(1, uin);
    } else {
      // Reports a refusal when the stored list is out of reach, since the local half of the
      // unfollow was not done.
      code = kRefused;
    }
  }
  FinishKeyed(m_followWaits, request, code, result.get(), u"加关注"_s);
}

void CMiniBlogMgr::FinishKeyed(CKeyedSinkMap& waits, IBaseData* request, LONG code, IBaseData* result,
                               const QString& label) {
  const DWORD uin = FirstArgument(request);
  // Ends the wait under the Uin the request was sent for; a null result goes with a time-out.
  waits.CompleteKey(code, uin, result);
  CSReply::LogCallbackResult(code, kMiniBlogLogTag, label, result);
}

}  // namespace miniblog
