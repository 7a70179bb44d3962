#include "cfa_info_mgr.h"

#include "interfaces/contact_info.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/cfa_codec.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {
constexpr const char16_t kCfaInfoLogTag[] = u"CFAInfo";
constexpr const char16_t kKeyName[] = u"__c_dwKey";
}  // namespace

CCFAInfo::CCFAInfo(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CCFAInfo>::Make(this, &CCFAInfo::OnReply, &CCFAInfo::OnTimeOut)) {}

CCFAInfo::~CCFAInfo() {
  m_adapter->Detach();
  m_requests.Clear();
}

HRESULT CCFAInfo::OnStart() {
  m_aspect = OpenContactAspect(m_services, u"CFAInfo");
  return S_OK;
}

HRESULT CCFAInfo::GetCFAInfo(DWORD uin, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  *record = nullptr;
  if (!m_aspect || m_aspect->GetData(uin, record) != S_OK || !*record) return E_FAIL;
  return S_OK;
}

HRESULT CCFAInfo::UpdateCFACode(DWORD uin, IKeyedSinkBase* sink) {
  if (m_requests.IsPending(uin)) return S_OK;
  ComPtr<IBaseArray> uins;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateArray(uins.Put()) || !uins) return E_OUTOFMEMORY;
  (void)uins->AddDword(uin);
  if (!CsCmd::MakeCmdData(kCfaCommand, kCfaSubCommand, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetArray(u"arrdwUinList", uins.get());
  request->SetDword(kKeyName, uin);
  const HRESULT hr = SendData<CCFAInfoCodec>(request.get(), m_adapter.get());
  if (SUCCEEDED(hr)) m_requests.AddSink(uin, sink);
  return hr;
}

HRESULT CCFAInfo::OnReply(IBaseData* reply, IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:", 0) != kCfaCommand || ReadWord(request, u"wSubCmdNo:", 0) != kCfaSubCommand) {
    InfoLog::Assert(u"unhandled case!"_s);
    return S_OK;
  }
  const DWORD key = ReadDword(request, kKeyName, 0);
  ComPtr<IBaseArray> list;
  if (!reply || FAILED(reply->GetArray(u"arrDataList", list.Put())) || !list) {
    m_requests.CompleteKey(CallbackResult::ServerError, key, nullptr);
    return S_OK;
  }
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    const HRESULT hr = list->GetData(i, element.Put());
    if (FAILED(hr) || !element) {
      InfoLog::Write(InfoLog::kNormal, kCfaInfoLogTag,
                     u"CCFAInfo::OnUpdateCFACodeReply - pDataInfo is null! hRGD(0x%1)"_s.arg(DWORD(hr), 0, 16));
      continue;
    }
    const DWORD uin = ReadDword(element.get(), u"dwUin", 0);
    const QString code = ReadStr(element.get(), u"bsCFACode");
    ComPtr<IBaseData> record;
    if (!m_aspect || FAILED(m_aspect->GetOrCreateData(uin, record.Put())) || !record) continue;
    (void)record->Remove(u"bsCFACode", 0);
    record->SetStr(u"bsCFACode", BaseData::Wide(code));
    (void)m_aspect->SetModified();
    AnnounceContactEvent(ContactIMInfoEvent::CFACode, uin);
  }
  m_requests.CompleteKey(CallbackResult::Success, key, nullptr);
  return S_OK;
}

HRESULT CCFAInfo::OnTimeOut(IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:", 0) != kCfaCommand || ReadWord(request, u"wSubCmdNo:", 0) != kCfaSubCommand) {
    InfoLog::Assert(u"unhandled case!"_s);
    return S_OK;
  }
  const DWORD key = ReadDword(request, kKeyName, 0);
  InfoLog::Write(InfoLog::kNormal, kCfaInfoLogTag,
                 u"更新CFACode失败！ nResult(%1) dwKey(%2)"_s.arg(CallbackResult::TimeOut).arg(key));
  m_requests.CompleteKey(CallbackResult::TimeOut, key, request);
  return S_OK;
}

}  // namespace contacts
