/*
 * Asks the server for its banner list, merges the reply into a stored aspect and then brings the
 * picture files on disk into line with it. An accepted reply leads to StartCheck, whose timer
 * works through m_checkList one id per tick. Ids whose file is missing or differs move to
 * m_downloadList, which a second timer feeds to the HTTP queue, and OnDownloaded copies the result
 * into the banner folder. The steps share only ids and look the record up again in the aspect,
 * because it may have been removed in between. Callers of UpdateServerBanners wait in m_waiters
 * until Finish.
 */
#include "banners/server_banner_mgr.h"

#include <utility>

#include "common/timer.h"
#include "common/vec_sink.h"
#include "http_download_queue.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/str_util.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace banners {

namespace {

using contacts::ReadByte;
using contacts::ReadDword;
using contacts::InfoLog::Assert;

// Doubles as the read default for a missing "dwBannerId", so an element that really carries this
// value is treated as having no id.
constexpr DWORD kNoId = 0xFFFFFFFF;
// ProcessElement and BannerFile turn away a digest of any other length.
constexpr DWORD kDigestSize = 16;
const QString kBannerFolder = u"GlobalDataMisc:banners\\"_s;

void Log(const QString& text) { contacts::InfoLog::Write(contacts::InfoLog::kNormal, u"BannerLog", text); }

}  // namespace

// The address of a banner is the "strFileUrl" of the record handed with its id.
class CBannerDownloadQueue final : public CHttpDownloadQueue {
 protected:
  // The object is the record copy that DownloadTick passes to Add, so the address is the one
  // stored when the job was queued.
  QString GetDownloadUrl(DWORD, DWORD, IUnknown* object) override {
    ComPtr<IBaseData> record;
    if (!object || FAILED(object->QueryInterface(uuidof<IBaseData>(), reinterpret_cast<void**>(record.Put()))))
      return {};
    return contacts::ReadStr(record.get(), u"strFileUrl");
  }
};

void CCSServerBannerCodec::DescribeRequest() { EncodeField(u"dwVer", BVT_DWORD); }

// The names given here are the keys under which HandleReply and ProcessElement later read the
// values, so a rename must be made in both places. If the head decode returns false, the list
// fields are not decoded.
void CCSServerBannerCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeField(u"dwVer", BVT_DWORD);
  DecodeBeginArray(u"arrcList", 1, TRUE);
  DecodeArrayMember(u"dwBannerId", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strFileUrl", 0);
  DecodeArrayMemberMem(u"bufFileHash", 2);
  DecodeArrayMemberStrZ(u"strLinkUrl", 0);
  DecodeArrayMember(u"dwDateStart", BVT_DWORD);
  DecodeArrayMember(u"dwDateEnd", BVT_DWORD);
  DecodeArrayMember(u"wTimeStart", BVT_WORD);
  DecodeArrayMember(u"wTimeEnd", BVT_WORD);
  DecodeArrayMember(u"cPriorityType", BVT_BYTE);
  DecodeArrayMember(u"cPriorityValue", BVT_BYTE);
  DecodeArrayMemberMem(u"CS_bufCookie", 1);
  DecodeEndArray();
}

// The adapter and both sinks are given a raw pointer to this object, which is why the destructor
// has to detach them.
CServerBannerMgr::CServerBannerMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CServerBannerMgr>::Make(this, &CServerBannerMgr::OnReply, &CServerBannerMgr::OnTimeOut)),
      m_timerSink(OwnerTimerSink<CServerBannerMgr>::Make(this, &CServerBannerMgr::OnTimer)),
      m_downloadSink(OwnerKeyedSink<CServerBannerMgr>::Make(this, &CServerBannerMgr::OnDownloaded)) {}

CServerBannerMgr::~CServerBannerMgr() {
  (void)Timer::KillTimer(m_timerSink.get(), kCheckTimer);
  (void)Timer::KillTimer(m_timerSink.get(), kDownloadTimer);
  // The sinks are detached before the queue is destroyed, so that a callback raised while it shuts
  // down cannot reach a half-destroyed manager.
  m_timerSink->Detach();
  m_downloadSink->Detach();
  m_queue.reset();
  m_adapter->Detach();
  m_waiters.Cancel();
}

// Opens the aspect on first use and keeps it. A failure is not remembered, so a later call tries
// again once the storage service can be found.
bool CServerBannerMgr::OpenAspect() {
  if (m_aspect) return true;
  const auto storage = FindService<IIMInfoStorage>(m_services);
  if (!storage) return false;
  return SUCCEEDED(storage->GetAspect(BStr(u"Misc"_s).get(), BStr(u"SBInfo"_s).get(), m_aspect.Put())) && m_aspect;
}

bool CServerBannerMgr::EnsureQueue() {
  if (!m_queue) m_queue = std::make_unique<CBannerDownloadQueue>();
  return m_queue != nullptr;
}

// Each step is attempted even when an earlier one failed, because the results are gathered first
// and combined only at the end. One failure is enough for E_FAIL.
HRESULT CServerBannerMgr::OnStart() {
  const bool folder = StorageBase::Dir::IsDirExist(kBannerFolder) || StorageBase::Dir::CreateDir(kBannerFolder);
  ComPtr<IBaseData> header;
  const bool aspect = OpenAspect() && SUCCEEDED(m_aspect->GetReservedData(header.Put())) && header;
  const bool queue = EnsureQueue();
  return folder && aspect && queue ? S_OK : E_FAIL;
}

HRESULT CServerBannerMgr::OnStop() {
  if (m_aspect) (void)m_aspect->Commit();
  return S_OK;
}

HRESULT CServerBannerMgr::UpdateServerBanners(ISinkHelper* sink) {
  // Only one request is in flight at a time; a caller that arrives meanwhile shares its outcome.
  if (m_waiters.IsBusy()) {
    m_waiters.Add(sink);
    return S_OK;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kBannerCommand, kBannerSubCommand, request.Put()) || !request) return E_FAIL;
  // The version sent is the "dwTimeStamp" that HandleReply stored with the last accepted list, or
  // 0 when none is stored.
  ComPtr<IBaseData> header;
  if (OpenAspect()) (void)m_aspect->GetReservedData(header.Put());
  request->SetDword(u"dwVer", ReadDword(header.get(), u"dwTimeStamp", 0));
  const HRESULT hr = SendData<CCSServerBannerCodec>(request.get(), m_adapter.get());
  // The sink joins the waiters only after a successful send. A failed send is reported by the
  // return value alone, and no waiter is left behind for a reply that will not come.
  if (SUCCEEDED(hr)) m_waiters.Add(sink);
  return hr;
}

HRESULT CServerBannerMgr::OnReply(IBaseData* reply, IBaseData* request) {
  // The command numbers are taken from the request, not from the reply. The defaults 0 and 0xFFFF
  // differ from the expected 25 and 0, so a missing field counts as a mismatch.
  if (!reply || !request || contacts::ReadWord(request, u"wCsCmdNo:", 0) != kBannerCommand) return E_FAIL;
  if (contacts::ReadWord(request, u"wSubCmdNo:", 0xFFFF) != kBannerSubCommand) {
    Assert(u"unhandled cmd!"_s);
    return S_OK;
  }
  return HandleReply(reply);
}

HRESULT CServerBannerMgr::OnTimeOut(IBaseData* request) {
  if (!request || contacts::ReadWord(request, u"wCsCmdNo:", 0) != kBannerCommand) return E_FAIL;
  if (contacts::ReadWord(request, u"wSubCmdNo:", 0xFFFF) != kBannerSubCommand) {
    Assert(u"unhandled cmd!"_s);
    return S_OK;
  }
  // Ends the wait for everyone who joined this request; stored banners and their version stay as
  // they were.
  Finish(CallbackResult::TimeOut, nullptr);
  Log(u"banner list request timed out"_s);
  return S_OK;
}

HRESULT CServerBannerMgr::HandleReply(IBaseData* reply) {
  // The default is non-zero, so a reply without a return code is handled as a refusal.
  const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  if (code != 0) {
    ComPtr<IBaseData> result = contacts::ServerResult(reply, u"dwRetCode", u"strRetMsg");
    if (!result) return E_OUTOFMEMORY;
    Finish(CallbackResult::ServerError, result.get());
    Log(u"banner list refused: %1 %2"_s.arg(code).arg(contacts::ReadStr(reply, u"strRetMsg")));
    return S_OK;
  }
  ComPtr<IBaseArray> list;
  UINT count = 0;
  // A reply without a readable list counts as zero elements: the version is still stored and the
  // known banners are still checked.
  if (SUCCEEDED(reply->GetSubArray(u"arrcList", list.Put())) && list && FAILED(list->GetCount(&count))) count = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (FAILED(list->GetData(i, element.Put())) || !element) continue;
    const DWORD id = ReadDword(element.get(), u"dwBannerId", kNoId);
    // Elements ahead of this one are already stored and announced. As the version is not advanced,
    // the next request still sends the old one.
    if (id == kNoId) {
      // An unusable list: the version stays, and the waiters are told instead of left busy.
      Finish(CallbackResult::Failed, nullptr);
      Log(u"banner list element without an id"_s);
      return E_FAIL;
    }
    ProcessElement(id, element.get());
  }
  // The version is written only after the whole list has been walked, so an aborted list is not
  // recorded as received.
  ComPtr<IBaseData> header;
  if (OpenAspect() && SUCCEEDED(m_aspect->GetReservedData(header.Put())) && header) {
    header->SetDword(u"dwTimeStamp", ReadDword(reply, u"dwVer", 0));
    (void)m_aspect->SetModified();
  }
  // Runs for an empty list too, so pictures that have vanished from disk since the last check are
  // noticed.
  StartCheck();
  Finish(CallbackResult::Success, reply);
  Log(u"banner list received: %1 elements"_s.arg(count));
  return S_OK;
}

// Returns null when the aspect cannot be opened or the id has no record. A non-null result
// therefore also means that m_aspect is set, which callers rely on when they call SetModified.
ComPtr<IBaseData> CServerBannerMgr::Record(DWORD id, bool create) {
  ComPtr<IBaseData> record;
  if (!OpenAspect()) return {};
  const HRESULT hr = create ? m_aspect->GetOrCreateData(id, record.Put()) : m_aspect->GetData(id, record.Put());
  if (FAILED(hr) || !record) return {};
  record->SetDword(u"dwBannerID", id);
  return record;
}

void CServerBannerMgr::ProcessElement(DWORD id, IBaseData* element) {
  // Priority type 0 is the server's order to delete the banner. The default of 255 keeps an
  // element without this field from being taken for one.
  if (ReadByte(element, u"cPriorityType", 255) == 0) {
    if (OpenAspect()) (void)m_aspect->RemoveData(id);
    Log(u"服务器命令删掉：%1。"_s.arg(id));
    Announce(id, 0, nullptr);
    return;
  }
  CBuffer digest;
  // Without a digest of the right length the picture could be neither named nor checked, so the
  // element is skipped and a record already stored under the id stays unchanged.
  if (!BaseData::GetMem(element, u"bufFileHash", digest) || digest.GetSize() != kDigestSize) return;
  ComPtr<IBaseData> record = Record(id, true);
  if (!record) return;
  (void)BaseData::CopyValue(element, record.get(), u"bufFileHash", u"bufFileHash");
  // "strLocalFile" is not in this list because it does not come from the server; CheckTick and
  // OnDownloaded set it.
  for (const char16_t* name : {u"strFileUrl", u"strLinkUrl", u"dwDateStart", u"dwDateEnd", u"wTimeStart", u"wTimeEnd",
                               u"cPriorityType", u"cPriorityValue"})
    (void)BaseData::CopyValue(element, record.get(), name, name);
  (void)m_aspect->SetModified();
  Announce(id, 0, record.get());
}

// Rebuilds the list from all stored ids, so a new reply restarts a pass that is still running.
// With three ids, ticks one to three check them and the fourth finds the list empty and starts the
// download timer.
void CServerBannerMgr::StartCheck() {
  m_checkList.clear();
  ComPtr<IBaseArray> ids;
  if (OpenAspect() && SUCCEEDED(m_aspect->GetIdList(ids.Put())))
    for (DWORD id : BaseData::DwordsOf(ids.get()))
      if (id != kNoId) m_checkList.push_back(id);
  (void)Timer::KillTimer(m_timerSink.get(), kCheckTimer);
  (void)Timer::SetTimer(kCheckIntervalMs, m_timerSink.get(), kCheckTimer);
}

// The name comes from the digest alone, so banners with the same picture share one file and a new
// digest leads to a new file. CheckTick and OnDownloaded pass a record that may be null and take a
// non-empty path as proof that there is one.
QString CServerBannerMgr::BannerFile(IBaseData* record) {
  CBuffer digest;
  if (!BaseData::GetMem(record, u"bufFileHash", digest) || digest.GetSize() != kDigestSize) return {};
  const QString name = StrUtil::HashToFileName(digest);
  return name.isEmpty() ? QString() : kBannerFolder + name;
}

void CServerBannerMgr::CheckTick() {
  // Downloads start only once the whole list is checked. The timer is set even with nothing to
  // fetch; DownloadTick then stops it on its first tick.
  if (m_checkList.empty()) {
    (void)Timer::KillTimer(m_timerSink.get(), kCheckTimer);
    Log(u"Banner全部校验完毕！"_s);
    (void)Timer::KillTimer(m_timerSink.get(), kDownloadTimer);
    (void)Timer::SetTimer(kDownloadIntervalMs, m_timerSink.get(), kDownloadTimer);
    return;
  }
  const DWORD id = m_checkList.front();
  m_checkList.pop_front();
  ComPtr<IBaseData> record = Record(id, false);
  const QString file = BannerFile(record.get());
  // The banner was removed after the list was built or has no usable digest, so there is nothing
  // to check or fetch.
  if (file.isEmpty()) return;
  CBuffer expected;
  CBuffer actual;
  DWORD size = 0;
  // The order matters: the sizes must be compared before std::equal, which reads as many bytes
  // from expected as actual holds.
  if (StorageBase::File::IsFileExist(file) && BaseData::GetMem(record.get(), u"bufFileHash", expected) &&
      Util::FileView::GetFileHash(file, actual, size) && actual.GetSize() == expected.GetSize() &&
      std::equal(actual.GetData(), actual.GetData() + actual.GetSize(), expected.GetData())) {
    record->SetStr(u"strLocalFile", BaseData::Wide(file));
    (void)m_aspect->SetModified();
    Announce(id, 1, record.get());
    return;
  }
  m_downloadList.push_back(id);
}

void CServerBannerMgr::DownloadTick() {
  if (m_downloadList.empty()) {
    (void)Timer::KillTimer(m_timerSink.get(), kDownloadTimer);
    Log(u"Banner全部下载完毕！"_s);
    return;
  }
  // The id leaves the list before its download is queued, so a failed download is not repeated
  // until a later StartCheck finds the file missing again.
  const DWORD id = m_downloadList.front();
  m_downloadList.pop_front();
  ComPtr<IBaseData> record = Record(id, false);
  // The queue gets a copy, so the job does not hold the stored record, which a new list may change
  // or remove meanwhile.
  ComPtr<IBaseData> copy = contacts::NewData();
  if (!record || !copy || !EnsureQueue()) return;
  (void)record->CopyTo(copy.get());
  (void)m_queue->Add(id, 1, copy.get(), m_downloadSink.get());
}

HRESULT CServerBannerMgr::OnDownloaded(LONG code, DWORD id, IBaseData* result) {
  if (code != CallbackResult::Success) {
    Assert(u"Banner:拉取%1失败了！"_s.arg(id));
    return S_OK;
  }
  QString downloaded = contacts::ReadStr(result, u"FilePath");
  QString alias;
  QString rest;
  // A path without an alias gets the "OSRoot:" prefix, the alias form that the storage file
  // functions are given throughout this class.
  if (!StorageBase::Misc::SplitQNC(downloaded, alias, rest)) downloaded = u"OSRoot:"_s + downloaded;
  // The banner may have been deleted while the download ran; the path is then empty and the result
  // is not stored.
  ComPtr<IBaseData> record = Record(id, false);
  const QString file = BannerFile(record.get());
  if (file.isEmpty()) return E_FAIL;
  // The download is deleted and "strLocalFile" set only after the copy has succeeded, so the
  // record does not name a file that was not written.
  if (StorageBase::File::CopyFileW(downloaded, file, 0)) {
    (void)StorageBase::File::DeleteFileW(downloaded);
    record->SetStr(u"strLocalFile", BaseData::Wide(file));
    (void)m_aspect->SetModified();
  } else {
    Assert(u"不是吧，copy Failed?"_s);
  }
  return S_OK;
}

HRESULT CServerBannerMgr::OnTimer(UINT id) {
  if (id == kCheckTimer)
    CheckTick();
  else if (id == kDownloadTimer)
    DownloadTick();
  else
    Assert(u"unhandled case..."_s);
  return S_OK;
}

void CServerBannerMgr::Finish(LONG code, IBaseData* data) { m_waiters.Complete(code, data); }

// Kind 0 reports a change from the server's list, with a null record for a deletion. Kind 1
// reports that CheckTick found the picture in place and matching.
void CServerBannerMgr::Announce(DWORD id, LONG kind, IBaseData* record) {
  for (IServerBannerSink* sink : CVecSink<IServerBannerSink>()) (void)sink->OnServerBanner(id, kind, record);
}

}  // namespace banners
