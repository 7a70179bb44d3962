/*
 * Sends user searches and requests for user details, and passes the replies to the waiting sinks.
 * Requests go out with m_adapter, which brings the reply or the timeout back together with the
 * original request, and OnReply and OnTimeOut choose the handler from the command numbers in it.
 * Condition searches and found-user requests use one plain waiter list each. Account and stranger
 * requests carry a key from m_nextKey in the request data, which leads back to their sinks, while
 * m_accountKeys and m_strangerArrays let a repeated call join the request under way.
 */
#include "presence/contact_finger_mgr.h"

#include <algorithm>

#include <QDateTime>

#include "common/time_util.h"
#include "interfaces/contact_info.h"
#include "interfaces/custom_head.h"
#include "kernel/contacts/contact_field_schema.h"
#include "presence/finder_codecs.h"
#include "presence/presence_util.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr WORD kSearchCommand = 11;
constexpr WORD kInfoCommand = 17;
constexpr WORD kInfoSubCommand = 12;
constexpr const char16_t* kTag = u"CFLog";
// Lower bound for the years BirthYearOfAge returns, and its answer when there is no valid date for
// today.
constexpr int kEarliestBirthYear = 1910;
constexpr DWORD kLargestHeadIndex = 65535;

// Adds one condition coded from `values` under `name`; false when it cannot be coded.
bool AddCondition(IBaseData* values, const char16_t* name, BYTE op, IBaseArray* out) {
  WORD id = 0;
  BYTE type = 0;
  ComPtr<IBuffer> value;
  // The value is taken from `values` under its schema name, so callers must set it there first.
  // The upload check is off because a condition is not an upload: dwStkIndex, which a search of
  // kind 4 needs, is forbidden for uploads in the schema.
  if (!EncodeContactField(values, QString::fromUtf16(name), &id, &type, value.Put(), false)) return false;
  ComPtr<IBaseData> condition;
  if (FAILED(out->CreateData(condition.Put())) || !condition) return false;
  condition->SetWord(u"wFieldId", id);
  condition->SetByte(u"cFieldType", type);
  condition->SetMem(u"bufVal", value.get());
  condition->SetByte(u"cOPType", op);
  return true;
}

// Gender is optional: without "sex" no condition is added. A 2 stays 2 and anything else becomes
// 1, as in ContactFieldsToWire.
void AddGender(IBaseData* conditions, IBaseData* values, IBaseArray* out) {
  if (!HasType(conditions, u"sex", BVT_BYTE)) return;
  values->SetDword(u"dwGender", ReadByte(conditions, u"sex") == 2 ? 2 : 1);
  (void)AddCondition(values, u"dwGender", 0, out);
}

// Fills `target` from one found-user record; Uins whose head picture is due join `heads`.
bool ConvertFoundUser(const ServiceSource& services, IBaseData* record, IBaseData* target, IBaseArray* heads) {
  // A record without a uin is refused before `target` is touched, so its result record stays
  // empty.
  if (!HasType(record, u"uin", BVT_DWORD) || !target) return false;
  const DWORD uin = ReadDword(record, u"uin");
  if (HasType(record, u"status", BVT_BYTE)) target->SetWord(u"wStatus", ReadByte(record, u"status"));
  const DWORD face = ReadDword(record, u"face");
  // Larger numbers do not count as a head index: 65535 is kept and 65536 becomes 0. The head
  // service below still gets the number as it came.
  target->SetDword(u"dwHeadIndex", face <= kLargestHeadIndex ? face : 0);
  if (HasType(record, u"face", BVT_DWORD)) {
    const ComPtr<ICustomHeadMgr> headService = FindService<ICustomHeadMgr>(services);
    const ComPtr<ICustomHeadEx> heads2 = headService ? headService.As<ICustomHeadEx>() : ComPtr<ICustomHeadEx>();
    const ComPtr<IBaseData> faceData = NewData();
    if (heads2 && faceData) {
      faceData->SetDword(u"@dwFaceId", face);
      // Compares with S_OK and not with SUCCEEDED, so another success code such as S_FALSE does
      // not put the uin on the list.
      if (heads2->OnContactFaceInfo(uin, faceData.get(), TRUE) == S_OK && heads) (void)heads->AddDword(uin);
    }
  }
  CBuffer birth;
  // The birth value arrives as raw bytes with the highest first. Fewer than 8 are ignored, and of
  // a longer block the first 8 are used.
  if (BaseData::GetMem(record, u"qwBirth", birth) && birth.GetSize() >= 8) {
    UINT64 value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | birth.GetData()[i];
    target->SetInt64(u"qwBirth", INT64(value));
  }
  (void)BaseData::CopyValue(record, target, u"uin", u"dwUin");
  (void)BaseData::CopyValue(record, target, u"user_name", u"strUserName");
  (void)BaseData::CopyValue(record, target, u"sex", u"cSex");
  (void)BaseData::CopyValue(record, target, u"area_code", u"dwAreaCode");
  (void)BaseData::CopyValue(record, target, u"dwStockYear", u"dwStockYear");
  return true;
}

void FetchHeads(const ServiceSource& services, IBaseArray* heads) {
  if (const ComPtr<ICustomHeadMgr> service = FindService<ICustomHeadMgr>(services))
    (void)service->UpdateHeadsOfList(heads, nullptr);
}

// Whether the server refused: a "dwRetCode" other than 0, whose "strRetMsg" becomes the
// result's fail prompt.
bool RefusedInto(IBaseData* reply, IBaseData* result) {
  // A reply without "dwRetCode" reads as 0xFFFFFFFF and so counts as refused, not as success.
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) == 0) return false;
  result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  return true;
}

// Fills the result's new "arResults" with one record per element of the reply's "arResult",
// each written by `fill(element, record)`.
template <typename Fill>
void FillResults(IBaseData* reply, IBaseData* result, Fill fill) {
  ComPtr<IBaseArray> results;
  if (FAILED(result->CreateArray(u"arResults", results.Put())) || !results) return;
  const ComPtr<IBaseArray> found = ReadArray(reply, u"arResult");
  const UINT count = CountOf(found.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    // The record exists before `fill` runs, so an element that `fill` rejects still leaves an
    // empty record in the results.
    if (SUCCEEDED(results->CreateData(record.Put())) && record) fill(ArrayItem(found.get(), i).get(), record.get());
  }
}

}  // namespace

CContactFingerMgr::CContactFingerMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CContactFingerMgr>::Make(this, &CContactFingerMgr::OnReply, &CContactFingerMgr::OnTimeOut)) {}

CContactFingerMgr::~CContactFingerMgr() {
  // Comes first, so that a reply or timeout arriving later is no longer passed to this object.
  m_adapter->Detach();
  m_accountWaiters.Clear();
  m_strangerWaiters.Clear();
}

// Counts back from the server's date and not from the local clock. With a server year of 2024, age
// 30 gives 1994, while age 120 gives 1904 and is raised to 1910.
int CContactFingerMgr::BirthYearOfAge(int age) {
  INT64 seconds = 0;
  (void)TimeUtil::GetServerTime(&seconds);
  const QDate today = QDateTime::fromSecsSinceEpoch(seconds).date();
  if (!today.isValid()) return kEarliestBirthYear;
  return std::max(today.year() - age, kEarliestBirthYear);
}

// Turns the caller's values into coded conditions in `out`. Kind 1 needs a name, kind 2 takes
// city, ages and gender where present, kind 3 adds no condition, and kind 4 needs dwStkIndex.
// False means that the search must not be sent, and `out` may already hold some conditions by
// then.
bool CContactFingerMgr::BuildConditions(IBaseData* conditions, BYTE kind, IBaseArray* out) {
  const ComPtr<IBaseData> values = NewData();
  if (!values || !out) return false;
  switch (kind) {
    case 1: {
      if (!HasType(conditions, u"name", BVT_STR)) return false;
      values->SetStr(u"strName", BaseData::Wide(ReadStr(conditions, u"name")));
      if (!AddCondition(values.get(), u"strName", 0, out)) return false;
      AddGender(conditions, values.get(), out);
      if (HasType(conditions, u"years_min", BVT_WORD) && HasType(conditions, u"years_max", BVT_WORD) &&
          ReadWord(conditions, u"years_min", 0xFFFF) > ReadWord(conditions, u"years_max", 0xFFFF))
        Assert(u"填反了？！"_s);
      return true;
    }
    case 2: {
      if (HasType(conditions, u"city", BVT_DWORD)) {
        values->SetDword(u"dwCity", ReadDword(conditions, u"city"));
        (void)AddCondition(values.get(), u"dwCity", 0, out);
      }
      if (HasType(conditions, u"age_min", BVT_WORD) && HasType(conditions, u"age_max", BVT_WORD)) {
        const WORD youngest = ReadWord(conditions, u"age_min", 0xFFFF);
        const WORD oldest = ReadWord(conditions, u"age_max", 0xFFFF);
        // Equal ages are allowed and cover one birth year; just a reversed range is refused.
        if (oldest < youngest) return false;
        // The highest age gives the earliest birthday. Ages 20 to 30 in the server year 2024
        // become 1 January 1994 to 31 December 2004, so people whose birthday is still to come
        // this year are covered too.
        const INT64 low = BirthDateToSeconds(BirthYearOfAge(oldest), 1, 1);
        const INT64 high = BirthDateToSeconds(BirthYearOfAge(youngest), 12, 31);
        if (low == -1 || high == -1 || low >= high) return false;
        values->SetInt64(u"qwBirth", low);
        (void)AddCondition(values.get(), u"qwBirth", 4, out);
        // Reusing qwBirth does no harm to the first condition, because AddCondition has already
        // coded the lower bound into a buffer of its own.
        values->SetInt64(u"qwBirth", high);
        (void)AddCondition(values.get(), u"qwBirth", 5, out);
      }
      AddGender(conditions, values.get(), out);
      return true;
    }
    case 3:
      return true;
    case 4:
      if (!HasType(conditions, u"dwStkIndex", BVT_DWORD)) return false;
      values->SetDword(u"dwStkIndex", ReadDword(conditions, u"dwStkIndex"));
      (void)AddCondition(values.get(), u"dwStkIndex", 0, out);
      return true;
    default:
      Assert(u"un handled case~"_s);
      return false;
  }
}

HRESULT CContactFingerMgr::SearchByConditions(IBaseData* conditions, ISinkHelper* sink) {
  // One search at a time: another caller's conditions are refused, not dropped in silence.
  if (m_searchWaiters.IsBusy()) return E_PENDING;
  if (!conditions) {
    Assert(u"invalid arg!"_s);
    return E_INVALIDARG;
  }
  const BYTE kind = ReadByte(conditions, u"cSearchType");
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> list;
  if (!CsCmd::MakeCmdData(kSearchCommand, 3, request.Put()) || FAILED(request->CreateArray(u"arCondition", list.Put())))
    return E_FAIL;
  if (!BuildConditions(conditions, kind, list.get())) return E_FAIL;
  // Besides going to the server, the kind is read back from the request by OnConditionReply, which
  // copies it into the result.
  request->SetByte(u"cSearchType", kind);
  request->SetWord(u"wNumWanted", 0);
  return m_searchWaiters.AddWhenSent(SendData<CFinderCodec>(request.get(), m_adapter.get(), kSearchCommand, WORD(3)),
                                     sink);
}

HRESULT CContactFingerMgr::CancelSearchByConditions(ISinkHelper* sink) { return m_searchWaiters.Withdraw(sink); }

// Looks up one account by its text. A call for a text that is already being looked up adds its
// sink to that request, so one reply serves them together.
HRESULT CContactFingerMgr::FindByAccount(BSTR account, IKeyedSinkBase* sink) {
  const QString text = ToQString(account);
  if (const auto pending = m_accountKeys.find(text); pending != m_accountKeys.end()) {
    m_accountWaiters.AddSink(pending->second, sink);
    return S_OK;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kSearchCommand, 4, request.Put())) return E_FAIL;
  request->SetStr(u"search_key", BaseData::Wide(text));
  const DWORD key = m_nextKey++;
  // OnAccountReply and OnTimeOut read this key from the request to find the sinks again.
  request->SetDword(u"__dwAccountKey", key);
  if (FAILED(SendData<CFinderCodec>(request.get(), m_adapter.get(), kSearchCommand, WORD(4)))) return E_FAIL;
  // Recorded after a successful send, so a failed one leaves no key behind that later calls would
  // join.
  m_accountKeys[text] = key;
  m_accountWaiters.AddSink(key, sink);
  return S_OK;
}

// Asks for the details of users a search has found. These requests carry no key, so the reply
// completes m_foundWaiters as a whole.
HRESULT CContactFingerMgr::GetFoundUsersInfo(IBaseArray* uins, ISinkHelper* sink) {
  if (!uins || CountOf(uins) == 0) return E_INVALIDARG;
  if (m_foundWaiters.Join(sink)) return S_OK;
  std::vector<DWORD> asked;
  // Zeros are dropped before the limit is checked, so they do not count towards
  // kMaxUinsPerRequest.
  for (DWORD uin : DwordsOf(uins))
    if (uin != 0) asked.push_back(uin);
  // The count travels in one byte.
  if (asked.size() > kMaxUinsPerRequest) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kInfoCommand, kInfoSubCommand, request.Put())) return E_FAIL;
  request->SetArray(u"arUins", DwordArray(asked).get());
  const HRESULT hr = SendData<CFinderCodec>(request.get(), m_adapter.get(), kInfoCommand, kInfoSubCommand);
  if (SUCCEEDED(hr)) m_foundWaiters.Add(sink);
  return hr;
}

HRESULT CContactFingerMgr::CancelGetFoundUsersInfo(ISinkHelper* sink) { return m_foundWaiters.Withdraw(sink); }

// Fetches name and gender of the uins that NonBuddies leaves over and stores them in the contact
// info. S_OK or another success code of the send means that the sink was added, and so does
// E_PENDING; with S_FALSE there was nobody to ask for and the sink is not kept.
HRESULT CContactFingerMgr::GetStrangersInfo(IBaseArray* uins, IKeyedSinkBase* sink) {
  if (!uins) return E_FAIL;
  for (const auto& [key, array] : m_strangerArrays) {
    // Requests are matched by the array object, not by its contents: a second array with the same
    // uins sends a request of its own.
    if (array.get() != uins) continue;
    m_strangerWaiters.AddSink(key, sink);
    return E_PENDING;
  }
  const std::vector<DWORD> strangers = NonBuddies(m_services, uins, true);
  if (strangers.empty()) return S_FALSE;
  if (strangers.size() > kMaxUinsPerRequest) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kInfoCommand, kInfoSubCommand, request.Put())) return E_FAIL;
  const DWORD key = m_nextKey++;
  request->SetArray(u"arUins", DwordArray(strangers).get());
  // OnReply and OnTimeOut tell a stranger request from a found-user request by this value not
  // being 0, so m_nextKey must not hand out 0 here.
  request->SetDword(u"__dwStrangerKey", key);
  const HRESULT hr = SendData<CFinderCodec>(request.get(), m_adapter.get(), kInfoCommand, kInfoSubCommand);
  if (FAILED(hr)) return hr;
  m_strangerArrays[key] = uins;
  m_strangerWaiters.AddSink(key, sink);
  return hr;
}

HRESULT CContactFingerMgr::CancelGetStrangersInfo(IKeyedSinkBase* sink) { return m_strangerWaiters.Withdraw(sink); }

// --- replies --------------------------------------------------------------------------------

HRESULT CContactFingerMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  const WORD command = ReadWord(request, u"wCsCmdNo:");
  const WORD subCommand = ReadWord(request, u"wSubCmdNo:");
  // Both kinds of info request use command 17 with sub command 12, so the test for
  // "__dwStrangerKey" has to come before the one without it.
  if (command == kSearchCommand && subCommand == 4)
    OnAccountReply(reply, request);
  else if (command == kSearchCommand && subCommand == 3)
    OnConditionReply(reply, request);
  else if (command == kInfoCommand && subCommand == kInfoSubCommand && ReadDword(request, u"__dwStrangerKey") != 0)
    OnStrangerReply(reply, request);
  else if (command == kInfoCommand && subCommand == kInfoSubCommand)
    OnFoundUsersReply(reply);
  return S_OK;
}

void CContactFingerMgr::OnConditionReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result = NewData();
  if (!result) return;
  (void)BaseData::CopyValue(request, result.get(), u"cSearchType", u"cSearchType");
  if (RefusedInto(reply, result.get())) {
    Log(kTag, u"条件查找失败！"_s);
    m_searchWaiters.Complete(CallbackResult::ServerError, result.get());
    return;
  }
  // A hit carries just the uin and the status, with 255 where the reply has no status. Further
  // details take a call of GetFoundUsersInfo.
  FillResults(reply, result.get(), [](IBaseData* item, IBaseData* hit) {
    hit->SetDword(u"dwUin", ReadDword(item, u"uin"));
    hit->SetWord(u"wStatus", ReadByte(item, u"status", 255));
  });
  m_searchWaiters.Complete(CallbackResult::Success, result.get());
}

void CContactFingerMgr::FinishAccount(DWORD key, LONG code, IBaseData* data) {
  m_accountWaiters.CompleteKey(code, key, data);
  // Searches by value, because the map leads from text to key and OnTimeOut passes on just the
  // key.
  std::erase_if(m_accountKeys, [key](const auto& entry) { return entry.second == key; });
}

void CContactFingerMgr::OnAccountReply(IBaseData* reply, IBaseData* request) {
  const DWORD key = ReadDword(request, u"__dwAccountKey");
  const QString account = ReadStr(request, u"search_key");
  ComPtr<IBaseData> result = NewData();
  // Each way out of this method goes through FinishAccount. Without it the text would stay in
  // m_accountKeys, and later calls would join a request that has already ended.
  if (!result) return FinishAccount(key, CallbackResult::Failed, nullptr);
  if (RefusedInto(reply, result.get())) return FinishAccount(key, CallbackResult::ServerError, result.get());
  const BYTE found = ReadByte(reply, u"is_find");
  result->SetBool(u"bIsFind", found == 1 ? 1 : 0);
  // An account that does not exist also ends as Failed, but with data whose bIsFind is 0; the
  // failures without a usable result pass null instead.
  if (found != 1) return FinishAccount(key, CallbackResult::Failed, result.get());
  const ComPtr<IBaseArray> heads = NewArray();
  if (!ConvertFoundUser(m_services, reply, result.get(), heads.get())) {
    Log(kTag, u"精确查找出现未知错误：%1！"_s.arg(account));
    return FinishAccount(key, CallbackResult::Failed, nullptr);
  }
  result->SetStr(u"strAccount", BaseData::Wide(account));
  FinishAccount(key, CallbackResult::Success, result.get());
  // The sinks have their result by now, so they do not wait for the head pictures.
  if (CountOf(heads.get()) > 0) FetchHeads(m_services, heads.get());
}

void CContactFingerMgr::OnFoundUsersReply(IBaseData* reply) {
  ComPtr<IBaseData> result = NewData();
  if (!result) return;
  if (RefusedInto(reply, result.get())) {
    Log(kTag, u"拉到查找到的好友资料失败！"_s);
    m_foundWaiters.Complete(CallbackResult::ServerError, result.get());
    return;
  }
  const ComPtr<IBaseArray> heads = NewArray();
  // One list collects the due head pictures of the whole reply, so FetchHeads is called once and
  // not per user.
  FillResults(reply, result.get(),
              [&](IBaseData* item, IBaseData* hit) { (void)ConvertFoundUser(m_services, item, hit, heads.get()); });
  m_foundWaiters.Complete(CallbackResult::Success, result.get());
  FetchHeads(m_services, heads.get());
}

void CContactFingerMgr::OnStrangerReply(IBaseData* reply, IBaseData* request) {
  const DWORD key = ReadDword(request, u"__dwStrangerKey");
  // Removed before the sinks are called, so a sink that asks again with the same array starts a
  // new request instead of joining this one.
  m_strangerArrays.erase(key);
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    Log(kTag, u"拉到陌生人的资料失败！"_s);
    m_strangerWaiters.CompleteKey(CallbackResult::ServerError, key, FailPrompt(reply).get());
    return;
  }
  const ComPtr<IContactInfoCore> core = FindService<IContactInfoCore>(m_services);
  const ComPtr<IContactInfoMgr> info = core ? core.As<IContactInfoMgr>() : ComPtr<IContactInfoMgr>();
  const ComPtr<IBaseArray> found = ReadArray(reply, u"arResult");
  const UINT count = CountOf(found.get());
  // Without the contact info service the loop ends at once and nothing is stored, yet the sinks
  // are still completed below.
  for (UINT i = 0; i < count && info; ++i) {
    const ComPtr<IBaseData> item = ArrayItem(found.get(), i);
    const ComPtr<IBaseData> basic = NewData();
    if (!basic) continue;
    basic->SetStr(u"strName", BaseData::Wide(ReadStr(item.get(), u"user_name")));
    basic->SetByte(u"cGender", ReadByte(item.get(), u"sex"));
    (void)info->SetBasicInfo(ReadDword(item.get(), u"uin"), basic.get());
  }
  // The sinks get no data, as the names and genders went to the contact info service just above.
  m_strangerWaiters.CompleteKey(CallbackResult::Success, key, nullptr);
}

// Ends the waiters of the request that got no answer, following the same command numbers as
// OnReply. Keyed requests also give up their entry in m_accountKeys or m_strangerArrays, so the
// next call sends again.
HRESULT CContactFingerMgr::OnTimeOut(IBaseData* request) {
  if (!request) {
    Assert(u"how?!"_s);
    return E_UNEXPECTED;
  }
  const WORD command = ReadWord(request, u"wCsCmdNo:");
  const WORD subCommand = ReadWord(request, u"wSubCmdNo:");
  if (command == kSearchCommand && subCommand == 4) {
    FinishAccount(ReadDword(request, u"__dwAccountKey"), CallbackResult::TimeOut, nullptr);
  } else if (command == kSearchCommand && subCommand == 3) {
    m_searchWaiters.Complete(CallbackResult::TimeOut, nullptr);
  } else if (command == kInfoCommand && subCommand == kInfoSubCommand) {
    // A key of 0 means that the request came from GetFoundUsersInfo, which sets none.
    if (const DWORD key = ReadDword(request, u"__dwStrangerKey")) {
      m_strangerArrays.erase(key);
      m_strangerWaiters.CompleteKey(CallbackResult::TimeOut, key, nullptr);
    } else {
      m_foundWaiters.Complete(CallbackResult::TimeOut, nullptr);
    }
  }
  return S_OK;
}

}  // namespace presence
