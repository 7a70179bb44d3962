/*
 * Carries stock questions between members and admins: it sends the five sub-commands of one group
 * command, keeps the questions in a user store and an admin store, and applies pushed notices to
 * them. Each kind of request has its own waiter list, completed by its reply or time-out. A full
 * refresh collects pages in memory, first the user list and then the admin list, and replaces a
 * store only with a finished list. Question counts live in memory and are asked for again after
 * answers, read marks and pushes. OnStart opens the stores; while one is null, its reads come back
 * empty and its writes are skipped.
 */
#include "stock/stock_question_mgr.h"

#include <set>

#include "common/vec_sink.h"
#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/contact_info.h"
#include "interfaces/data_route.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_notices.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_packets.h"
#include "kernel/join_or_send.h"
#include "list/contact_names.h"
#include "list/group_values.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;
using namespace groups;
using namespace groupvalues;

namespace stock {
namespace {

constexpr WORD kCommand = 0x2460;
// These numbers go out with the request and are read back from it in OnReply and OnTimeOut to
// choose the handler.
constexpr WORD kAsk = 0;
constexpr WORD kList = 1;
constexpr WORD kCount = 2;
constexpr WORD kAnswer = 3;
constexpr WORD kMarkRead = 4;
constexpr const char16_t* kRoomLogTag = u"ROOMLog";

// The fields an ask sends and its result echoes.
const std::vector<const char16_t*> kAskFields = {
    u"btStockQuestType", u"strStockCode",   u"strStockName",   u"strQuestionDesc", u"btAppointAdmFlag",
    u"dwAppointAdmUin",  u"btNeedReadFlag", u"btPriorityFlag", u"btAskType",       u"dwAskCost"};
// What an answer changes in a stored record. The reply to one's own answer and the pushed notice
// both copy this set, so either path leaves the record in the same shape.
const std::vector<const char16_t*> kProcessFields = {u"btProcessFlg", u"dwProcessUin", u"strProcessDesc",
                                                     u"dwProcessTime"};
// The fields a downloaded question keeps. A field the server sends but that is not listed here
// does not reach the stores.
const std::vector<const char16_t*> kRecordFields = {
    u"dwQuestIndex",     u"dwAskerUin",        u"btStockQuestType", u"strStockCode",
    u"strStockName",     u"strQuestionDesc",   u"btNeedReadFlag",   u"btPriorityFlag",
    u"btAppointAdmFlag", u"dwAppointAdmUin",   u"btProcessFlg",     u"strProcessDesc",
    u"dwProcessUin",     u"dwQuestionGroupId", u"dwAskCost",        u"dwProcessTime"};

// The default stands for kMarkRead, the one constant without a case. A further sub-command needs
// its own case, or it would be coded with the QuestionType packet.
GroupPacket PacketOf(WORD subCommand) {
  switch (subCommand) {
    case kAsk:
      return GroupPacket::QuestionAsk;
    case kList:
      return GroupPacket::QuestionList;
    case kCount:
      return GroupPacket::QuestionCount;
    case kAnswer:
      return GroupPacket::QuestionProcess;
    default:
      return GroupPacket::QuestionType;
  }
}

// Folds the server's number into success or failure; a missing code reads as 0xFFFFFFFF and is a
// failure. Handlers that report the exact number read it from the reply themselves.
LONG CodeOf(IBaseData* reply) {
  return ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) == 0 ? GroupResult::Success : GroupResult::Failed;
}

void Unhandled() { Log(2, u"DORASSERT", u"Unhandled Case!"_s); }

// Calls every waiter with the outcome, then empties the list.
void Finish(CCallbackSinkList& waiters, LONG code, IBaseData* data) { waiters.Complete(code, data); }

// The waiters of a request that got no answer hear `message` as its "strRetMsg".
void FinishUnanswered(CCallbackSinkList& waiters, IBaseData* request, const char16_t* message) {
  if (!waiters.IsBusy()) return;
  request->SetStr(u"strRetMsg", message);
  Finish(waiters, GroupResult::TimeOut, request);
}

// Hands a system message for the message agent to the data route centre's "system" route.
void RouteSystemMessage(const ServiceSource& services, const char16_t* key, const char16_t* subtype,
                        IBaseData* notice) {
  const auto routes = FindService<IIMDataRouteCenter>(services);
  const ComPtr<IBaseData> message = NewData();
  const ComPtr<IBaseData> behaviour = NewData();
  // The notice is dropped without an error if the route centre or either data object is
  // unavailable; callers carry on with their sinks regardless.
  if (!routes || !message || !behaviour) return;
  message->SetStr(u"key", key);
  message->SetStr(u"maintype", u"system");
  message->SetStr(u"subtype", subtype);
  message->SetData(u"iMsgData", notice);
  behaviour->SetBool(u"bMsgBehavior_ShowTip", FALSE);
  behaviour->SetBool(u"bMsgBehavior_PlaySound", FALSE);
  (void)routes->Route(u"system", message.get(), behaviour.get(), nullptr);
}

template <typename F>
void ForEachSink(F call) {
  for (IStockQuestionEventSink* sink : CVecSink<IStockQuestionEventSink>()) call(sink);
}

// The records of a store, ascending by question number.
ComPtr<IBaseArray> Records(IIMInfoAspect* store) {
  ComPtr<IBaseArray> ids;
  ComPtr<IBaseArray> records;
  // Null means that not even the array could be made. A missing store or an unreadable id list
  // gives an empty array instead, and single records that cannot be read are left out.
  if (!BaseData::CreateArray(records.Put())) return {};
  UINT count = 0;
  if (!store || FAILED(store->GetIdList(ids.Put())) || !ids || FAILED(ids->GetCount(&count))) return records;
  for (UINT i = 0; i < count; ++i) {
    DWORD id = 0;
    ComPtr<IBaseData> record;
    if (SUCCEEDED(ids->GetDword(i, &id)) && SUCCEEDED(store->GetData(id, record.Put())) && record)
      (void)records->AddData(record.get());
  }
  return records;
}

// A copy of a counts array, or null for none.
ComPtr<IBaseArray> CopyArray(IBaseArray* from) {
  ComPtr<IBaseArray> copy;
  if (!from || !BaseData::CreateArray(copy.Put()) || FAILED(from->CopyTo(copy.get()))) return {};
  return copy;
}

}  // namespace

QString StockQuestionRetText(DWORD code) {
  static const std::map<DWORD, const char16_t*> kKeys = {
      {0x10001, u"RET_SYSTEM_ERR"},
      {0x10003, u"RET_DB_ERR"},
      {0x10004, u"RET_RIGHT_ERR"},
      {0x1000E, u"RET_ERROR_DATA"},
      {0x204FF02, u"RET_REPEATS_RECORD"},
      {0x204FF04, u"RET_ADMIN_ERR"},
      {0x204FF06, u"RET_NO_MATCH_RECORD"},
      {0x204FF07, u"RET_QUESTION_MUST_SOLVE_TYPE"},
      {0x204FF08, u"RET_QUESTION_ALREADY_SOLVED"},
      {0x204FF09, u"RET_USER_REPLY_NOT_MATCH"},
      {0x204FF0A, u"RET_QUESTION_COUNT_MAX_LIMIT_PERDAY"},
  };
  // Falls through to the number when the code is not in the table or its text resource is empty:
  // 0x10002 has no entry and gives "error code=0x10002".
  if (const auto key = kKeys.find(code); key != kKeys.end())
    if (QString text = DOR::LoadStringW(QString::fromUtf16(key->second)); !text.isEmpty()) return text;
  return u"error code=0x%1"_s.arg(code, 0, 16);
}

CStockQuestionMgr::CStockQuestionMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CStockQuestionMgr>::Make(this, &CStockQuestionMgr::OnReply, &CStockQuestionMgr::OnTimeOut)),
      m_receiver(CCSReceiverSinkAdapter<CStockQuestionMgr>::Make(this, &CStockQuestionMgr::OnPush)) {}

CStockQuestionMgr::~CStockQuestionMgr() {
  // The reply and push adapters call back into this object and may still be referenced elsewhere,
  // so both are disconnected before the members are destroyed.
  m_adapter->Detach();
  m_receiver->Unbind();
}

HRESULT CStockQuestionMgr::QueryInterface(REFIID riid, void** object) {
  using Base = ComObject<CStockQuestionMgr, SingleThreadCount, IStockQuestionMgr, DispatchStub<IIMComponent>>;
  if (riid == uuidof<IIMObject>()) return Base::QueryInterface(uuidof<IIMComponent>(), object);
  return Base::QueryInterface(riid, object);
}

HRESULT CStockQuestionMgr::OnStart() {
  // The user's own number is part of both store names, so accounts do not share questions: user
  // 12345 gets "UserStockQuestion12345" and "AdmStockQuestion12345".
  const QString self = QString::number(ContactUtil::GetSelfUin(m_services));
  m_userStore = OpenAspect(m_services, u"User"_s, u"UserStockQuestion"_s + self);
  // S_FALSE still passes a SUCCEEDED test, so a missing store does not count as a failed start.
  // The admin store is not tried when the user store is missing.
  if (!m_userStore) return S_FALSE;
  m_adminStore = OpenAspect(m_services, u"User"_s, u"AdmStockQuestion"_s + self);
  return m_adminStore ? S_OK : S_FALSE;
}

// The stores are not released here; they stay open until the manager is destroyed or OnStart
// replaces them.
HRESULT CStockQuestionMgr::OnStop() { return S_OK; }

HRESULT CStockQuestionMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_receiver.get(), provider, E_POINTER);
}

// Any value other than kUser selects the admin store, so an identity from outside must be checked
// first. The pointer is borrowed and may be null.
IIMInfoAspect* CStockQuestionMgr::StoreOf(BYTE identity) const {
  return identity == StockQuestionIdentity::kUser ? m_userStore.get() : m_adminStore.get();
}

// The answer comes back through m_adapter to OnReply or OnTimeOut, which find the handler from the
// request alone. False makes the callers report failure instead of waiting.
bool CStockQuestionMgr::Send(WORD subCommand, IBaseData* request) {
  ComPtr<IProtocolParseBase> packet;
  if (FAILED(GroupPackets::Create(PacketOf(subCommand), packet.Put())) || !packet) return false;
  return GroupCmd::SendCommand(m_services, kCommand, subCommand, request, packet.get(), m_adapter.get(), 0, 0);
}

// ---- reading ------------------------------------------------------------------------------

HRESULT CStockQuestionMgr::GetStockQuestionList(BYTE identity, IBaseArray** list) {
  if (identity != StockQuestionIdentity::kUser && identity != StockQuestionIdentity::kAdmin) return E_INVALIDARG;
  if (!list) return E_POINTER;
  *list = nullptr;
  ComPtr<IBaseArray> records = Records(StoreOf(identity));
  if (!records) return E_FAIL;
  *list = records.Detach();
  return S_OK;
}

HRESULT CStockQuestionMgr::GetQuestionCount(DWORD* userTotal, IBaseArray** userGroups, DWORD* adminTotal,
                                            IBaseArray** adminGroups) {
  // Reads the numbers held since the last count reply and sends nothing.
  if (!userTotal || !userGroups || !adminTotal || !adminGroups) return E_POINTER;
  *userTotal = m_userTotal;
  *adminTotal = m_adminTotal;
  // Each array slot must come in either null or holding a valid array: null gets a new one,
  // otherwise the caller's array is filled. Without held groups, as when the total is 0, a new
  // array stays empty and a passed one stays as it was.
  for (auto [out, held] : {std::pair{userGroups, m_userGroups.get()}, std::pair{adminGroups, m_adminGroups.get()}}) {
    if (!*out && !BaseData::CreateArray(out)) return E_FAIL;
    if (held) (void)held->CopyTo(*out);
  }
  return S_OK;
}

// ---- requests -----------------------------------------------------------------------------

HRESULT CStockQuestionMgr::UserAskStockQuestion(DWORD group, IBaseData* question, ISinkHelper* callback) {
  if (group == 0 || !question) return E_INVALIDARG;
  // Each question is a request of its own: a second one must not take the first one's answer.
  if (m_askWaiters.IsBusy()) return E_PENDING;
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  // The request is filled field by field so that the caller's object is not touched. OnAskReply
  // later builds the stored record from these same fields.
  request->SetDword(u"dwGroupId", group);
  request->SetByte(u"btStockQuestType", ReadByte(question, u"btStockQuestType"));
  request->SetStr(u"strStockCode", BaseData::Wide(ReadStr(question, u"strStockCode")));
  request->SetStr(u"strStockName", BaseData::Wide(ReadStr(question, u"strStockName")));
  request->SetStr(u"strQuestionDesc", BaseData::Wide(ReadStr(question, u"strQuestionDesc")));
  const BYTE appointed = ReadByte(question, u"btAppointAdmFlag");
  request->SetByte(u"btAppointAdmFlag", appointed);
  // The admin's number travels only with its flag: with btAppointAdmFlag 0 the request carries 0,
  // even if the question names 12345.
  request->SetDword(u"dwAppointAdmUin", appointed ? ReadDword(question, u"dwAppointAdmUin") : 0);
  request->SetByte(u"btNeedReadFlag", ReadByte(question, u"btNeedReadFlag"));
  request->SetByte(u"btPriorityFlag", ReadByte(question, u"btPriorityFlag"));
  request->SetByte(u"btAskType", ReadByte(question, u"btAskType"));
  request->SetDword(u"dwAskCost", ReadDword(question, u"dwAskCost"));
  return SendAwaiting(m_askWaiters, kAsk, request.get(), callback);
}

HRESULT CStockQuestionMgr::AdmAnswerStockQuestion(DWORD group, IBaseData* answer, ISinkHelper* callback) {
  if (group == 0 || !answer) return E_INVALIDARG;
  // One answer at a time, as with asking: the waiter list cannot tell two outstanding answers
  // apart.
  if (m_answerWaiters.IsBusy()) return E_PENDING;
  const BYTE flag = ReadByte(answer, u"btProcessFlg");
  const QString text = ReadStr(answer, u"strProcessDesc");
  // Flag 2 requires a text and is refused here before anything is sent; other flag values may go
  // out with an empty text.
  if (flag == 2 && text.isEmpty()) return E_INVALIDARG;
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  request->SetDword(u"dwQuestIndex", ReadDword(answer, u"dwQuestIndex"));
  request->SetDword(u"dwAskerUin", ReadDword(answer, u"dwAskerUin"));
  request->SetByte(u"btProcessFlg", flag);
  request->SetStr(u"strProcessDesc", BaseData::Wide(text));
  return SendAwaiting(m_answerWaiters, kAnswer, request.get(), callback);
}

HRESULT CStockQuestionMgr::UserMarkQuestionReadFlag(ISinkHelper* callback) {
  // Each such request has the same content, so callers can share one, unlike asking and answering.
  const ComPtr<IBaseData> request = NewData();
  if (request) request->SetByte(u"btQuestType", 1);
  return JoinOrSend(m_markReadWaiters, kMarkRead, request.get(), callback);
}

// Also called by the manager itself, with no call-back, after answers, read marks and pushed
// notices. A call made while a count is outstanding joins it, so a burst of notices does not send
// a burst of requests.
HRESULT CStockQuestionMgr::UpdateQuestionCount(ISinkHelper* callback) {
  const ComPtr<IBaseData> request = NewData();
  return JoinOrSend(m_countWaiters, kCount, request.get(), callback);
}

HRESULT CStockQuestionMgr::JoinOrSend(CCallbackSinkList& waiters, WORD subCommand, IBaseData* request,
                                      ISinkHelper* callback) {
  // The leading :: selects the free function; without it the member of the same name would hide
  // it. A request that could not be created counts as a failed send.
  return ::JoinOrSend(waiters, callback, S_FALSE, [&] { return request && Send(subCommand, request); });
}

HRESULT CStockQuestionMgr::SendAwaiting(CCallbackSinkList& waiters, WORD subCommand, IBaseData* request,
                                        ISinkHelper* callback) {
  // The waiter is added only once the send has succeeded, so a caller that gets E_FAIL is not
  // called back as well. The callers have already checked that the list is idle.
  if (!request || !Send(subCommand, request)) return E_FAIL;
  waiters.Add(callback);
  return S_OK;
}

HRESULT CStockQuestionMgr::UpdateAllStockQuestion(ISinkHelper* callback) {
  return ::JoinOrSend(m_refreshWaiters, callback, S_OK, [this] {
    // m_complete is not reset when a refresh ends, so it must be reset here. A flag left from the
    // last refresh would let EndRefresh overwrite a store with a list that was not downloaded this
    // time.
    for (int identity = 0; identity < 2; ++identity) {
      m_pages[identity].clear();
      m_complete[identity] = false;
    }
    // Only the first page of the user list is asked for here; OnPageReply requests the further
    // pages and then the admin list.
    return RequestPage(StockQuestionIdentity::kUser, {});
  });
}

// An empty cookie asks for the first page; a later page sends back the cookie of the page before
// it. The identity goes into the request, where OnPageReply finds it again.
bool CStockQuestionMgr::RequestPage(BYTE identity, const QByteArray& cookie) {
  const ComPtr<IBaseData> request = NewData();
  if (!request) return false;
  CBuffer bytes(cookie.constData(), DWORD(cookie.size()));
  request->SetDword(u"dwGroupId", 0);
  request->SetByte(u"btIdentityType", identity);
  request->SetMem(u"btCookie", bytes.GetBuffer());
  return Send(kList, request.get());
}

// ---- replies ------------------------------------------------------------------------------

HRESULT CStockQuestionMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_INVALIDARG;
  if (ReadWord(request, u"wCsCmdNo:") != kCommand) return E_FAIL;
  // A missing sub-command must not read as 0, since 0 is kAsk and would reach the ask handler;
  // 0xFFFF falls to the default.
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kAsk:
      OnAskReply(reply, request);
      break;
    case kList:
      OnPageReply(reply, request);
      break;
    case kCount:
      OnCountReply(reply);
      break;
    case kAnswer:
      OnAnswerReply(reply, request);
      break;
    case kMarkRead:
      OnMarkReadReply(reply, request);
      break;
    default:
      Unhandled();
  }
  return S_OK;
}

void CStockQuestionMgr::OnAskReply(IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = NewData();
  if (!result) return;
  const LONG code = CodeOf(reply);
  // The question number is all that is taken from a good reply; the rest of the record comes from
  // the request. The group is stored as "dwQuestionGroupId", the name that downloaded records use
  // too.
  result->SetDword(u"dwQuestionGroupId", ReadDword(request, u"dwGroupId"));
  CopyKeys(request, result.get(), kAskFields);
  CopyKeys(reply, result.get(), {u"dwQuestIndex"});
  result->SetDword(u"dwAskerUin", ContactUtil::GetSelfUin(m_services));
  if (code == GroupResult::Success) {
    const DWORD index = ReadDword(reply, u"dwQuestIndex");
    // The store gets its own copy, because the same result object goes on to the waiters.
    if (m_userStore && SUCCEEDED(m_userStore->SetData(index, CopyOf(result.get()).get())))
      (void)m_userStore->SetModified();
  } else {
    const DWORD retCode = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
    QString message = ReadStr(reply, u"strRetMsg");
    // The server's own message wins; the local text only fills a blank.
    if (message.isEmpty()) message = StockQuestionRetText(retCode);
    result->SetDword(u"dwRetCode", retCode);
    result->SetStr(u"strRetMsg", BaseData::Wide(message));
  }
  LogFields(kRoomLogTag, u"UserAskStockQuestion_OnRecvReply成员问股的应答"_s, result.get());
  Finish(m_askWaiters, code, result.get());
}

void CStockQuestionMgr::OnAnswerReply(IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = NewData();
  if (!result) return;
  const LONG code = CodeOf(reply);
  CopyKeys(request, result.get(), {u"dwGroupId", u"dwQuestIndex", u"dwAskerUin", u"btProcessFlg", u"strProcessDesc"});
  CopyKeys(reply, result.get(), {u"dwProcessTime", u"dwRetCode", u"strRetMsg"});
  result->SetDword(u"dwProcessUin", ContactUtil::GetSelfUin(m_services));
  if (code == GroupResult::Success) {
    ComPtr<IBaseData> record;
    // Only a question the admin store already holds is updated. An answer to an unknown one still
    // succeeds for the waiters but creates no record.
    if (m_adminStore && m_adminStore->GetData(ReadDword(request, u"dwQuestIndex"), record.Put()) == S_OK && record) {
      CopyKeys(result.get(), record.get(), kProcessFields);
      (void)m_adminStore->SetModified();
    }
  } else if (ReadStr(reply, u"strRetMsg").isEmpty()) {
    result->SetStr(u"strRetMsg", BaseData::Wide(StockQuestionRetText(ReadDword(reply, u"dwRetCode", 0xFFFFFFFF))));
  }
  // The counts are asked for again whether or not the answer was accepted, and before the waiters
  // are called.
  LogFields(kRoomLogTag, u"AdmAnswerStockQuestion_OnRecvReply管理员答股的应答"_s, result.get());
  (void)UpdateQuestionCount(nullptr);
  Finish(m_answerWaiters, code, result.get());
}

void CStockQuestionMgr::OnMarkReadReply(IBaseData* reply, IBaseData*) {
  const ComPtr<IBaseData> result = NewData();
  if (!result) return;
  const LONG code = CodeOf(reply);
  if (code == GroupResult::Success) {
    // Cleared at once, so that GetQuestionCount is right before the recount requested below
    // arrives. The admin counts are not affected by a read mark, and the sinks hear of the change
    // only with the count reply.
    m_userTotal = 0;
    m_userGroups.reset();
  } else {
    CopyKeys(reply, result.get(), {u"dwRetCode", u"strRetMsg"});
  }
  LogFields(kRoomLogTag, u"UserMarkQuestionReadFlag_OnRecvReply成员已读的应答"_s, reply);
  Finish(m_markReadWaiters, code, result.get());
  (void)UpdateQuestionCount(nullptr);
}

void CStockQuestionMgr::OnCountReply(IBaseData* reply) {
  const ComPtr<IBaseData> result = NewData();
  const LONG code = CodeOf(reply);
  CopyKeys(reply, result.get(), {u"dwRetCode", u"strRetMsg"});
  // A failed count keeps the numbers held so far and raises no event.
  if (code != GroupResult::Success) {
    LogFields(kRoomLogTag, u"UpdateQuestionCount_OnRecvReply拉取问题个数的应答_失败"_s, result.get());
  } else {
    // The total decides: with 0 the held groups are dropped and a list in the reply is ignored;
    // with 3 the list is copied if there is one, and otherwise the total stands alone with null
    // groups.
    const auto take = [reply](const char16_t* totalKey, const char16_t* listKey, DWORD& total,
                              ComPtr<IBaseArray>& groups) {
      total = ReadDword(reply, totalKey);
      groups.reset();
      ComPtr<IBaseArray> list;
      if (total != 0 && SUCCEEDED(reply->GetArray(listKey, list.Put()))) groups = CopyArray(list.get());
    };
    take(u"dwUserQuestionTotalCount", u"arrayUserGroupList", m_userTotal, m_userGroups);
    take(u"dwAdmQuestionTotalCount", u"arrayAdmGroupList", m_adminTotal, m_adminGroups);
    LogFields(kRoomLogTag, u"UpdateQuestionCount_OnRecvReply拉取问题个数的应答成功"_s, reply);
    AnnounceCounts();
  }
  // The windows learn the counts through the event; the callers still hear how it ended.
  Finish(m_countWaiters, code, result.get());
}

void CStockQuestionMgr::AnnounceCounts() {
  // The sinks are given the held arrays themselves, and either is null when there are no groups,
  // so a sink must accept null.
  ForEachSink([this](IStockQuestionEventSink* sink) {
    (void)sink->OnQuestionCountChanged(m_userTotal, m_userGroups.get(), m_adminTotal, m_adminGroups.get());
  });
}

void CStockQuestionMgr::OnPageReply(IBaseData* reply, IBaseData* request) {
  if (!m_refreshWaiters.IsBusy()) return;  // a page of a refresh that was given up
  if (CodeOf(reply) != GroupResult::Success) {
    const ComPtr<IBaseData> result = NewData();
    CopyKeys(reply, result.get(), {u"dwRetCode", u"strRetMsg"});
    EndRefresh(GroupResult::Failed, result.get());
    return;
  }
  const BYTE identity = ReadByte(request, u"btIdentityType");
  // The identity indexes the two-entry page and completion arrays, so a value past kAdmin ends the
  // refresh before it can reach outside them.
  if (identity > StockQuestionIdentity::kAdmin) {
    EndRefresh(GroupResult::Failed, nullptr);
    return;
  }
  ComPtr<IBaseArray> list;
  // A success without an array ends the whole refresh with this list marked complete. If it was
  // the user list, the admin list is not requested and its store keeps its records, because its
  // flag is still false.
  if (FAILED(reply->GetArray(u"arrayQuestionList", list.Put())) || !list) {
    m_complete[identity] = true;
    EndRefresh(GroupResult::Success, nullptr);
    return;
  }
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    const ComPtr<IBaseData> record = NewData();
    if (FAILED(list->GetData(i, element.Put())) || !element || !record) continue;
    CopyKeys(element.get(), record.get(), kRecordFields);
    // Keyed by question number, so a question that appears on two pages is kept once, with the
    // later page's values.
    m_pages[identity][ReadDword(element.get(), u"dwQuestIndex")] = record;
  }
  CBuffer cookie;
  // A non-empty cookie means that more pages follow for the same identity. User pages with cookies
  // A, B and none make three user requests, after which the first admin page is asked for.
  if (BaseData::GetMem(reply, u"btCookie", cookie) && !cookie.IsEmpty()) {
    if (!RequestPage(identity, cookie.ToByteArray())) EndRefresh(GroupResult::Failed, nullptr);
    return;
  }
  m_complete[identity] = true;
  // The refresh ends only after the admin list; the waiters stay on the list while the download
  // moves from one identity to the other.
  if (identity == StockQuestionIdentity::kUser) {
    if (!RequestPage(StockQuestionIdentity::kAdmin, {})) EndRefresh(GroupResult::Failed, nullptr);
    return;
  }
  EndRefresh(GroupResult::Success, nullptr);
}

void CStockQuestionMgr::EndRefresh(LONG code, IBaseData* result) {
  if (code == GroupResult::Success) {
    // Only lists downloaded to their last page replace what the stores held.
    for (BYTE identity : {StockQuestionIdentity::kUser, StockQuestionIdentity::kAdmin}) {
      IIMInfoAspect* target = StoreOf(identity);
      // A list that did not reach its last page, or has no store, is passed over, so the old
      // records survive.
      if (!m_complete[identity] || !target) continue;
      (void)target->RemoveAll();
      for (const auto& [index, record] : m_pages[identity]) (void)target->SetData(index, record.get());
      (void)target->SetModified();
    }
    Log(2, kRoomLogTag, u"UpdateAllStockQuestion_OnRecvReply拉取问股的应答成功"_s);
    for (BYTE identity : {StockQuestionIdentity::kAdmin, StockQuestionIdentity::kUser}) {
      const ComPtr<IBaseArray> records = Records(StoreOf(identity));
      UINT count = 0;
      if (records) (void)records->GetCount(&count);
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> record;
        if (SUCCEEDED(records->GetData(i, record.Put()))) LogFields(kRoomLogTag, u"question"_s, record.get());
      }
    }
    // Must follow the replacement above, since it collects the users from the stores. The sinks
    // come next and can read the new lists.
    FetchUnknownUsers();
    ForEachSink([](IStockQuestionEventSink* sink) { (void)sink->OnStockQuestionsReloaded(); });
  } else {
    Log(2, kRoomLogTag, u"UpdateAllStockQuestion_OnRecvReply拉取问题失败"_s);
    // Failures found on this side, such as a page request that could not be sent, bring no result,
    // so the waiters may be called with null data.
    if (result) LogFields(kRoomLogTag, u"result"_s, result);
  }
  // Emptied on success and failure alike, and before the waiters run, so no downloaded pages are
  // left when one of them calls back into the manager.
  for (int identity = 0; identity < 2; ++identity) m_pages[identity].clear();
  Finish(m_refreshWaiters, code, result);
}

void CStockQuestionMgr::FetchUnknownUsers() {
  const auto info = FindService<IContactInfoCore>(m_services);
  if (!info) return;
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  // A set, so that a member who asked five questions is looked up once.
  std::set<DWORD> unknown;
  for (BYTE identity : {StockQuestionIdentity::kAdmin, StockQuestionIdentity::kUser}) {
    const ComPtr<IBaseArray> records = Records(StoreOf(identity));
    UINT count = 0;
    if (records) (void)records->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> record;
      if (FAILED(records->GetData(i, record.Put())) || !record) continue;
      for (const char16_t* key : {u"dwAskerUin", u"dwProcessUin", u"dwAppointAdmUin"}) {
        const DWORD uin = ReadDword(record.get(), key);
        ComPtr<IBaseData> known;
        // A number counts as unknown when the contact service has no information for it. 0 stands
        // for no user, as in an unanswered question or one without an appointed admin, and the
        // user's own number is skipped.
        if (uin != 0 && uin != self && FAILED(info->GetContactInfo(uin, 1, known.Put()))) unknown.insert(uin);
      }
    }
  }
  ComPtr<IBaseArray> uins;
  ComPtr<IBaseArray> strangers;
  if (unknown.empty() || !BaseData::CreateArray(uins.Put())) return;
  for (DWORD uin : unknown) (void)uins->AddDword(uin);
  // The numbers are narrowed down by FilterNonBuddies before the request, which passes no
  // call-back: nothing here waits for the result.
  if (SUCCEEDED(ContactUtil::FilterNonBuddies(m_services, TRUE, uins.get(), strangers.Put())) && strangers)
    (void)info->RequestBasicInfo(strangers.get(), nullptr, nullptr);
}

// ---- time-outs ----------------------------------------------------------------------------

HRESULT CStockQuestionMgr::OnTimeOut(IBaseData* request) {
  if (!request) return E_INVALIDARG;
  if (ReadWord(request, u"wCsCmdNo:") != kCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kAsk:
      FinishUnanswered(m_askWaiters, request, u"服务器无响应");
      break;
    case kList:
      // The stores keep what they held: no list arrived complete.
      if (m_refreshWaiters.IsBusy()) {
        // With the waiters gone as well, a page that still arrives late is dropped at the top of
        // OnPageReply.
        for (int identity = 0; identity < 2; ++identity) m_pages[identity].clear();
        Finish(m_refreshWaiters, GroupResult::TimeOut, request);
      }
      break;
    case kCount:
      // The request goes to the waiters as it is, without the "strRetMsg" that ask and answer add.
      // The sinks are then told the counts held before, whether or not anyone was waiting.
      if (m_countWaiters.IsBusy()) Finish(m_countWaiters, GroupResult::TimeOut, request);
      AnnounceCounts();
      break;
    case kAnswer:
      FinishUnanswered(m_answerWaiters, request, u"管理员答股服务器无响应");
      break;
    case kMarkRead:
      if (m_markReadWaiters.IsBusy()) Finish(m_markReadWaiters, GroupResult::TimeOut, request);
      break;
    default:
      Unhandled();
  }
  return S_OK;
}

// ---- pushes -------------------------------------------------------------------------------

HRESULT CStockQuestionMgr::OnPush(DWORD command, IBaseData* header, IBuffer* body) {
  if (!header) return E_INVALIDARG;
  // Checked before decoding, because the command is cut down to a WORD to choose the decoder; a
  // larger number could otherwise pass for one of the two notices.
  if (command != GroupNotice::kStockQuestionAsked && command != GroupNotice::kStockQuestionAnswered) {
    Log(2, u"GPLog", u"这都收到啥了？！"_s);
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> decoder;
  ComPtr<IBaseData> notice;
  if (!body || FAILED(GroupPackets::CreateNoticeDecoder(WORD(command), decoder.Put())) || !decoder ||
      FAILED(decoder->Decode(body, notice.Put(), nullptr)) || !notice)
    return E_FAIL;
  if (command == GroupNotice::kStockQuestionAsked)
    OnNewQuestion(notice.get());
  else
    OnQuestionAnswered(notice.get());
  return S_OK;
}

void CStockQuestionMgr::OnNewQuestion(IBaseData* notice) {
  const DWORD index = ReadDword(notice, u"dwQuestIndex");
  // A copy is stored because the notice itself travels on to the message route and the sinks.
  if (m_adminStore && SUCCEEDED(m_adminStore->SetData(index, CopyOf(notice).get()))) (void)m_adminStore->SetModified();
  (void)groupnames::ContactName(m_services, ReadDword(notice, u"dwAskerUin"));
  (void)groupnames::ContactName(m_services, ReadDword(notice, u"dwAppointAdmUin"));
  LogFields(kRoomLogTag, u"OnSysMsgGroupStockAskQuestion问股通知"_s, notice);
  // Key "0" goes with a new question and "1" with an answered one. The route and the sinks come
  // before the recount, so a listener sees the question before the new totals.
  RouteSystemMessage(m_services, u"0", u"AskMsg", notice);
  ForEachSink([&](IStockQuestionEventSink* sink) { (void)sink->OnNewStockQuestion(index, notice); });
  (void)UpdateQuestionCount(nullptr);
}

void CStockQuestionMgr::OnQuestionAnswered(IBaseData* notice) {
  const DWORD index = ReadDword(notice, u"dwQuestIndex");
  ComPtr<IBaseData> record;
  if (m_userStore && m_userStore->GetData(index, record.Put()) == S_OK && record) {
    CopyKeys(notice, record.get(), kProcessFields);
    // Completes the notice from the stored question, so that the message and the sinks get its
    // text and asker. The comparison with the user's own number below relies on this asker too.
    CopyKeys(record.get(), notice, {u"strQuestionDesc", u"dwAskerUin"});
    (void)m_userStore->SetModified();
  }
  // Emptied before it serves as an out pointer again, so the user store's record is neither leaked
  // nor taken for one of the admin store.
  record.reset();
  // Not an alternative to the block above: the same question may lie in both stores, and each copy
  // must take the answer.
  if (m_adminStore && m_adminStore->GetData(index, record.Put()) == S_OK && record) {
    CopyKeys(notice, record.get(), kProcessFields);
    (void)m_adminStore->SetModified();
  }
  (void)groupnames::ContactName(m_services, ReadDword(notice, u"dwProcessUin"));
  LogFields(kRoomLogTag, u"OnSysMsgGroupStockAnswerQuestion答股通知"_s, notice);
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  // Only the asker gets the system message, while the sinks below hear of each answer. Without the
  // test for 0, an unknown own number would match a notice whose asker is 0.
  if (self != 0 && ReadDword(notice, u"dwAskerUin") == self) RouteSystemMessage(m_services, u"1", u"AnswerMsg", notice);
  ForEachSink([&](IStockQuestionEventSink* sink) { (void)sink->OnStockQuestionAnswered(index, notice); });
  (void)UpdateQuestionCount(nullptr);
}

}  // namespace stock
