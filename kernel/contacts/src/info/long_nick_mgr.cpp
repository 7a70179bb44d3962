/*
 * Keeps users' long nicknames in their aspect records and brings them up to date in three ways:
 * fetches, the user's own upload and pushed notices. Requests are sent with this object as reply
 * sink, and OnReply or OnTimeOut later finds the matching waiters from the request data. All three
 * ways end in StoreNick, which writes the record and announces the change. Fetches are told apart
 * by a request number, whereas uploads share one waiter list.
 */
#include "long_nick_mgr.h"

#include "interfaces/contact_info.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/cs_request.h"
#include "profile_codecs.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {
constexpr const char16_t kLongNickLogTag[] = u"LNNLog";
// The fetch number travels inside the request data. Replies and time-outs hand that request back,
// which is how they find the right waiters.
constexpr const char16_t kKeyName[] = u"__c_dwKey";
constexpr const char16_t kText[] = u"strLongNickname";
constexpr const char16_t kVersion[] = u"dwLongNicknameVersion";
}  // namespace

CLongNickName::CLongNickName(ServiceSource services)
    : m_services(std::move(services)),
      m_pushSink(CCSReceiverSinkAdapter<CLongNickName>::Make(this, &CLongNickName::OnNickPush)) {}

CLongNickName::~CLongNickName() {
  // The push sink was made with a raw pointer to this object and may still be referenced
  // elsewhere, so it is cut off before anything else is torn down.
  m_pushSink->Unbind();
  m_fetchWaiters.Clear();
  m_uploadWaiters.Cancel();
}

// Besides checking that the user's own record can be had, this opens the aspect. GetLongNickInfo
// does not open it and fails until some call of RecordForWriting has.
HRESULT CLongNickName::OnStart() { return RecordForWriting(ContactUtil::GetSelfUin(m_services)) ? S_OK : E_FAIL; }

HRESULT CLongNickName::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_INVALIDARG);
}

ComPtr<IBaseData> CLongNickName::RecordForWriting(DWORD uin) {
  // Opened on first use. A failed attempt leaves the pointer null, so the next call tries again.
  if (!m_aspect) m_aspect = OpenContactAspect(m_services, u"LongNickName");
  // The qualifier is needed because the member of the same name hides the shared function.
  return contacts::RecordForWriting(m_aspect.get(), uin);
}

// Needs an open aspect, which callers ensure by taking the record from RecordForWriting.
void CLongNickName::StoreNick(DWORD uin, IBaseData* record, const QString& text, DWORD version) {
  (void)record->Remove(kText, 0);
  (void)record->Remove(kVersion, 0);
  record->SetStr(kText, BaseData::Wide(text));
  record->SetDword(kVersion, version);
  (void)m_aspect->SetData(uin, record);
  // Announced after SetData, so that a listener reading the record from the event finds the new
  // text.
  AnnounceContactEvent(ContactIMInfoEvent::LongNickName, uin);
}

HRESULT CLongNickName::GetLongNickInfo(DWORD uin, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  *record = nullptr;
  if (!m_aspect) return E_FAIL;
  // Only S_OK counts as found; other success codes are turned into E_FAIL too.
  if (m_aspect->GetData(uin, record) != S_OK || !*record) return E_FAIL;
  return S_OK;
}

// ---- fetch (16/2) ----

HRESULT CLongNickName::UpdateLongNicks(IBaseArray* uins, IKeyedSinkBase* sink) {
  if (!uins) return E_INVALIDARG;
  UINT count = 0;
  if (FAILED(uins->GetCount(&count)) || count == 0) return E_UNEXPECTED;
  for (const auto& [key, array] : m_fetchArrays) {
    // A running fetch is matched by the array object, not its contents: two arrays with the same
    // uins cause two requests, and a uin added to the same array after sending is not fetched by
    // joining.
    if (array.get() == uins && m_fetchWaiters.IsPending(key)) {
      m_fetchWaiters.AddSink(key, sink);
      return S_FALSE;
    }
  }
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> records;
  if (!CsCmd::MakeCmdData(kLongNickCommand, kFetchLongNickSub, request.Put()) || !request ||
      FAILED(request->CreateArray(u"arrayLongNickName", records.Put())) || !records)
    return E_OUTOFMEMORY;
  for (UINT i = 0; i < count; ++i) {
    DWORD uin = 0;
    ComPtr<IBaseData> record;
    // An unreadable entry is skipped before a record is created for it, so it leaves no empty
    // record in the request.
    if (FAILED(uins->GetDword(i, &uin)) || FAILED(records->CreateData(record.Put())) || !record) continue;
    record->SetDword(u"dwUin", uin);
    // Version 0 is sent whatever is stored; OnReply does the comparison with the stored version.
    record->SetDword(u"dwVersion", 0);
  }
  // Numbers start at 1, since OnReply and OnTimeOut read a missing number as 0. A failed send uses
  // its number up.
  const DWORD key = m_nextKey++;
  request->SetDword(kKeyName, key);
  if (FAILED(SendData<CCSLongNickFetchCodec>(request.get(), this))) {
    InfoLog::Write(InfoLog::kNormal, kLongNickLogTag, u"更新个性签名发包失败"_s);
    return E_FAIL;
  }
  // Registered only once the request is out. After a failed send there is nothing to undo, and the
  // caller learns of it from E_FAIL alone.
  m_fetchArrays[key] = uins;
  m_fetchWaiters.AddSink(key, sink);
  return S_OK;
}

HRESULT CLongNickName::CancelUpdateLongNicks(IKeyedSinkBase* sink) { return m_fetchWaiters.Withdraw(sink); }

void CLongNickName::FinishFetch(LONG code, DWORD key, IBaseData* data) {
  // Erased before the waiters are called, so one that asks again with the same array from its
  // callback starts a new fetch instead of joining the one that is ending.
  m_fetchArrays.erase(key);
  m_fetchWaiters.CompleteKey(code, key, data);
}

// ---- upload (16/0) ----

HRESULT CLongNickName::UploadLongNick(IBaseData* info, ISinkHelper* sink) {
  if (!info) return E_INVALIDARG;
  // When an upload is already under way the sink joins it and the method returns here, so the text
  // in this call's info is not sent.
  if (m_uploadWaiters.Join(sink)) return S_FALSE;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kLongNickCommand, kUploadLongNickSub, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetStr(u"strSign", BaseData::Wide(ReadStr(info, kText)));
  request->SetDword(u"dwUin", ContactUtil::GetSelfUin(m_services));
  if (FAILED(SendData<CCSLongNickUploadCodec>(request.get(), this))) {
    InfoLog::Write(InfoLog::kNormal, kLongNickLogTag, u"上传个性签名发包失败"_s);
    return E_FAIL;
  }
  if (sink) m_uploadWaiters.Add(sink);
  return S_OK;
}

HRESULT CLongNickName::CancelUploadLongNick(ISinkHelper* sink) { return m_uploadWaiters.Withdraw(sink); }

// ---- replies and time-outs ----

HRESULT CLongNickName::OnReply(IBaseData* reply, IBaseData* request) {
  const WORD command = ReadWord(request, u"wCsCmdNo:", 0);
  // The default must not be 0, because 0 is the upload's sub-command and a request without the
  // field would pass for an upload.
  const WORD sub = ReadWord(request, u"wSubCmdNo:", 0xFFFF);
  if (command == kLongNickCommand && sub == kFetchLongNickSub) {
    const DWORD key = ReadDword(request, kKeyName, 0);
    ComPtr<IBaseArray> items;
    if (!reply || FAILED(reply->GetArray(u"arrayLongNickName", items.Put())) || !items) {
      // An answer without the list still ends the request.
      FinishFetch(CallbackResult::Failed, key, nullptr);
      return S_OK;
    }
    for (UINT i = 0;; ++i) {
      ComPtr<IBaseData> item;
      // The list is read without a count; the first index that yields no item ends it.
      if (FAILED(items->GetData(i, item.Put())) || !item) break;
      const DWORD version = ReadDword(item.get(), u"dwVersion", 0);
      const DWORD uin = ReadDword(item.get(), u"dwUin", 0);
      if (uin == 0) {
        InfoLog::Assert(u"dwUin==0?!"_s);
        continue;
      }
      const ComPtr<IBaseData> record = RecordForWriting(uin);
      if (!record) {
        InfoLog::Assert(u"old lnn info null"_s);
        continue;
      }
      // Skips a nickname that is already current: stored 7 and received 7 changes nothing and
      // raises no event. A received version of 0 never counts as current and is stored.
      if (version != 0 && HasType(record.get(), kVersion, BVT_DWORD) && ReadDword(record.get(), kVersion, 0) == version)
        continue;
      StoreNick(uin, record.get(), ReadStr(item.get(), u"strSign"), version);
    }
    // Success means that the list arrived; items skipped above do not change the code.
    FinishFetch(CallbackResult::Success, key, nullptr);
    return S_OK;
  }
  if (command == kLongNickCommand && sub == kUploadLongNickSub) {
    LONG code = CallbackResult::Success;
    ComPtr<IBaseData> result;
    // An answer without a return code counts as a refusal.
    if (ReadDword(reply, u"dwRet_code", 0xFFFFFFFF) != 0) {
      result = NewData();
      if (result) (void)BaseData::CopyValue(reply, result.get(), u"strRet_message", u"@CallbackResult_strFailPrompt");
      InfoLog::Write(InfoLog::kNormal, kLongNickLogTag, u"上传个性签名失败！"_s);
      code = CallbackResult::ServerError;
    } else {
      const DWORD uin = ReadDword(request, u"dwUin", 0);
      // The text comes from the request that was sent, as the reply is read only for its code,
      // message and version.
      const QString text = ReadStr(request, u"strSign");
      const ComPtr<IBaseData> record = RecordForWriting(uin);
      if (record) {
        StoreNick(uin, record.get(), text, ReadDword(reply, u"dwVersion", 0));
        InfoLog::Write(InfoLog::kDetail, kLongNickLogTag, u"上传个性签名成功：%1"_s.arg(text));
      } else {
        code = CallbackResult::Failed;
      }
    }
    // The result data is null except after a refusal, where it carries the server's message if it
    // could be created.
    m_uploadWaiters.Complete(code, result.get());
    return S_OK;
  }
  InfoLog::Assert(u"unhandled case!"_s);
  return S_OK;
}

HRESULT CLongNickName::OnTimeOut(IBaseData* request) {
  const WORD command = ReadWord(request, u"wCsCmdNo:", 0);
  const WORD sub = ReadWord(request, u"wSubCmdNo:", 0xFFFF);
  if (command == kLongNickCommand && sub == kFetchLongNickSub) {
    InfoLog::Write(InfoLog::kNormal, kLongNickLogTag, u"更新个性签名失败！"_s);
    // Here the waiters receive the timed-out request as data, while a reply completes them with
    // null.
    FinishFetch(CallbackResult::TimeOut, ReadDword(request, kKeyName, 0), request);
    return S_OK;
  }
  if (command == kLongNickCommand && sub == kUploadLongNickSub) {
    m_uploadWaiters.Complete(CallbackResult::TimeOut, nullptr);
    return S_OK;
  }
  InfoLog::Assert(u"unhandled case!"_s);
  return S_OK;
}

// ---- notice 0xFF04 ----

HRESULT CLongNickName::OnNickPush(DWORD subCommand, IBaseData*, IBuffer* body) {
  // S_FALSE tells the caller that this notice was not handled here.
  if (subCommand != kLongNickPush) return S_FALSE;
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> push;
  if (FAILED(CPacketFieldCoder::Create<CCSLongNickPushCodec>(codec.Put())) || !codec ||
      FAILED(codec->Decode(body, push.Put(), nullptr)) || !push)
    return E_FAIL;
  const DWORD uin = ReadDword(push.get(), u"dwUin", 0);
  const ComPtr<IBaseData> record = RecordForWriting(uin);
  if (!record) return E_FAIL;
  // A notice repeating the stored version is dropped without an event. Unlike in OnReply, version
  // 0 gets no special treatment.
  if (BaseData::IsValueEqual(push.get(), record.get(), u"dwVersion", kVersion)) return S_OK;
  StoreNick(uin, record.get(), ReadStr(push.get(), u"strSign"), ReadDword(push.get(), u"dwVersion", 0));
  InfoLog::Write(InfoLog::kDetail, kLongNickLogTag, u"收到系统消息：%1的长昵称更新了！"_s.arg(uin));
  return S_OK;
}

}  // namespace contacts
