/*
 * Downloads the account's buddy, channel, group and discussion lists from the server and publishes
 * each through the IIMListUpdateSink extension point. An update request either joins the download
 * under way or sends a request with this object as reply sink; OnReply and OnTimeOut then route
 * the outcome by the command numbers of the request. Buddies arrive in pages that are gathered
 * until the last one, while a channel download hands its waiting callers on to a group download.
 * For buddies, groups and discussions a Finish routine completes the waiters first and then
 * announces the end of the update.
 */
#include "services/account_list.h"

#include <algorithm>
#include <map>

#include "interfaces/extension.h"
#include "interfaces/group_heads.h"
#include "interfaces/group_mgr.h"
#include "interfaces/im_center.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/storage_registry.h"
#include "services/account_list_codecs.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/text_log.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

constexpr char16_t kTimeStampDomain[] = u"AccountList";
constexpr char16_t kTimeStampValue[] = u"Local_TimeStamp";

// A missing field, a failing read and a null object all read as 0xFFFF. The value is returned
// afresh on failure, so nothing a failed getter may have written gets through.
WORD WordOf(IBaseData* data, LPCWSTR name) {
  WORD value = 0xFFFF;
  if (!data || FAILED(data->GetWord(name, &value))) return 0xFFFF;
  return value;
}

// The caller picks the fallback to suit the field: return codes use 0xFFFFFFFF so that a missing
// code counts as an error, while account numbers use 0, which the group and discussion loops skip.
DWORD DwordOf(IBaseData* data, LPCWSTR name, DWORD fallback) {
  DWORD value = fallback;
  if (!data || FAILED(data->GetDword(name, &value))) return fallback;
  return value;
}

// The elements of an array of data objects.
std::vector<ComPtr<IBaseData>> RecordsOf(IBaseArray* array) {
  // Elements that cannot be read as data objects are left out, so the result can be shorter than
  // the array. A null array gives an empty result, which lets callers pass an array the reply did
  // not contain.
  std::vector<ComPtr<IBaseData>> records;
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return records;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(array->GetData(i, record.Put())) && record) records.push_back(record);
  }
  return records;
}

// The reply's records, logged field by field under "ROOMLog" as the server sent them.
void LogRecords(const QString& title, DWORD code, IBaseArray* records) {
  TextLog::Write(TextLog::kNormal, u"ROOMLog", title);
  TextLog::Write(TextLog::kNormal, u"ROOMLog", u"{"_s);
  TextLog::Write(TextLog::kNormal, u"ROOMLog", u"dwRetCode=%1 \r\n"_s.arg(code));
  for (const ComPtr<IBaseData>& record : RecordsOf(records)) {
    TextLog::Write(TextLog::kNormal, u"ROOMLog", u"\r\n"_s);
    // The count stays 0 when it cannot be read, and the record is then logged as a blank line
    // without fields.
    INT count = 0;
    (void)record->GetCount(&count);
    for (INT i = 0; i < count; ++i) {
      BStr name;
      if (FAILED(record->GetName(i, name.Put()))) continue;
      QString text;
      if (BaseData::GetStr(record.get(), name.get(), text)) {
        TextLog::Write(TextLog::kNormal, u"ROOMLog", u"%1=%2 \r\n"_s.arg(name.ToQString(), text));
      } else {
        // Fields that do not read as text are printed as numbers, but only bytes and double words
        // are fetched. Any other type, or a failed read, shows as 0, so a 0 in this log does not
        // prove that the server sent 0.
        BYTE type = 0;
        (void)record->GetType(name.get(), &type);
        DWORD number = 0;
        BYTE small = 0;
        if (type == BVT_BYTE && SUCCEEDED(record->GetByte(name.get(), &small))) number = small;
        if (type == BVT_DWORD) (void)record->GetDword(name.get(), &number);
        TextLog::Write(TextLog::kNormal, u"ROOMLog", u"%1=%2 \r\n"_s.arg(name.ToQString(), QString::number(number)));
      }
    }
  }
  TextLog::Write(TextLog::kNormal, u"ROOMLog", u"}"_s);
}

// A result object with the reply's return code and message, as CsCmd::SetCallbackResult makes.
ComPtr<IBaseData> UnpackCallbackResult(IBaseData* reply, DWORD* code) {
  ComPtr<IBaseData> result;
  *code = 0xFFFFFFFF;
  // A reply that cannot be unpacked gets the code 0xFFFFFFFF, so the callers' test for a non-zero
  // code takes it as a server error and not as success.
  if (FAILED(CsCmd::SetCallbackResult(reply, code, nullptr, result.Put()))) *code = 0xFFFFFFFF;
  return result;
}

}  // namespace

CAccountList::~CAccountList() = default;

// Gives up the downloads of all lists. Waiters hear Cancelled, gathered buddy pages are dropped
// without moving the stored time stamp, and the sender is told last to cancel what was sent for
// this object.
HRESULT CAccountList::OnStop() {
  // Nobody waits past the stop: the callers hear that their download was given up.
  m_buddySinks.Cancel();
  m_buddyRecords.clear();
  m_pageCount = 0;
  // The channel waiters are a plain vector, so this does by hand what Cancel does for the other
  // lists. They are moved out and the busy mark is cleared before the calls, because a call-back
  // that asks again changes m_channelWaiters and would otherwise disturb the loop.
  std::vector<ComPtr<ISinkHelper>> waiting;
  waiting.swap(m_channelWaiters);
  m_channelBusy = false;
  for (const ComPtr<ISinkHelper>& sink : waiting) (void)sink->OnResult(CallbackResult::Cancelled, nullptr);
  m_groupSinks.Cancel();
  m_discussSinks.Cancel();
  ComPtr<ICSSender> sender;
  if (CSRequest::GetSender(sender.Put())) (void)sender->CancelBySink(this);
  return S_OK;
}

// Answers 0 when there is no IM centre or it cannot give the number; the requests are then sent
// with 0 as dwFromUin.
DWORD CAccountList::OwnUin() const {
  DWORD uin = 0;
  if (const auto center = FindService<IIMCenter>(m_services); !center || FAILED(center->GetUin(&uin))) return 0;
  return uin;
}

// The server time of the last buddy download that ended in success, kept per user in the registry
// service. 0 when no stamp can be read.
DWORD CAccountList::StoredTimeStamp() const {
  const auto registry = FindService<IIMRegistry>(m_services);
  ComPtr<IIMRegistryKey> key;
  DWORD stamp = 0;
  if (!registry ||
      FAILED(
          registry->RegisterDomain(BStr(kTimeStampDomain).get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, key.Put())) ||
      !key || FAILED(key->GetDWord(BStr(kTimeStampValue).get(), &stamp)))
    return 0;
  return stamp;
}

// Failures are ignored: the old stamp then stays and is sent again with the next download.
void CAccountList::StoreTimeStamp(DWORD stamp) const {
  const auto registry = FindService<IIMRegistry>(m_services);
  ComPtr<IIMRegistryKey> key;
  if (registry &&
      SUCCEEDED(
          registry->RegisterDomain(BStr(kTimeStampDomain).get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, key.Put())) &&
      key)
    (void)key->SetDWord(BStr(kTimeStampValue).get(), stamp);
}

// Passes each provider registered at the extension point of Sink to `call`, in the order of the
// agents. An agent without a usable provider is skipped, so one bad registration does not keep the
// others from hearing the event.
template <typename Sink, typename Call>
void CAccountList::Announce(Call call) const {
  ComPtr<IIMExtensionPoint> point;
  if (!CsCmd::GetExtensionPoint(uuidof<Sink>(), point.Put()) || !point) return;
  ComPtr<IBaseArray> agents;
  if (FAILED(point->GetAgents(nullptr, agents.Put())) || !agents) return;
  UINT count = 0;
  (void)agents->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<Sink> sink;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) || !agent ||
        FAILED(agent->GetProvider(sink.Put())) || !sink)
      continue;
    call(sink.get());
  }
}

// ---- buddy list ----------------------------------------------------------------------------

HRESULT CAccountList::UpdateList(ISinkHelper* sink) {
  if (m_buddySinks.IsBusy()) {
    m_buddySinks.Add(sink);
    return S_OK;
  }
  TextLog::Write(TextLog::kNormal, u"帐号列表", u"开始更新帐号列表"_s);
  // The download is busy from its first request, also without a sink, so a second call joins
  // it instead of sending a second first page; the caller joins before the send, so that a
  // send failure reaches it too.
  m_buddySinks.Add(sink);
  // On a failed send SendBuddyPage has already completed the waiters through FinishBuddies. The
  // caller's sink therefore hears Failed before this E_FAIL is returned.
  if (FAILED(SendBuddyPage({}))) return E_FAIL;
  return S_OK;
}

// Requests one page; an empty cookie asks for the first, later ones carry the cookie of the page
// before. The local time stamp is the same for every page, since it is only stored once the
// download has ended in success. A failed send ends the whole download here, so callers must not
// finish it a second time.
HRESULT CAccountList::SendBuddyPage(const QByteArray& cookie) {
  ComPtr<IBaseData> request;
  HRESULT hr = E_FAIL;
  if (CsCmd::MakeCmdData(kBuddyListCommand, kBuddyListSubCommand, request.Put()) && request) {
    request->SetDword(u"dwLocal_timestamp", StoredTimeStamp());
    request->SetWord(u"wNumber", 0);
    CBuffer bytes(cookie.constData(), DWORD(cookie.size()));
    request->SetMem(u"strCookie", bytes.GetBuffer());
    hr = SendData<CBuddyListCodec>(request.get(), this);
  }
  if (FAILED(hr)) FinishBuddies(CallbackResult::Failed, nullptr);
  return hr;
}

HRESULT CAccountList::OnBuddyPage(IBaseData* reply) {
  // A reply without a return code reads as 0xFFFFFFFF and ends the download as a server error.
  const DWORD code = DwordOf(reply, u"dwRet_code", 0xFFFFFFFF);
  if (code != 0) {
    ComPtr<IBaseData> result;
    if (BaseData::CreateData(result.Put())) {
      // The code and message are renamed to the fields that CSReply::LogCallbackResult and the
      // waiting sinks' result data use.
      result->SetDword(u"@CallbackResult_dwRetCode", code);
      BaseData::CopyValue(reply, result.get(), u"strRet_message", u"@CallbackResult_strFailPrompt");
    }
    FinishBuddies(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  // Each page overwrites the stamp, so the one stored at the end is that of the last page.
  m_serverTimeStamp = DwordOf(reply, u"dwServer_timestamp", 0);
  ComPtr<IBaseArray> buddies;
  // A page without a buddy array ends the download as a success with the records gathered so far;
  // its continuation flag is not looked at.
  if (FAILED(reply->GetArray(u"arrayBuddy", buddies.Put())) || !buddies) {
    FinishBuddies(CallbackResult::Success, nullptr);
    return S_OK;
  }
  for (const ComPtr<IBaseData>& record : RecordsOf(buddies.get())) m_buddyRecords.push_back(record);
  BYTE more = 0;
  // A missing flag becomes 0xFF, which is neither 0 (last page) nor 1 (more pages) and so ends in
  // the failure branch below.
  if (FAILED(reply->GetByte(u"cGet_flag", &more))) more = 0xFF;
  if (more == 0) {
    FinishBuddies(CallbackResult::Success, nullptr);
  } else if (more == 1) {
    // Counts the pages that announce another one, which bounds a server that never says it is
    // done. With a limit of 100, pages 1 to 99 each lead to a further request, and page 100 ends
    // the download as failed if it still asks for more.
    if (++m_pageCount >= kMaxPages) {
      TextLog::Write(TextLog::kNormal, u"CAccountList", u"UpdateList的时候server超过了100次都没有返回"_s);
      FinishBuddies(CallbackResult::Failed, nullptr);
      return S_OK;
    }
    CBuffer cookie;
    // Without a cookie the next page cannot be asked for, so what has arrived is taken as the
    // whole list.
    if (!BaseData::GetMem(reply, u"strCookie", cookie) || cookie.IsEmpty()) {
      FinishBuddies(CallbackResult::Success, nullptr);
      return S_OK;
    }
    (void)SendBuddyPage(cookie.ToByteArray());
  } else {
    // A flag the client does not know: nothing says whether more pages follow.
    FinishBuddies(CallbackResult::Failed, nullptr);
  }
  return S_OK;
}

// The single end of a buddy download, whatever its outcome. The order matters: state is reset,
// then on success the stamp is stored and the list announced, then the waiters are completed, and
// last the end is announced, also after a failure.
void CAccountList::FinishBuddies(LONG code, IBaseData* data) {
  if (code != CallbackResult::Success) TextLog::Assert(u"更新列表失败？！"_s);
  m_pageCount = 0;
  // Taking the records out empties the member for every outcome. A failed download publishes
  // nothing, and a new one started from a call-back below begins without old pages.
  std::vector<ComPtr<IBaseData>> records;
  records.swap(m_buddyRecords);
  if (code == CallbackResult::Success) {
    // Every page has arrived: only now the time stamp moves on and the list is announced.
    StoreTimeStamp(m_serverTimeStamp);
    const DWORD self = OwnUin();
    ComPtr<IBaseArray> list, uins;
    if (BaseData::CreateArray(list.Put()) && BaseData::CreateArray(uins.Put())) {
      for (const ComPtr<IBaseData>& record : records) {
        BYTE type = 0;
        const DWORD uin = DwordOf(record.get(), u"dwBuddy_Uin", 0);
        // Only records of type 1 other than the account itself are published. With own number
        // 10001, the records 10001 (type 1), 20002 (type 1) and 30003 (type 4) leave just 20002 in
        // both arrays.
        if (FAILED(record->GetByte(u"cBuddy_type", &type)) || type != 1 || uin == self) continue;
        ComPtr<IBaseData> element;
        if (FAILED(list->CreateData(element.Put())) || !element) continue;
        element->SetDword(u"dwUin", uin);
        // A buddy without a folder number is put in folder 1.
        element->SetDword(u"dwFolderID", DwordOf(record.get(), u"dwFolderID", 1));
        (void)uins->AddDword(uin);
      }
      Announce<IIMListUpdateSink>(
          [&](IIMListUpdateSink* sink) { sink->OnListUpdate(AccountListKind::kBuddies, list.get()); });
      // The same account numbers are used to fetch the buddies' current mini-blog entries; no sink
      // is passed, so this download does not wait for them.
      if (const auto miniBlog = FindService<IMiniBlog2Mgr>(m_services))
        (void)miniBlog->FetchCurrentMB(uins.get(), nullptr);
    }
  }
  // Complete clears the busy mark before it calls the sinks, so a sink may start the next download
  // from here. That download's first request can then go out before the end of this one is
  // announced.
  m_buddySinks.Complete(code, data);
  Announce<IIMListUpdateSink>([](IIMListUpdateSink* sink) { sink->OnListUpdateEnd(AccountListKind::kBuddies); });
  TextLog::Write(TextLog::kNormal, u"帐号列表",
                 u"更新帐号列表动作结束 结果：[%1]"_s.arg(code == CallbackResult::Success ? u"成功"_s : u"失败"_s));
}

// ---- channel and group lists -----------------------------------------------------------

HRESULT CAccountList::UpdateChannelList(ISinkHelper* sink) {
  // The sink joins before the busy test, so the same code serves a caller who starts the download
  // and one who finds it running. A null sink is not kept, and a sink already waiting is not added
  // twice.
  if (sink && std::none_of(m_channelWaiters.begin(), m_channelWaiters.end(),
                           [sink](const ComPtr<ISinkHelper>& held) { return held.get() == sink; }))
    m_channelWaiters.emplace_back(sink);
  if (m_channelBusy) {
    TextLog::Write(TextLog::kNormal, u"CAccountList", u"嘘,正在更新频道UpdateChannelList..."_s);
    return S_OK;
  }
  TextLog::Write(TextLog::kNormal, u"CAccountList", u"更新频道UpdateChannelList"_s);
  ComPtr<IBaseData> request;
  HRESULT hr = E_FAIL;
  if (CsCmd::MakeCmdData(kRoomCommand, kChannelListSubCommand, request.Put()) && request) {
    request->SetByte(u"btChnlType", 0);
    request->SetDword(u"dwFromUin", OwnUin());
    hr = SendData<CChannelListCodec>(request.get(), this);
  }
  if (FAILED(hr)) {
    // The callers hear the failure from the result; nobody stays waiting.
    m_channelWaiters.clear();
    return hr;
  }
  // Marked busy only after the request went out, so a failed send leaves the next call free to try
  // again.
  m_channelBusy = true;
  return hr;
}

// Ends the channel stage with an error or a time-out. The waiters are taken out and the busy mark
// cleared before any is called, so a call-back may ask for the list again. No OnListUpdateEnd is
// announced from here, unlike the end of the group stage.
void CAccountList::FailChannel(LONG code, IBaseData* data) {
  std::vector<ComPtr<ISinkHelper>> waiting;
  waiting.swap(m_channelWaiters);
  m_channelBusy = false;
  for (const ComPtr<ISinkHelper>& sink : waiting) (void)sink->OnResult(code, data);
}

HRESULT CAccountList::OnChannelReply(IBaseData* reply) {
  const DWORD code = DwordOf(reply, u"dwRetCode", 0xFFFFFFFF);
  // Stays null when the reply has no channel array; LogRecords then prints only the return code.
  ComPtr<IBaseArray> channels;
  (void)reply->GetArray(u"wChnlNum", channels.Put());
  LogRecords(u"_LogUpdateGroupFolder拉取群的分组"_s, code, channels.get());
  if (code != 0) {
    DWORD ignored = 0;
    const ComPtr<IBaseData> result = UnpackCallbackResult(reply, &ignored);
    FailChannel(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  QString groupBoxUrl;
  (void)BaseData::GetStr(reply, u"strGroupBoxUrl", groupBoxUrl);
  // The group manager gets the whole reply, not just the array, and gets it before the group list
  // is requested.
  if (const auto groups = FindService<IGroupMgr>(m_services)) (void)groups->SaveChannelList(reply);
  // The callers now wait for the group list.
  std::vector<ComPtr<ISinkHelper>> waiting;
  waiting.swap(m_channelWaiters);
  m_channelBusy = false;
  // Must be read before the loop, because Add marks the list busy. Read afterwards, it would
  // always be true once a caller was moved over, and the group request would never be sent.
  const bool joined = m_groupSinks.IsBusy();
  for (const ComPtr<ISinkHelper>& sink : waiting) m_groupSinks.Add(sink.get());
  // The moved callers are already in m_groupSinks, so a failed send reaches them through
  // FinishGroups. If a group download was running, they share its result and nothing is sent.
  if (!joined && FAILED(StartGroupFetch())) FinishGroups(CallbackResult::Failed, nullptr);
  return S_OK;
}

// Sends the request but leaves failures to the caller, which has to finish the waiters itself.
HRESULT CAccountList::StartGroupFetch() {
  TextLog::Write(TextLog::kNormal, u"CAccountList", u"更新群列表_DoUpdateGroupList"_s);
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kRoomCommand, kGroupListSubCommand, request.Put()) || !request) return E_FAIL;
  request->SetDword(u"dwFromUin", OwnUin());
  const HRESULT hr = SendData<CGroupListCodec>(request.get(), this);
  // The null sink only sets the busy mark. It is needed when the channel download had no waiting
  // sinks, since nothing else would then show that a group request is under way.
  if (SUCCEEDED(hr)) m_groupSinks.Add(nullptr);
  return hr;
}

// Turns the flat reply into one element per group and publishes it. The result data with the
// server's code and message goes to the waiters on success as well as on an error.
HRESULT CAccountList::OnGroupReply(IBaseData* reply) {
  DWORD code = 0;
  const ComPtr<IBaseData> result = UnpackCallbackResult(reply, &code);
  ComPtr<IBaseArray> records;
  (void)reply->GetArray(u"wClassNum", records.Put());
  LogRecords(u"_LogUpdateGroupList拉取群列表"_s, code, records.get());
  if (code != 0) {
    FinishGroups(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  ComPtr<IBaseArray> list, toFetch;
  if (!records || !BaseData::CreateArray(list.Put()) || !BaseData::CreateArray(toFetch.Put())) {
    FinishGroups(CallbackResult::Failed, result.get());
    return S_OK;
  }
  // Without the head service the list still counts; only the head checks are left out.
  const auto heads = FindService<ICustomGroupHeadEx>(m_services);
  // The server sends one record per pairing of group and channel, and the map folds them by group
  // number. Records (5, channel 1), (5, channel 2) and (7, channel 1) give two elements: group 5
  // with two entries in "arrChnlAndPrio" and group 7 with one.
  std::map<DWORD, ComPtr<IBaseData>> groups;
  UINT headsToFetch = 0;
  for (const ComPtr<IBaseData>& record : RecordsOf(records.get())) {
    const DWORD group = DwordOf(record.get(), u"dwClassUIN", 0);
    if (group == 0) continue;
    // A reference into the map, so creating the element below also fills the slot that later
    // records of the same group find.
    ComPtr<IBaseData>& element = groups[group];
    if (!element) {
      // Group-wide fields come from the first record of a group only; later records add just their
      // channel. This also means that the head service is asked once per group.
      if (FAILED(list->CreateData(element.Put())) || !element) continue;
      IBaseData* source = record.get();
      BaseData::CopyValue(source, element.get(), u"dwClassUIN", u"dwGroupUin");
      BaseData::CopyValue(source, element.get(), u"strClassName", u"strGroupName");
      BaseData::CopyValue(source, element.get(), u"dwClassOwner", u"cIsOwner");
      BaseData::CopyValue(source, element.get(), u"dwSeq", u"dwGroupInfoSeq");
      // The head number is stored under two names; "dwGroupFaceCust" is the one read back for the
      // head service below.
      BaseData::CopyValue(source, element.get(), u"dwClassHead", u"dwGroupHead");
      BaseData::CopyValue(source, element.get(), u"dwClassHead", u"dwGroupFaceCust");
      BaseData::CopyValue(source, element.get(), u"dwPermissionFlg", u"dwPermissionFlg");
      BaseData::CopyValue(source, element.get(), u"btGroupMemberFlg", u"btGroupMemberFlg");
      BOOL mustFetch = FALSE;
      if (heads &&
          SUCCEEDED(heads->SetServerHeadId(group, DwordOf(element.get(), u"dwGroupFaceCust", 0), &mustFetch)) &&
          mustFetch) {
        (void)toFetch->AddDword(group);
        ++headsToFetch;
      }
    }
    ComPtr<IBaseArray> channels;
    // The first record of a group creates the array, later ones find it and append to it.
    if (FAILED(element->GetArray(u"arrChnlAndPrio", channels.Put())) || !channels)
      (void)element->CreateArray(u"arrChnlAndPrio", channels.Put());
    ComPtr<IBaseData> channel;
    if (channels && SUCCEEDED(channels->CreateData(channel.Put())) && channel) {
      BaseData::CopyValue(record.get(), channel.get(), u"dwChnlUIN", u"dwChannelUin");
      BaseData::CopyValue(record.get(), channel.get(), u"dwClassPriority", u"dwClassPriority");
    }
  }
  Announce<IIMListUpdateSink>(
      [&](IIMListUpdateSink* sink) { sink->OnListUpdate(AccountListKind::kGroups, list.get()); });
  // Fetched after the list is announced, in one call for all groups whose head the service asked
  // for, and not at all when there are none.
  if (heads && headsToFetch > 0) (void)heads->FetchMany(toFetch.get(), nullptr, nullptr);
  FinishGroups(CallbackResult::Success, result.get());
  return S_OK;
}

// Ends the group stage for callers who came through UpdateChannelList as well: they are completed
// first, then the end is announced and the outcome logged.
void CAccountList::FinishGroups(LONG code, IBaseData* data) {
  m_groupSinks.Complete(code, data);
  Announce<IIMListUpdateSink>([](IIMListUpdateSink* sink) { sink->OnListUpdateEnd(AccountListKind::kGroups); });
  CSReply::LogCallbackResult(code, u"ALLog", u"拉群列表"_s, data);
}

// ---- discussion list ---------------------------------------------------------------------

HRESULT CAccountList::UpdateDicussList(ISinkHelper* sink) {
  // While a request is under way the caller only joins it and hears its result.
  if (m_discussSinks.IsBusy()) {
    m_discussSinks.Add(sink);
    return S_OK;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kDiscussCommand, kDiscussListSubCommand, request.Put()) || !request) return E_FAIL;
  request->SetDword(u"dwFromUin", OwnUin());
  const HRESULT hr = SendData<CDiscussListCodec>(request.get(), this);
  // The sink is added only after a successful send, unlike in UpdateList. A caller whose request
  // did not go out learns it from the returned failure alone, and its sink is not called.
  if (SUCCEEDED(hr)) m_discussSinks.Add(sink);
  return hr;
}

// Same course as the group reply, but the list is flat: one element per record, with no folding
// and no channels.
HRESULT CAccountList::OnDiscussReply(IBaseData* reply) {
  DWORD code = 0;
  const ComPtr<IBaseData> result = UnpackCallbackResult(reply, &code);
  if (code != 0) {
    FinishDiscussions(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  ComPtr<IBaseArray> records, list;
  // A reply with code 0 but without the array counts as Failed, not as an empty list, so no sink
  // is told that all discussions are gone.
  if (FAILED(reply->GetArray(u"wClassNum", records.Put())) || !records || !BaseData::CreateArray(list.Put())) {
    FinishDiscussions(CallbackResult::Failed, result.get());
    return S_OK;
  }
  // Since the element is created before the number is checked, listeners must expect elements
  // without "dwGroupUin".
  for (const ComPtr<IBaseData>& record : RecordsOf(records.get())) {
    ComPtr<IBaseData> element;
    if (FAILED(list->CreateData(element.Put())) || !element) continue;
    if (DwordOf(record.get(), u"dwUIN", 0) == 0) continue;  // an empty element keeps its place
    BaseData::CopyValue(record.get(), element.get(), u"dwUIN", u"dwGroupUin");
    BaseData::CopyValue(record.get(), element.get(), u"strName", u"strGroupName");
    BaseData::CopyValue(record.get(), element.get(), u"isOwner", u"cIsOwner");
    BaseData::CopyValue(record.get(), element.get(), u"dwSeq", u"dwGroupInfoSeq");
  }
  Announce<IIMListUpdateSink>(
      [&](IIMListUpdateSink* sink) { sink->OnListUpdate(AccountListKind::kDiscussions, list.get()); });
  FinishDiscussions(CallbackResult::Success, result.get());
  return S_OK;
}

// Completes the waiters before the end is announced, so a waiter may already have started the next
// request when OnListUpdateEnd goes out.
void CAccountList::FinishDiscussions(LONG code, IBaseData* data) {
  m_discussSinks.Complete(code, data);
  Announce<IIMListUpdateSink>([](IIMListUpdateSink* sink) { sink->OnListUpdateEnd(AccountListKind::kDiscussions); });
  CSReply::LogCallbackResult(code, u"ALLog", u"拉讨论组列表"_s, data);
}

// ---- replies and time-outs -------------------------------------------------------------

HRESULT CAccountList::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply) return E_INVALIDARG;
  // The reply is matched by the numbers in the request, not by its own. The buddy command is
  // recognised by the command alone, while the channel and group lists share kRoomCommand and need
  // the sub-command to tell them apart.
  const WORD command = WordOf(request, u"wCsCmdNo:");
  const WORD sub = WordOf(request, u"wSubCmdNo:");
  if (command == kBuddyListCommand) return OnBuddyPage(reply);
  if (command == kRoomCommand && sub == kChannelListSubCommand) return OnChannelReply(reply);
  if (command == kRoomCommand && sub == kGroupListSubCommand) return OnGroupReply(reply);
  if (command == kDiscussCommand && sub == kDiscussListSubCommand) return OnDiscussReply(reply);
  // S_FALSE tells the sender that the request belongs to none of the lists.
  return S_FALSE;
}

// Ends the download that the request belongs to, so that its waiters are not left hanging and its
// busy mark is cleared.
HRESULT CAccountList::OnTimeOut(IBaseData* request) {
  const WORD command = WordOf(request, u"wCsCmdNo:");
  const WORD sub = WordOf(request, u"wSubCmdNo:");
  if (command == kBuddyListCommand) {
    // A time-out on any page drops the pages already gathered. The stored stamp has not moved, so
    // the next download asks from the same point again.
    FinishBuddies(CallbackResult::TimeOut, nullptr);
  } else if (command == kRoomCommand && sub == kChannelListSubCommand) {
    FailChannel(CallbackResult::TimeOut, nullptr);
  } else if (command == kRoomCommand && sub == kGroupListSubCommand) {
    TextLog::Write(TextLog::kNormal, u"CAccountList", u"更新群超时UpdateGroupList_OnTimeOut"_s);
    // The request itself serves as the result data here: the prompt is written into it and it is
    // handed to the waiters in place of a reply.
    request->SetStr(u"@CallbackResult_strFailPrompt", u"CAccountList::UpdateGroupList_OnTimeOut");
    FinishGroups(CallbackResult::TimeOut, request);
  } else if (command == kDiscussCommand && sub == kDiscussListSubCommand) {
    request->SetStr(u"@CallbackResult_strFailPrompt", u"CAccountList::UpdateDicussList_OnTimeOut");
    FinishDiscussions(CallbackResult::TimeOut, request);
  }
  return S_OK;
}

}  // namespace kernel
