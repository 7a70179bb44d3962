/*
 * Keeps the stored contact remarks in step with the server. A download starts with page 0, and
 * each reply is applied at once and, while it brings a cookie, answered with a request for the
 * next page; only a successful end saves the new time stamp. An upload writes the text to the
 * store only after the server has accepted it. Both paths change records through ApplyRemarks,
 * which also raises the events, and both end in a Finish method that logs and releases the waiting
 * sinks.
 */
#include "remark_mgr.h"

#include <QCollator>

#include "common/vec_sink.h"
#include "contact_codecs.h"
#include "interfaces/contact_info.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr const char16_t kRemarkLogTag[] = u"RLog";
// The page number is kept in the request data, where OnPageReply reads it back to number the next
// page.
constexpr const char16_t kPageKey[] = u"@__DORDataSendCount__";
constexpr const char16_t kTimeStamp[] = u"RemakTimeStamp";
constexpr const char16_t kRemark[] = u"strRemark";

ComPtr<IIMInfoAspect> RemarkAspect(const ServiceSource& services) { return OpenContactAspect(services, u"Remark"); }

// Gives 0 when the aspect, its reserved data or the stamp itself cannot be had, so a first
// download asks for changes since 0.
DWORD StoredTimeStamp(const ServiceSource& services) {
  const ComPtr<IIMInfoAspect> aspect = RemarkAspect(services);
  ComPtr<IBaseData> reserved;
  if (!aspect || FAILED(aspect->GetReservedData(reserved.Put()))) return 0;
  return ReadDword(reserved.get(), kTimeStamp, 0);
}

// Wraps one text under the same name a stored record uses, so event receivers read old and new
// values alike. The result is null when no data object can be made.
ComPtr<IBaseData> TextHolder(const QString& text) {
  ComPtr<IBaseData> holder = NewData();
  if (holder) holder->SetStr(kRemark, BaseData::Wide(text));
  return holder;
}

}  // namespace

CContactRemarkMgr::CContactRemarkMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CContactRemarkMgr>::Make(this, &CContactRemarkMgr::OnReply, &CContactRemarkMgr::OnTimeOut)) {}

// The adapter is reference counted and is handed to each send, so it may outlive this object. It
// is detached first, before the waiter lists are emptied, because its callbacks point to this
// object.
CContactRemarkMgr::~CContactRemarkMgr() {
  m_adapter->Detach();
  m_downloadWaiters.Cancel();
  m_uploadWaiters.Clear();
}

// Starting fails when the remark aspect cannot be opened.
HRESULT CContactRemarkMgr::OnStart() { return RemarkAspect(m_services) ? S_OK : E_FAIL; }

HRESULT CContactRemarkMgr::GetRemarkInfo(DWORD uin, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  *record = nullptr;
  // A contact that is not a buddy (perhaps not yet: the relations may still be loading) gets
  // no remark, but its stored remark stays: a read never deletes.
  if (!ContactUtil::IsBuddy(m_services, uin)) return E_FAIL;
  const ComPtr<IIMInfoAspect> aspect = RemarkAspect(m_services);
  // Any code other than S_OK counts as no remark, S_FALSE included.
  if (!aspect || aspect->GetData(uin, record) != S_OK || !*record) return E_FAIL;
  return S_OK;
}

// Merges records holding CSREMARK_dwUin and CSREMARK_strMemo into the store. Each real change is
// announced for its contact inside the loop; after it, one list event carries all collected old
// and new texts.
void CContactRemarkMgr::ApplyRemarks(IBaseArray* remarks) {
  const ComPtr<IIMInfoAspect> aspect = RemarkAspect(m_services);
  ComPtr<IBaseArray> changes;
  if (!aspect || !remarks || !BaseData::CreateArray(changes.Put())) return;
  QCollator collator;
  // A change of case alone, such as "bob" to "Bob", must count as a new remark.
  collator.setCaseSensitivity(Qt::CaseSensitive);
  UINT count = 0;
  (void)remarks->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (FAILED(remarks->GetData(i, element.Put())) || !element) continue;
    const DWORD uin = ReadDword(element.get(), u"CSREMARK_dwUin", 0);
    const QString text = ReadStr(element.get(), u"CSREMARK_strMemo");
    const ComPtr<IBaseData> record = RecordForWriting(aspect.get(), uin);
    if (!record) return;
    const QString old = ReadStr(record.get(), kRemark);
    // Equal texts are skipped only if the record already holds a string. Without the type check,
    // an empty remark for a contact that has none yet would look unchanged and never be stored.
    if (HasType(record.get(), kRemark, BVT_STR) && collator.compare(old, text) == 0) continue;
    (void)record->Remove(kRemark, 0);
    record->SetStr(kRemark, BaseData::Wide(text));
    // The changed remark must reach the database.
    (void)aspect->SetModified();
    AnnounceContactEvent(ContactIMInfoEvent::Remark, uin);
    ComPtr<IBaseData> change;
    // A failure here costs only the entry in the list event; the remark is already stored and
    // announced.
    if (FAILED(changes->CreateData(change.Put())) || !change) continue;
    change->SetDword(u"dwUin", uin);
    change->SetData(u"EvtInfoNew", TextHolder(text).get());
    change->SetData(u"EvtInfoOld", TextHolder(old).get());
  }
  UINT changed = 0;
  (void)changes->GetCount(&changed);
  // Downloading remarks that are all known already raises no list event.
  if (changed == 0) return;
  for (IContactIMInfoEvt* sink : CVecSink<IContactIMInfoEvt>())
    (void)sink->OnContactIMInfoListEvt(ContactIMInfoEvent::Remark, changes.get());
}

// ---- download (17/8) ----

HRESULT CContactRemarkMgr::UpdateAllRemarks(ISinkHelper* sink) {
  // A sink that can join a running download shares its result, and no second request goes out.
  if (m_downloadWaiters.Join(sink)) return S_OK;
  if (FAILED(SendPage(0, nullptr))) {
    InfoLog::Assert(u"SendFail?!"_s);
    return E_FAIL;
  }
  // Added only after the send succeeded, so a caller that gets E_FAIL is not left in the list.
  m_downloadWaiters.Add(sink);
  return S_OK;
}

HRESULT CContactRemarkMgr::CancelUpdateAllRemarks(ISinkHelper* sink) { return m_downloadWaiters.Withdraw(sink); }

// Accepts page numbers 0 to 20, so one download makes at most 21 requests. The cookie is null for
// page 0 and otherwise the one from the previous reply.
HRESULT CContactRemarkMgr::SendPage(DWORD count, IBuffer* cookie) {
  if (count > c_dwMaxUpdateCount) {
    InfoLog::Assert(u"dwUpCount>c_dwMaxUpdateCount"_s);
    return E_FAIL;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kInfoCommand, kRemarkPageSub, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetDword(kPageKey, count);
  request->SetWord(u"CS_PageSize", 0);
  // The stored stamp does not move until the download succeeds, so every page of one download asks
  // from the same starting point.
  request->SetDword(u"CS_dwTimeStamp", StoredTimeStamp(m_services));
  request->SetMem(u"CS_bufCookie", cookie);
  return SendData<CCSRemarkCodec>(request.get(), m_adapter.get());
}

HRESULT CContactRemarkMgr::OnPageReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result = NewData();
  if (!result) return E_OUTOFMEMORY;
  (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", u"dwRetCode");
  (void)BaseData::CopyValue(reply, result.get(), u"strRetMsg", u"@CallbackResult_strFailPrompt");
  // A reply without a return code reads as 0xFFFFFFFF and is treated as a server error.
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    FinishDownload(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  (void)BaseData::CopyValue(request, result.get(), kPageKey, kPageKey);
  (void)BaseData::CopyValue(reply, result.get(), u"CSREMARK_strMemo", u"CSREMARK_strMemo");
  (void)BaseData::CopyValue(reply, result.get(), u"CS_dwTimeStamp", u"CS_dwTimeStamp");
  // In a page reply this name holds a byte, not a text: 0 means there are no remarks to apply, and
  // the download ends successfully.
  if (ReadByte(reply, u"CSREMARK_strMemo", 0) == 0) {
    FinishDownload(CallbackResult::Success, result.get());
    return S_OK;
  }
  ComPtr<IBaseArray> remarks;
  if (FAILED(reply->GetArray(u"CSREMARK_arrRemark", remarks.Put())) || !remarks) {
    FinishDownload(CallbackResult::Failed, result.get());
    return S_OK;
  }
  // Applied page by page, so earlier pages stay stored if a later one fails. The stamp is then not
  // advanced; the next download asks from the old one, and ApplyRemarks skips what is already
  // equal.
  ApplyRemarks(remarks.get());
  CBuffer cookie;
  if (BaseData::GetMem(reply, u"CS_bufCookie", cookie) && !cookie.IsEmpty()) {
    // After page 0 this asks for page 1; after page 20 it would ask for 21, which SendPage
    // refuses, and the download ends as failed.
    if (FAILED(SendPage(ReadDword(request, kPageKey, 0) + 1, cookie.GetBuffer()))) {
      InfoLog::Assert(u"failed when send 2rd net data!"_s);
      FinishDownload(CallbackResult::Failed, result.get());
    }
    // The waiters are kept here, since the reply to the next page will finish the download.
    return S_OK;
  }
  FinishDownload(CallbackResult::Success, result.get());
  return S_OK;
}

// Every end of a started download passes through here. The result is built anew for each reply, so
// the stamp saved on success is the one from the last page.
void CContactRemarkMgr::FinishDownload(LONG code, IBaseData* result) {
  const DWORD count = ReadDword(result, kPageKey, 0);
  if (code == CallbackResult::Success) {
    const DWORD stamp = ReadDword(result, u"CS_dwTimeStamp", 0);
    const ComPtr<IIMInfoAspect> aspect = RemarkAspect(m_services);
    ComPtr<IBaseData> reserved;
    if (aspect && SUCCEEDED(aspect->GetReservedData(reserved.Put())) && reserved) {
      (void)reserved->Remove(kTimeStamp, 0);
      reserved->SetDword(kTimeStamp, stamp);
      (void)aspect->SetModified();
    }
    InfoLog::Write(InfoLog::kNormal, kRemarkLogTag, u"第%1次发送后成功，时戳：%2。"_s.arg(count).arg(stamp));
  } else {
    // On a timeout the result is the request itself, so the page and stamp logged are those that
    // were sent. A result without a stamp logs -1.
    InfoLog::Write(InfoLog::kNormal, kRemarkLogTag,
                   u"第%1次发送后失败，时戳：%2，遗言：%3。"_s.arg(count)
                       .arg(LONG(ReadDword(result, u"CS_dwTimeStamp", 0xFFFFFFFF)))
                       .arg(ReadStr(result, u"@CallbackResult_strFailPrompt")));
  }
  m_downloadWaiters.Complete(code, result);
}

// ---- upload (17/7) ----

HRESULT CContactRemarkMgr::UploadRemarkInfo(DWORD uin, IBaseData* info, IKeyedSinkBase* sink) {
  // Waiters are keyed by contact, so uploads for different contacts can run side by side.
  if (m_uploadWaiters.JoinKey(uin, sink)) return S_OK;
  if (!info) {
    InfoLog::Assert(u"CContactRemarkMgr::UploadRemarkInfo"_s);
    return E_INVALIDARG;
  }
  ComPtr<IBaseData> request;
  QString text;
  if (!BaseData::GetStr(info, kRemark, text) ||
      !CSRequest::Create(kInfoCommand, kUploadRemarkSub, uin, request.Put()) || !request) {
    InfoLog::Assert(u"CContactRemarkMgr::UploadRemarkInfo"_s);
    return E_FAIL;
  }
  request->SetStr(u"CSREMARK_strMemo", BaseData::Wide(text));
  if (FAILED(SendData<CCSRemarkCodec>(request.get(), m_adapter.get()))) {
    InfoLog::Assert(u"CContactRemarkMgr::UploadRemarkInfo"_s);
    return E_FAIL;
  }
  m_uploadWaiters.AddSink(uin, sink);
  return S_OK;
}

// Withdraws the sink only. The packet is already out, and an accepted reply still updates the
// stored remark.
HRESULT CContactRemarkMgr::CancelUploadRemark(DWORD uin, IKeyedSinkBase* sink) {
  m_uploadWaiters.RemoveSink(uin, sink);
  return S_OK;
}

HRESULT CContactRemarkMgr::OnUploadReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result = NewData();
  if (!result) return E_OUTOFMEMORY;
  (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", u"dwRetCode");
  (void)BaseData::CopyValue(reply, result.get(), u"strRetMsg", u"@CallbackResult_strFailPrompt");
  // The result doubles as the record for ApplyRemarks, so it needs the contact number and, once
  // accepted, the text under the names read there. Both come from the request.
  result->SetDword(u"CSREMARK_dwUin", ReadDword(request, u"dwToUin", 0));
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    FinishUpload(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  (void)BaseData::CopyValue(request, result.get(), u"CSREMARK_strMemo", u"CSREMARK_strMemo");
  ComPtr<IBaseArray> one;
  if (BaseData::CreateArray(one.Put()) && one) {
    (void)one->AddData(result.get());
    ApplyRemarks(one.get());
  }
  FinishUpload(CallbackResult::Success, result.get());
  return S_OK;
}

// The result must carry CSREMARK_dwUin, because that is the key under which the waiters are found;
// without it key 0 would be completed.
void CContactRemarkMgr::FinishUpload(LONG code, IBaseData* result) {
  const DWORD uin = ReadDword(result, u"CSREMARK_dwUin", 0);
  if (code == CallbackResult::Success)
    InfoLog::Write(InfoLog::kDetail, kRemarkLogTag, u"上传备注成功：dwUin=%1"_s.arg(uin));
  else
    InfoLog::Write(
        InfoLog::kNormal, kRemarkLogTag,
        u"上传备注失败：dwUin=%1，遗言：%2。"_s.arg(uin).arg(ReadStr(result, u"@CallbackResult_strFailPrompt")));
  m_uploadWaiters.CompleteKey(code, uin, result);
}

// ---- dispatch ----

HRESULT CContactRemarkMgr::OnReply(IBaseData* reply, IBaseData* request) {
  // Dispatch goes by the request's numbers, not the reply's. A missing command reads as 0 and is
  // refused; a missing sub-command reads as 0xFFFF and lands in the default case.
  if (ReadWord(request, u"wCsCmdNo:", 0) != kInfoCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kUploadRemarkSub:
      return OnUploadReply(reply, request);
    case kRemarkPageSub:
      return OnPageReply(reply, request);
    default:
      InfoLog::Assert(u"Unhandled Case!"_s);
      return E_FAIL;
  }
}

HRESULT CContactRemarkMgr::OnTimeOut(IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:", 0) != kInfoCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kUploadRemarkSub:
      request->SetStr(u"@CallbackResult_strFailPrompt", u"CContactRemarkMgr::CsUploadRemarkInfo_OnTimeOut");
      // With no reply to build a result from, the request plays that part, so the number is copied
      // to the name FinishUpload reads.
      request->SetDword(u"CSREMARK_dwUin", ReadDword(request, u"dwToUin", 0));
      FinishUpload(CallbackResult::TimeOut, request);
      return S_OK;
    case kRemarkPageSub:
      request->SetStr(u"@CallbackResult_strFailPrompt", u"CContactRemarkMgr::CsUpdateAllBuddyRemarkInfo_OnTimeOut");
      // One lost page ends the whole download, with the old time stamp kept.
      FinishDownload(CallbackResult::TimeOut, request);
      return S_OK;
    default:
      InfoLog::Assert(u"Unhandled Case!"_s);
      return E_FAIL;
  }
}

}  // namespace contacts
