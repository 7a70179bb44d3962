/*
 * Fetches the full set of schema fields for a contact and uploads the user's own changed fields. A
 * fetch may take several packets: each reply is decoded, merged through the owning manager and, if
 * it brings a cookie, followed by another packet, with a count per contact limiting the chain. An
 * upload first compares the data with the cached record and sends only differences; once accepted,
 * the same wire records are decoded back into the store. Replies and timeouts arrive through the
 * adapter and end in FinishFetch or FinishUpload, which release the waiting sinks.
 */
#include "rich_info_core.h"

#include "contact_codecs.h"
#include "contact_info_mgr.h"
#include "info_common.h"
#include "kernel/contacts/contact_field_schema.h"
#include "kernel/contacts/contact_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr const char16_t kRichInfoLogTag[] = u"CILog";
// Requests and replies share these names: an array of records, each with a field number, a data
// type and a raw value.
constexpr const char16_t kFields[] = u"CSCONTACTINFO_arrFileds";
constexpr const char16_t kFieldId[] = u"CSCONTACTINFO_wFiledID";
constexpr const char16_t kFieldType[] = u"CSCONTACTINFO_cFiledDataType";
constexpr const char16_t kFieldValue[] = u"CSCONTACTINFO_bufFiledValue";
// The two arrays run in parallel: the type at an index belongs to the name at the same index.
constexpr const char16_t* kBirthday[] = {u"wBirthYear", u"cBirthMonth", u"cBirthDay"};
constexpr BYTE kBirthdayTypes[] = {BVT_WORD, BVT_BYTE, BVT_BYTE};

ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put())) return {};
  return array;
}

// Both presence and exact type count, so a month stored as a WORD makes the birthday incomplete.
bool HasWholeBirthday(IBaseData* data) {
  for (int i = 0; i < 3; ++i)
    if (!HasType(data, kBirthday[i], kBirthdayTypes[i])) return false;
  return true;
}

// The fields of `data` that differ from the user's own cached record; the birthday always
// travels whole. A birthday the caller gave only in part is dropped from `data`.
HRESULT ChangedFields(const ServiceSource& services, IBaseData* data, ComPtr<IBaseData>& changes) {
  // Without a known own number there is no cached record to compare with, so nothing can be
  // uploaded.
  const DWORD self = ContactUtil::GetSelfUin(services);
  if (self == 0) return E_FAIL;
  ComPtr<IBaseData> record;
  if (FAILED(GetStoredContactInfo(services, self, record.Put())) || !record) return E_FAIL;
  // This edits the caller's object. It comes before the comparison so that a lone year or day can
  // never reach the changes.
  if (!HasWholeBirthday(data))
    for (const char16_t* name : kBirthday) (void)data->Remove(name, 0);
  changes = NewData();
  if (!changes) return E_OUTOFMEMORY;
  INT count = 0;
  (void)data->GetCount(&count);
  for (INT i = 0; i < count; ++i) {
    BStr name;
    if (FAILED(data->GetName(i, name.Put())) || name.IsNull()) continue;
    if (!BaseData::IsValueEqual(data, record.get(), name.get(), name.get()))
      (void)BaseData::CopyValue(data, changes.get(), name.get(), name.get());
  }
  bool birthdayChanged = false;
  // If the cache holds 1990, 5, 7 and the caller gives 1990, 5, 8, only cBirthDay differs so far.
  // Finding it sets the flag, and all three parts are then copied from the caller's data.
  for (int i = 0; i < 3; ++i)
    birthdayChanged = birthdayChanged || HasType(changes.get(), kBirthday[i], kBirthdayTypes[i]);
  if (birthdayChanged)
    for (const char16_t* name : kBirthday) (void)BaseData::CopyValue(data, changes.get(), name, name);
  INT changed = 0;
  (void)changes->GetCount(&changed);
  // S_FALSE tells the caller that the data matches the cache and no packet is needed.
  return changed > 0 ? S_OK : S_FALSE;
}

// Appends the wire record of `name` to `fields`; false when the schema refuses the field.
bool AppendWireRecord(IBaseData* data, const QString& name, bool upload, IBaseArray* fields) {
  WORD id = 0;
  BYTE type = ContactFieldType::kNone;
  ComPtr<IBuffer> value;
  // A field number of 0 is treated as a refusal even if the encoder reports success.
  if (!EncodeContactField(data, name, &id, &type, value.Put(), upload) || id == 0) return false;
  ComPtr<IBaseData> record;
  if (FAILED(fields->CreateData(record.Put())) || !record) return false;
  record->SetWord(kFieldId, id);
  record->SetByte(kFieldType, type);
  record->SetMem(kFieldValue, value.get());
  return true;
}

}  // namespace

CContactInfoCore::CContactInfoCore(CContactInfoMgr* owner, ServiceSource services)
    : m_adapter(CSReplyAdapter<CContactInfoCore>::Make(this, &CContactInfoCore::OnReply, &CContactInfoCore::OnTimeOut)),
      m_owner(owner),
      m_services(std::move(services)) {}

CContactInfoCore::~CContactInfoCore() {
  // Detached before the lists are emptied, since the adapter is reference counted and its
  // callbacks point to this object.
  m_adapter->Detach();
  m_fetchWaiters.Clear();
  m_uploadWaiters.Cancel();
  m_owner = nullptr;
}

// Packets sent so far in the contact's current fetch; 0 when there is no entry, as between
// fetches.
DWORD CContactInfoCore::SendCount(DWORD uin) const {
  const auto it = m_sendCounts.find(uin);
  return it == m_sendCounts.end() ? 0 : it->second;
}

// ---- fetch (17/10) ----

HRESULT CContactInfoCore::UpdateRichInfo(DWORD uin, IKeyedSinkBase* sink) {
  // A sink that can join a fetch already running for this contact waits for that one, and no
  // further packet is sent.
  if (m_fetchWaiters.JoinKey(uin, sink)) return S_OK;
  ComPtr<IBaseArray> ids;
  if (!ContactFieldSchema::GetAllFieldIds(ids.Put()) || !ids) return E_OUTOFMEMORY;
  UINT count = 0;
  if (FAILED(ids->GetCount(&count)) || count == 0) {
    InfoLog::Assert(u"NO FIELD REQUIRED?!"_s);
    return E_INVALIDARG;
  }
  ComPtr<IBuffer> cookie;
  // The first packet has an empty cookie and the complete list of field numbers; follow-up packets
  // have the reverse.
  if (!BaseData::CreateBuffer(cookie.Put())) return E_OUTOFMEMORY;
  if (FAILED(SendFetchPacket(uin, cookie.get(), ids.get()))) {
    // The fetch never started: it must not use up the contact's packet allowance.
    m_sendCounts.erase(uin);
    InfoLog::Write(InfoLog::kNormal, kRichInfoLogTag, u"更新个人资料\t发包失败！"_s);
    InfoLog::Assert(u"SEND FAIL!"_s);
    return E_FAIL;
  }
  InfoLog::Write(InfoLog::kNormal, kRichInfoLogTag, u"更新个人资料\t发包成功！"_s);
  // The sink is registered only after a successful send, so a caller that gets E_FAIL is not also
  // called back.
  m_fetchWaiters.AddSink(uin, sink);
  return S_OK;
}

HRESULT CContactInfoCore::CancelUpdateRichInfo(IKeyedSinkBase* sink) { return m_fetchWaiters.Withdraw(sink); }

// Sends one packet of a fetch and counts it. The count before sending may be 0 to 7: the eighth
// packet finds 7 and leaves 8, and a ninth is refused.
HRESULT CContactInfoCore::SendFetchPacket(DWORD uin, IBuffer* cookie, IBaseArray* ids) {
  const DWORD count = SendCount(uin);
  if (count > c_dwMaxUpdateCount) {
    InfoLog::Assert(u"dwSendCount>c_dwMaxUpdateCount"_s);
    return E_FAIL;
  }
  if (!cookie || !ids) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kInfoCommand, kFetchRichSub, uin, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetArray(kFields, ids);
  request->SetMem(u"CS_bufCookie", cookie);
  // Raised before the send, so a failed attempt is counted too. Both callers drop the entry when
  // this method fails.
  m_sendCounts[uin] = count + 1;
  return SendData<CCSRichInfoCodec>(request.get(), m_adapter.get());
}

HRESULT CContactInfoCore::OnFetchReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result = ServerResult(reply, u"dwRetCode", u"strRetMsg");
  const DWORD uin = ReadDword(request, u"dwToUin", 0);
  // A reply with no return code reads as 0xFFFFFFFF and ends the fetch as a server error.
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    FinishFetch(CallbackResult::ServerError, uin, result.get());
    return S_OK;
  }
  ComPtr<IBaseArray> fields;
  if (FAILED(reply->GetArray(kFields, fields.Put())) || !fields) {
    // An answer without fields still ends the fetch, so its waiters hear once.
    FinishFetch(CallbackResult::Failed, uin, result.get());
    return E_FAIL;
  }
  (void)StoreFields(uin, fields.get());
  CBuffer cookie;
  // A cookie with content means the server has more to send. The fields of this reply are already
  // merged by now, so they stay even if the follow-up fails.
  if (BaseData::GetMem(reply, u"CS_bufCookie", cookie) && !cookie.IsEmpty()) {
    // The follow-up names no fields; the cookie alone tells the server where to go on.
    const ComPtr<IBaseArray> noIds = NewArray();
    if (!noIds || FAILED(SendFetchPacket(uin, cookie.GetBuffer(), noIds.get()))) {
      if (result) result->SetStr(u"@CallbackResult_strFailPrompt", u"接力失败！");
      FinishFetch(CallbackResult::Failed, uin, result.get());
    }
    // The waiters stay registered, because the reply to the follow-up packet will complete them.
    return S_OK;
  }
  FinishFetch(CallbackResult::Success, uin, result.get());
  return S_OK;
}

void CContactInfoCore::FinishFetch(LONG code, DWORD uin, IBaseData* data) {
  if (code == CallbackResult::Success) {
    InfoLog::Write(InfoLog::kDetail, kRichInfoLogTag, u"更新%1丰富资料成功。"_s.arg(uin));
  } else {
    InfoLog::Write(InfoLog::kNormal, kRichInfoLogTag,
                   u"更新%1丰富资料失败：dwRet=%2，msg=%3。"_s.arg(uin)
                       .arg(LONG(ReadDword(data, u"@CallbackResult_dwRetCode", 0xFFFFFFFF)))
                       .arg(ReadStr(data, u"@CallbackResult_strFailPrompt")));
  }
  m_fetchWaiters.CompleteKey(code, uin, data);
  // Dropping the count gives the next fetch of this contact its full packet allowance again.
  m_sendCounts.erase(uin);
}

// Decodes wire records into one data object and merges it in a single step. Serves both fetch
// replies and the records of an accepted upload.
HRESULT CContactInfoCore::StoreFields(DWORD uin, IBaseArray* fields) {
  ComPtr<IBaseData> data = NewData();
  if (!data || !fields) return E_OUTOFMEMORY;
  UINT count = 0;
  (void)fields->GetCount(&count);
  if (count == 0) return S_FALSE;
  UINT accepted = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (FAILED(fields->GetData(i, record.Put())) || !record) continue;
    CBuffer value;
    (void)BaseData::GetMem(record.get(), kFieldValue, value);
    // Records the decoder refuses are passed over. A missing number reads as 0 and a missing type
    // as 255, so the decoder still decides about incomplete records.
    if (DecodeContactField(data.get(), ReadWord(record.get(), kFieldId, 0), ReadByte(record.get(), kFieldType, 255),
                           value.GetBuffer()))
      ++accepted;
  }
  // One good record is enough to go on; only when none was accepted does the whole set count as
  // failed.
  if (accepted == 0) {
    InfoLog::Assert(u"一个成功的项都没有？！"_s);
    return E_FAIL;
  }
  (void)ContactFieldsFromWire(data.get());
  // The manager gets the fields after ContactFieldsFromWire has converted them, the counterpart of
  // ContactFieldsToWire in the upload.
  return m_owner ? m_owner->MergeRichInfo(uin, data.get()) : E_FAIL;
}

// ---- upload (17/9) ----

HRESULT CContactInfoCore::UploadSelfRichInfo(IBaseData* data, ISinkHelper* sink) {
  if (!data) return E_INVALIDARG;
  if (m_uploadWaiters.Join(sink)) return S_FALSE;
  ComPtr<IBaseData> changes;
  const HRESULT hr = ChangedFields(m_services, data, changes);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return S_FALSE;
  (void)ContactFieldsToWire(changes.get());
  ComPtr<IBaseArray> fields = NewArray();
  if (!fields) return E_OUTOFMEMORY;
  INT count = 0;
  (void)changes->GetCount(&count);
  // The loop runs over the copied changes, already converted for the wire, so the conversion does
  // not touch the caller's object. Fields the schema refuses are left out without failing the
  // upload.
  for (INT i = 0; i < count; ++i) {
    BStr name;
    if (SUCCEEDED(changes->GetName(i, name.Put())) && !name.IsNull())
      (void)AppendWireRecord(changes.get(), name.ToQString(), true, fields.get());
  }
  UINT records = 0;
  (void)fields->GetCount(&records);
  if (records == 0) return S_FALSE;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kInfoCommand, kUploadRichSub, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetArray(kFields, fields.get());
  if (FAILED(SendData<CCSRichInfoCodec>(request.get(), m_adapter.get()))) {
    InfoLog::Write(InfoLog::kNormal, kRichInfoLogTag, u"UploadSelfRichInfo发包失败~"_s);
    return E_FAIL;
  }
  m_uploadWaiters.Add(sink);
  return S_OK;
}

HRESULT CContactInfoCore::CancelUploadSelfRichInfo(ISinkHelper* sink) { return m_uploadWaiters.Withdraw(sink); }

HRESULT CContactInfoCore::OnUploadReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result = ServerResult(reply, u"dwRetCode", u"strRetMsg");
  // The reply's sequence number is renamed to dwVersion, the name under which it is encoded as a
  // field further down.
  if (result) (void)BaseData::CopyValue(reply, result.get(), u"CSCONTACTINFO_dwSelfInfoSeq", u"dwVersion");
  ComPtr<IBaseArray> fields;
  // The reply is not asked for the fields; the records that were sent are taken from the request
  // and, after acceptance, stored as the new local values.
  if (FAILED(request->GetArray(kFields, fields.Put())) || !fields) {
    FinishUpload(CallbackResult::Failed, result.get());
    return E_FAIL;
  }
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    FinishUpload(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  // The new sequence number is stored like an uploaded field.
  (void)AppendWireRecord(result.get(), u"dwVersion"_s, false, fields.get());
  (void)StoreFields(ContactUtil::GetSelfUin(m_services), fields.get());
  FinishUpload(CallbackResult::Success, result.get());
  return S_OK;
}

void CContactInfoCore::FinishUpload(LONG code, IBaseData* data) {
  if (code == CallbackResult::Success) {
    InfoLog::Write(InfoLog::kDetail, kRichInfoLogTag, u"上传自己丰富资料成功！"_s);
  } else {
    // The code is logged in hexadecimal here but as a signed number in FinishFetch: a missing one
    // shows as 0xffffffff here and as -1 there.
    InfoLog::Write(InfoLog::kNormal, kRichInfoLogTag,
                   u"上传自己丰富资料失败：dwRet=0x%1，msg=%2。"_s
                       .arg(ReadDword(data, u"@CallbackResult_dwRetCode", 0xFFFFFFFF), 0, 16)
                       .arg(ReadStr(data, u"@CallbackResult_strFailPrompt")));
  }
  m_uploadWaiters.Complete(code, data);
}

// ---- dispatch ----

HRESULT CContactInfoCore::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_INVALIDARG;
  if (ReadWord(request, u"wCsCmdNo:", 0) != kInfoCommand) return E_FAIL;
  // The request, not the reply, decides the handler. A missing sub-command reads as 0xFFFF and
  // falls into the default case.
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kUploadRichSub:
      return OnUploadReply(reply, request);
    case kFetchRichSub:
      return OnFetchReply(reply, request);
    default:
      InfoLog::Assert(u"Unhandled Case!"_s);
      return E_FAIL;
  }
}

HRESULT CContactInfoCore::OnTimeOut(IBaseData* request) {
  if (!request) return E_INVALIDARG;
  if (ReadWord(request, u"wCsCmdNo:", 0) != kInfoCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kUploadRichSub:
      request->SetStr(u"@CallbackResult_strFailPrompt", u"CContactInfoCore::CsUploadSelfRichInfo_OnTimeOut");
      // The request stands in for the result, carrying the prompt just set for the log.
      FinishUpload(CallbackResult::TimeOut, request);
      return S_OK;
    case kFetchRichSub:
      request->SetStr(u"@CallbackResult_strFailPrompt", u"CContactInfoCore::CsUpdateRichInfo_OnTimeOut");
      // The timeout of any packet in the chain ends the whole fetch. Fields merged from earlier
      // replies remain stored.
      FinishFetch(CallbackResult::TimeOut, ReadDword(request, u"dwToUin", 0), request);
      return S_OK;
    default:
      InfoLog::Assert(u"Unhandled Case!"_s);
      return E_FAIL;
  }
}

}  // namespace contacts
