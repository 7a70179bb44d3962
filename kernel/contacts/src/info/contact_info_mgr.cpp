/*
 * Keeps the cached contact records up to date from downloads, pushes and callers, and announces an
 * event when a merge changed something. Requests go out through SendData; OnReply and OnTimeOut
 * find the handler by the sub-command in the request, and the handler merges the records before it
 * completes the waiting sinks. Basic-information requests are told apart by a cookie, while the
 * all-buddy download is one chain of pages shared by its waiters. Face ids are passed on to the
 * custom-head manager, and rich information is left to the core. OnStart must have opened the
 * aspect before a record can be written.
 */
#include "contact_info_mgr.h"

#include "contact_codecs.h"
#include "interfaces/cfa_info.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/custom_head.h"
#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "kernel/contacts/contact_util.h"
#include "rich_info_core.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

// SetBasicInfo compares and copies just these five; other fields of its input, such as
// "@dwFaceId", do not reach the cached record that way.
constexpr const char16_t* kBasicFields[] = {u"strName", u"cGender", u"wHeadIndex", u"dwFlags", u"dwLevel"};
constexpr const char16_t kTimeStampDomain[] = u"AllBuddyInfo";
constexpr const char16_t kTimeStampName[] = u"Local_TimeStamp";

// Null when the registry service is missing or refuses the domain; reading then gives 0 and
// storing does nothing.
ComPtr<IIMRegistryKey> TimeStampDomain(const ServiceSource& services) {
  const auto registry = FindService<IIMRegistry>(services);
  ComPtr<IIMRegistryKey> key;
  if (!registry) return {};
  if (FAILED(
          registry->RegisterDomain(BStr(kTimeStampDomain).get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, key.Put())))
    return {};
  return key;
}

// A stamp that cannot be read counts as 0, and the next all-buddy request carries that 0.
DWORD StoredTimeStamp(const ServiceSource& services) {
  DWORD stamp = 0;
  const ComPtr<IIMRegistryKey> key = TimeStampDomain(services);
  if (!key || FAILED(key->GetDWord(BStr(kTimeStampName).get(), &stamp))) return 0;
  return stamp;
}

void StoreTimeStamp(const ServiceSource& services, DWORD stamp) {
  if (const ComPtr<IIMRegistryKey> key = TimeStampDomain(services))
    (void)key->SetDWord(BStr(kTimeStampName).get(), stamp);
}

ComPtr<ICustomHeadEx> CustomHeads(const ServiceSource& services) {
  const auto heads = FindService<ICustomHeadMgr>(services);
  ComPtr<ICustomHeadEx> ex;
  if (!heads || FAILED(heads.As(ex))) return {};
  return ex;
}

}  // namespace

// The push sink is made without a target; OnStart binds it, once the aspect and the core are there
// to take a push.
CContactInfoMgr::CContactInfoMgr(ServiceSource services)
    : m_services(std::move(services)), m_pushSink(CCSReceiverSinkAdapter<CContactInfoMgr>::Make()) {}

CContactInfoMgr::~CContactInfoMgr() {
  // Unbound first, so that no push reaches a manager whose core is already gone. The core goes
  // next, since it was given a pointer to this object.
  m_pushSink->Unbind();
  m_core.reset();
  m_allBuddyWaiters.Cancel();
  m_basicWaiters.Clear();
}

// ---- IIMComponent ----

HRESULT CContactInfoMgr::OnStart() {
  m_aspect = OpenContactAspect(m_services, u"IMInfo");
  if (!m_aspect) return E_FAIL;
  if (!m_core) {
    // A repeated start keeps the core it has. A start after a stop ends here, before the push sink
    // is bound again.
    if (m_coreRetired) return E_FAIL;
    m_core.reset(new (std::nothrow) CContactInfoCore(this, m_services));
    if (!m_core) {
      m_coreRetired = true;
      return E_FAIL;
    }
  }
  m_pushSink->Bind(this, &CContactInfoMgr::OnInfoPush);
  return S_OK;
}

HRESULT CContactInfoMgr::OnStop() {
  // From here on the rich-information calls return E_FAIL. The aspect stays open, so cached
  // records can still be read.
  m_core.reset();
  m_coreRetired = true;
  m_pushSink->Unbind();
  return S_OK;
}

HRESULT CContactInfoMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_INVALIDARG);
}

// ---- the cache ----

HRESULT CContactInfoMgr::SetBasicInfo(DWORD uin, IBaseData* data) {
  // A contact not cached yet gets its record here. Any failure, also the E_PENDING of a manager
  // without an aspect, is returned as E_OUTOFMEMORY.
  ComPtr<IBaseData> record;
  if (FAILED(GetOrCreateInfo(uin, record.Put())) || !record) return E_OUTOFMEMORY;
  bool equal = true;
  // One differing field is enough: the remaining ones are then not compared, and all five are
  // copied.
  for (const char16_t* name : kBasicFields) equal = equal && BaseData::IsValueEqual(record.get(), data, name, name);
  // Returning here keeps a repeated download from announcing contacts that did not change.
  if (equal) return S_OK;
  for (const char16_t* name : kBasicFields) (void)BaseData::CopyValue(data, record.get(), name, name);
  (void)PutInfo(uin, record.get());
  AnnounceContactEvent(ContactIMInfoEvent::Info, uin);
  return S_OK;
}

HRESULT CContactInfoMgr::GetOrCreateInfo(DWORD uin, IBaseData** record) {
  // E_PENDING tells a caller that the aspect is not open yet, as opposed to a record that could
  // not be made.
  if (!m_aspect) return E_PENDING;
  ComPtr<IBaseData> held = RecordForWriting(m_aspect.get(), uin);
  if (!held) return E_OUTOFMEMORY;
  // The caller receives a reference of its own and must release it. With a null pointer the call
  // just makes sure that the record exists.
  if (record) *record = held.Detach();
  return S_OK;
}

HRESULT CContactInfoMgr::PutInfo(DWORD uin, IBaseData* record) {
  if (!record) return E_INVALIDARG;
  if (!m_aspect) return E_FAIL;
  return m_aspect->SetData(uin, record);
}

HRESULT CContactInfoMgr::SetHeadIndex(DWORD uin, WORD index) {
  if (!m_aspect) return S_FALSE;
  ComPtr<IBaseData> record;
  // Unlike SetBasicInfo this creates no record: for a contact that is not cached the answer is
  // S_FALSE and nothing changes.
  if (m_aspect->GetData(uin, record.Put()) != S_OK || !record) return S_FALSE;
  // The type is checked first because a missing field would read as 0 and pass for an index of 0
  // that was already stored.
  if (HasType(record.get(), u"wHeadIndex", BVT_WORD) && ReadWord(record.get(), u"wHeadIndex", 0) == index) return S_OK;
  (void)record->Remove(u"wHeadIndex", 0);
  // The change is made in the record that GetData returned, so the aspect is told by SetModified
  // and not given the record again.
  record->SetWord(u"wHeadIndex", index);
  (void)m_aspect->SetModified();
  AnnounceContactEvent(ContactIMInfoEvent::Info, uin);
  return S_OK;
}

HRESULT CContactInfoMgr::GetContactInfo(DWORD uin, LONG, IBaseData** data) {
  if (!data) return E_INVALIDARG;
  *data = nullptr;
  ComPtr<IBaseData> record;
  if (!m_aspect || m_aspect->GetData(uin, record.Put()) != S_OK || !record) return E_FAIL;
  // Callers get a copy, so that what they do to it does not alter the cached record or bypass the
  // change event.
  ComPtr<IBaseData> copy = NewData();
  if (!copy) return E_OUTOFMEMORY;
  (void)record->CopyTo(copy.get());
  *data = copy.Detach();
  return S_OK;
}

HRESULT CContactInfoMgr::IsReady(LONG* ready) {
  if (!ready) return E_INVALIDARG;
  *ready = 1;
  return S_OK;
}

// Translates one downloaded record into the field names of the cache, for example dwFlag to
// dwFlags, then hands it to SetBasicInfo and to the custom-head manager.
void CContactInfoMgr::MergeListRecord(IBaseData* element) {
  ComPtr<IBaseData> info = NewData();
  if (!element || !info) return;
  const DWORD uin = ReadDword(element, u"dwBuddy_Uin", 0);
  (void)BaseData::CopyValue(element, info.get(), u"dwBuddy_Uin", u"dwUin");
  (void)BaseData::CopyValue(element, info.get(), u"dwFace", u"@dwFaceId");
  (void)BaseData::CopyValue(element, info.get(), u"strName", u"strName");
  (void)BaseData::CopyValue(element, info.get(), u"dwFlag", u"dwFlags");
  (void)BaseData::CopyValue(element, info.get(), u"dwLevel", u"dwLevel");
  // 2 stays 2; any other value, and a missing field, becomes 1.
  info->SetByte(u"cGender", ReadByte(element, u"cGender", 0) == 2 ? 2 : 1);
  const DWORD face = ReadDword(element, u"dwFace", 0);
  // Face ids up to kMaxSystemFace are themselves the head index. A larger one names a custom head,
  // and the index becomes 0.
  info->SetWord(u"wHeadIndex", face <= kMaxSystemFace ? WORD(face) : WORD(0));
  (void)SetBasicInfo(uin, info.get());
  // Comes after SetBasicInfo: OnContactFaceInfo sets the head index again, which works on an
  // existing record and, finding the same index, announces nothing. TRUE marks a batch, so a long
  // list does not start a download per contact.
  if (const ComPtr<ICustomHeadEx> heads = CustomHeads(m_services))
    (void)heads->OnContactFaceInfo(uin, info.get(), TRUE);
}

HRESULT CContactInfoMgr::MergeRichInfo(DWORD uin, IBaseData* data) {
  ComPtr<IBaseData> record;
  if (FAILED(GetOrCreateInfo(uin, record.Put())) || !record) return E_OUTOFMEMORY;
  if (!data) return E_INVALIDARG;
  ComPtr<IBaseData> face;
  // The face id is set aside for the custom-head manager and taken out of `data`, so the loop
  // below does not copy it into the cached record. The caller's record is changed by this, and a
  // wHeadIndex it already had is replaced by the one derived from the face id.
  if (HasType(data, u"@dwFaceId", BVT_DWORD)) {
    const DWORD faceId = ReadDword(data, u"@dwFaceId", 0);
    face = NewData();
    if (face) face->SetDword(u"@dwFaceId", faceId);
    (void)data->Remove(u"@dwFaceId", 0);
    (void)data->Remove(u"wHeadIndex", 0);
    data->SetWord(u"wHeadIndex", faceId <= kMaxSystemFace ? WORD(faceId) : WORD(0));
  }
  bool changed = false;
  INT count = 0;
  (void)data->GetCount(&count);
  // Walks the fields that were received; cached fields that `data` does not mention keep their
  // values.
  for (INT i = 0; i < count; ++i) {
    BStr name;
    if (FAILED(data->GetName(i, name.Put())) || name.IsNull()) continue;
    if (BaseData::IsValueEqual(record.get(), data, name.get(), name.get())) continue;
    if (BaseData::CopyValue(data, record.get(), name.get(), name.get())) changed = true;
  }
  // One event covers the whole merge, however many fields changed, and a merge without changes is
  // silent.
  if (changed) {
    (void)PutInfo(uin, record.get());
    AnnounceContactEvent(ContactIMInfoEvent::Info, uin);
  }
  if (face) {
    // FALSE means no batch: the custom-head manager may start fetching this one picture at once.
    if (const ComPtr<ICustomHeadEx> heads = CustomHeads(m_services))
      (void)heads->OnContactFaceInfo(uin, face.get(), FALSE);
  }
  // IsCFA reads dwFlags from the cached record, so the question has to come after the merge to see
  // flags that have just arrived.
  if (ContactUtil::IsCFA(m_services, uin)) {
    if (const auto cfa = FindService<ICFAInfo>(m_services)) (void)cfa->UpdateCFACode(uin, nullptr);
  }
  return S_OK;
}

// ---- basic information (17/0) ----

HRESULT CContactInfoMgr::RequestBasicInfo(IBaseArray* uins, IKeyedSinkBase* sink, DWORD* cookie) {
  if (!uins) return E_INVALIDARG;
  ComPtr<IBaseArray> list;
  // Buddies, the user's own Uin and duplicates are taken out. If nobody is left, no packet is sent
  // and the caller gets E_INVALIDARG.
  if (FAILED(ContactUtil::FilterNonBuddies(m_services, TRUE, uins, list.Put())) || !list) return E_INVALIDARG;
  const DWORD next = m_nextCookie;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kInfoCommand, kBasicInfoSub, request.Put()) || !request) return E_FAIL;
  request->SetArray(u"arrayIDList", list.get());
  // The codec describes arrayIDList alone, so the cookie is not part of the packet body. The reply
  // and time-out handlers read it back from the request record to find the waiters.
  request->SetDword(u"dwCookie", next);
  if (FAILED(SendData<CCSBasicInfoCodec>(request.get(), this))) {
    InfoLog::Assert(u"send fail"_s);
    return E_FAIL;
  }
  if (cookie) *cookie = next;
  // The sink is stored and the number used up only after a successful send. Two requests that go
  // out get cookies 0 and 1; a failed one between them takes no number.
  m_basicWaiters.AddSink(next, sink);
  ++m_nextCookie;
  return S_OK;
}

// Only the caller's sink goes, without a call; other callers' requests go on.
HRESULT CContactInfoMgr::CancelBasicInfoRequests(IKeyedSinkBase* sink) {
  if (sink) m_basicWaiters.RemoveSinkEverywhere(sink);
  return S_OK;
}

HRESULT CContactInfoMgr::OnBasicInfoReply(IBaseData* reply, IBaseData* request) {
  // Without the cookie there is no telling which waiters the reply belongs to, so none are
  // completed.
  if (!HasType(request, u"dwCookie", BVT_DWORD)) return E_FAIL;
  const DWORD cookie = ReadDword(request, u"dwCookie", 0);
  // A reply that lacks the code reads as 0xFFFFFFFF and is handled as a refusal.
  if (ReadDword(reply, u"dwRet_code", 0xFFFFFFFF) != 0) {
    FinishBasicInfo(CallbackResult::Failed, cookie);
    return S_OK;
  }
  ComPtr<IBaseArray> records;
  if (reply && SUCCEEDED(reply->GetArray(u"arrayBasicInfo", records.Put())) && records) {
    UINT count = 0;
    (void)records->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> element;
      if (SUCCEEDED(records->GetData(i, element.Put())) && element) MergeListRecord(element.get());
    }
  }
  // Completed after the merge, so that a sink asking for a contact in its callback finds the new
  // record. A reply with code 0 and no array also counts as success.
  FinishBasicInfo(CallbackResult::Success, cookie);
  return S_OK;
}

HRESULT CContactInfoMgr::OnBasicInfoTimeOut(IBaseData* request) {
  if (!HasType(request, u"dwCookie", BVT_DWORD)) {
    InfoLog::Assert(u"no cookie?!"_s);
    return E_FAIL;
  }
  FinishBasicInfo(CallbackResult::TimeOut, ReadDword(request, u"dwCookie", 0));
  return S_OK;
}

void CContactInfoMgr::FinishBasicInfo(LONG code, DWORD cookie) {
  if (code != CallbackResult::Success) InfoLog::Assert(u"Fail"_s);
  // Ends the waiters of this one cookie; requests under other cookies go on.
  m_basicWaiters.CompleteKey(code, cookie, nullptr);
}

// ---- all-buddy information (17/1) ----

HRESULT CContactInfoMgr::RequestAllBuddyInfo(LONG, ISinkHelper* sink) {
  // A download already under way is shared: the sink waits for its end, and S_FALSE says that no
  // new request was sent.
  if (m_allBuddyWaiters.Join(sink)) return S_FALSE;
  // A time left over from an earlier chain would be kept, because OnAllBuddyReply sets it only
  // while it is empty.
  m_chainTimeStamp.reset();
  if (FAILED(SendAllBuddyPage(nullptr))) return E_FAIL;
  if (sink) m_allBuddyWaiters.Add(sink);
  return S_OK;
}

// The argument is not looked at: the download is given up for all waiters, not just for the
// caller's sink.
HRESULT CContactInfoMgr::CancelAllBuddyInfoRequest(ISinkHelper*) {
  // Every waiter still hears once: cancelled.
  m_allBuddyWaiters.Cancel();
  m_chainTimeStamp.reset();
  return S_OK;
}

HRESULT CContactInfoMgr::SendAllBuddyPage(IBuffer* cookie) {
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kInfoCommand, kAllBuddyInfoSub, request.Put()) || !request) return E_FAIL;
  // Each page of a chain repeats the same stored stamp, since the new one is written at the end.
  // The first page goes out with a null cookie, later ones with the cookie of the page before.
  request->SetDword(u"dwLocal_timestamp", StoredTimeStamp(m_services));
  request->SetWord(u"wNumber", 0);
  request->SetMem(u"strCookie", cookie);
  const HRESULT hr = SendData<CCSAllBuddyInfoCodec>(request.get(), this);
  if (FAILED(hr)) {
    // A first page that cannot go out leaves nobody waiting: the caller hears E_FAIL.
    FinishAllBuddy(CallbackResult::Failed, nullptr);
    return hr;
  }
  return S_OK;
}

HRESULT CContactInfoMgr::OnAllBuddyReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) {
    FinishAllBuddy(CallbackResult::Failed, nullptr);
    return E_INVALIDARG;
  }
  // Ends the download as a server error and hands the server's message to the waiters under the
  // name they read the prompt from.
  const auto refused = [&] {
    ComPtr<IBaseData> result = NewData();
    if (result) (void)BaseData::CopyValue(reply, result.get(), u"strRet_message", u"@CallbackResult_strFailPrompt");
    FinishAllBuddy(CallbackResult::ServerError, result.get());
  };
  if (ReadDword(reply, u"dwRet_code", 0xFFFFFFFF) != 0) {
    refused();
    return S_OK;
  }
  // Kept from the first page. If page one says 1000 and page two 1005, 1000 is stored, so a change
  // made on the server at 1003 is still newer than the stamp.
  if (!m_chainTimeStamp) m_chainTimeStamp = ReadDword(reply, u"dwServer_timestamp", 0);
  // 0, also read when the field is missing, ends the chain without looking at records; 1 means
  // that records follow; other values are treated as a refusal.
  switch (ReadByte(reply, u"cGet_flag", 0)) {
    case 0:
      FinishAllBuddy(CallbackResult::Success, nullptr);
      return S_OK;
    case 1:
      break;
    default:
      refused();
      return S_OK;
  }
  ComPtr<IBaseArray> buddies;
  if (FAILED(reply->GetArray(u"arrayBuddy", buddies.Put())) || !buddies) {
    FinishAllBuddy(CallbackResult::Success, nullptr);
    return S_OK;
  }
  // No count is asked for: the first index that yields no element ends the loop.
  for (UINT i = 0;; ++i) {
    ComPtr<IBaseData> element;
    if (FAILED(buddies->GetData(i, element.Put())) || !element) break;
    MergeListRecord(element.get());
  }
  CBuffer cookie;
  // A cookie that is not empty means more pages. The waiters then stay, and the reply to the next
  // page carries on from here.
  if (BaseData::GetMem(reply, u"strCookie", cookie) && !cookie.IsEmpty()) {
    // No finish is needed on failure, because SendAllBuddyPage has already ended the download for
    // the waiters.
    if (FAILED(SendAllBuddyPage(cookie.GetBuffer()))) return E_FAIL;
    return S_OK;
  }
  FinishAllBuddy(CallbackResult::Success, nullptr);
  return S_OK;
}

void CContactInfoMgr::FinishAllBuddy(LONG code, IBaseData* data) {
  // The time stamp moves only when every page has arrived, so that a failed page is asked
  // for again by the next download.
  if (code == CallbackResult::Success && m_chainTimeStamp) StoreTimeStamp(m_services, *m_chainTimeStamp);
  m_chainTimeStamp.reset();
  m_allBuddyWaiters.Complete(code, data);
}

// ---- replies, time-outs, pushes ----

HRESULT CContactInfoMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) {
    InfoLog::Assert(u"invalid arg"_s);
    return E_INVALIDARG;
  }
  if (ReadWord(request, u"wCsCmdNo:", 0) == kInfoCommand) {
    // The fallback must not be 0: that is kBasicInfoSub, and a request without a sub-command would
    // be taken for basic information.
    switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
      case kBasicInfoSub:
        return OnBasicInfoReply(reply, request);
      case kAllBuddyInfoSub:
        return OnAllBuddyReply(reply, request);
      default:
        break;
    }
  }
  InfoLog::Assert(u"unhandle"_s);
  return E_FAIL;
}

HRESULT CContactInfoMgr::OnTimeOut(IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:", 0) == kInfoCommand) {
    switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
      case kBasicInfoSub:
        return OnBasicInfoTimeOut(request);
      case kAllBuddyInfoSub:
        // One page that times out ends the whole chain; records merged from earlier pages stay in
        // the cache.
        FinishAllBuddy(CallbackResult::TimeOut, nullptr);
        return S_OK;
      default:
        break;
    }
  }
  InfoLog::Assert(u"unhandle"_s);
  return E_FAIL;
}

HRESULT CContactInfoMgr::OnInfoPush(DWORD subCommand, IBaseData*, IBuffer* body) {
  if (subCommand != kInfoPush) {
    InfoLog::Assert(u"你也不该来！"_s);
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<CCSContactInfoPushCodec>(codec.Put())) || !codec) return E_OUTOFMEMORY;
  ComPtr<IBaseData> push;
  const HRESULT hr = codec->Decode(body, push.Put(), nullptr);
  if (FAILED(hr) || !push) return FAILED(hr) ? hr : E_FAIL;
  // Type 1 makes the user's own rich information load again, with no sink because nobody asked for
  // it. Other types are accepted and ignored.
  if (ReadByte(push.get(), u"cType", 0) == 1) (void)UpdateRichInfo(ContactUtil::GetSelfUin(m_services), nullptr);
  return S_OK;
}

// ---- rich information, forwarded to the core ----

HRESULT CContactInfoMgr::UpdateRichInfo(DWORD uin, IKeyedSinkBase* sink) {
  // The core is missing before the first successful start and after a stop; these four calls then
  // fail without waiting sinks being touched here.
  return m_core ? m_core->UpdateRichInfo(uin, sink) : E_FAIL;
}
HRESULT CContactInfoMgr::CancelUpdateRichInfo(IKeyedSinkBase* sink) {
  return m_core ? m_core->CancelUpdateRichInfo(sink) : E_FAIL;
}
HRESULT CContactInfoMgr::UploadSelfRichInfo(IBaseData* data, ISinkHelper* sink) {
  return m_core ? m_core->UploadSelfRichInfo(data, sink) : E_FAIL;
}
HRESULT CContactInfoMgr::CancelUploadSelfRichInfo(ISinkHelper* sink) {
  return m_core ? m_core->CancelUploadSelfRichInfo(sink) : E_FAIL;
}

}  // namespace contacts
