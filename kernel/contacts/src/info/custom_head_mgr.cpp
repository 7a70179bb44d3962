/*
 * Keeps the picture files of contacts with custom heads in step with the ids the server announces.
 * A face id arrives through OnContactFaceInfo or a push and is stored as the server id; NeedsFetch
 * compares it with the id of the local picture, and a differing one leads to a download. Single
 * heads, the relay over buddies and the relay over strangers each have their own adapter and
 * waiters, but share the downloader and end in StorePicture. The relays queue one download at a
 * time, each completion starting the next.
 */
#include "custom_head_mgr.h"

#include "common/image_util.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/info_storage.h"
#include "interfaces/storage_file.h"
#include "kernel/contacts/contact_util.h"
#include "profile_codecs.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/str_util.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr const char16_t kCustomHeadLogTag[] = u"CHELog";
// The id of the picture held in the local file. It follows the server id once StorePicture
// succeeds; 0 means there is no local picture.
constexpr const char16_t kLocalId[] = u"dwCustomHeadId";
constexpr const char16_t kServerId[] = u"dwCustomHeadIdSrv";
constexpr const char16_t kHeadFile[] = u"strCustomHeadFile";
constexpr const char16_t kHeadHash[] = u"strCustomHeadFileHash";
// One list relay runs at a time, so its waiters sit in the keyed map under this single key.
constexpr DWORD kListKey = 0;

ComPtr<IIMInfoAspect> HeadAspect(const ServiceSource& services) { return OpenContactAspect(services, u"CustomHead"); }

// The record of a Uin for writing, with both ids dwords; null for Uin 0.
ComPtr<IBaseData> HeadRecord(IIMInfoAspect* aspect, DWORD uin) {
  ComPtr<IBaseData> record;
  if (!aspect || uin == 0 || FAILED(aspect->GetOrCreateData(uin, record.Put())) || !record) return {};
  // If either id is missing or of another type, both start again at 0, so NeedsFetch can compare
  // them as dwords.
  if (!HasType(record.get(), kLocalId, BVT_DWORD) || !HasType(record.get(), kServerId, BVT_DWORD)) {
    (void)record->Remove(kLocalId, 0);
    (void)record->Remove(kServerId, 0);
    record->SetDword(kLocalId, 0);
    record->SetDword(kServerId, 0);
  }
  return record;
}

void SetDword(IBaseData* record, const char16_t* name, DWORD value) {
  (void)record->Remove(name, 0);
  record->SetDword(name, value);
}

QString ReadWholeFile(const QString& path, CBuffer& bytes) {
  IFile* raw = nullptr;
  if (!StorageBase::File::CreateFileW(path, FileOpen::Read, &raw) || !raw) return {};
  // CreateFileW hands over a reference, which Adopt takes without adding another. The function
  // returns the path on success and an empty string on failure, so callers test the result for
  // emptiness.
  const ComPtr<IFile> file = ComPtr<IFile>::Adopt(raw);
  ComPtr<IBuffer> content;
  if (FAILED(file->ReadAll(content.Put())) || !content) return {};
  bytes = content.get();
  return path;
}

}  // namespace

// Empty when the own Uin is unknown or the configured pattern has no place for a number; the other
// two arguments play no part.
QString CHeadDownloader::GetDownloadUrl(DWORD uin, DWORD, IUnknown*) {
  QString url;
  Util::Web::GetCustomHeadUrl(m_services, url, 0, uin);
  return url;
}

// Separate adapters let a completion arrive at the handler of the operation that queued it, so
// that the right waiters are told.
CCustomHeadEx::CCustomHeadEx(ServiceSource services)
    : m_services(std::move(services)),
      m_pushSink(CCSReceiverSinkAdapter<CCustomHeadEx>::Make(this, &CCustomHeadEx::OnHeadPush)),
      m_singleAdapter(OwnerKeyedSink<CCustomHeadEx>::Make(this, &CCustomHeadEx::OnSingleDone)),
      m_relayAdapter(OwnerKeyedSink<CCustomHeadEx>::Make(this, &CCustomHeadEx::OnRelayDone)),
      m_listAdapter(OwnerKeyedSink<CCustomHeadEx>::Make(this, &CCustomHeadEx::OnListDone)) {}

CCustomHeadEx::~CCustomHeadEx() {
  // The push sink and the adapters are cut off first, so that a download ending while the
  // downloader is torn down does not call into a half-destroyed object.
  m_pushSink->Unbind();
  m_singleAdapter->Detach();
  m_relayAdapter->Detach();
  m_listAdapter->Detach();
  m_downloader.reset();
  m_singleWaiters.Clear();
  m_listWaiters.Clear();
  m_relayWaiters.Cancel();
}

HRESULT CCustomHeadEx::OnStart() {
  if (!HeadAspect(m_services)) return E_FAIL;
  // OnStop drops the downloader, so a restart makes a new one. Without one, new downloads are
  // refused with E_FAIL.
  if (!m_downloader) m_downloader = std::make_unique<CHeadDownloader>(m_services);
  return S_FALSE;
}

HRESULT CCustomHeadEx::OnStop() {
  m_downloader.reset();
  return S_OK;
}

HRESULT CCustomHeadEx::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_INVALIDARG);
}

HRESULT CCustomHeadEx::GetCustomHeadInfo(DWORD uin, IBaseData** record) {
  if (!record) return E_FAIL;
  *record = nullptr;
  const ComPtr<IIMInfoAspect> aspect = HeadAspect(m_services);
  // No copy is made here, unlike in GetContactInfo of the contact manager, so callers should treat
  // the record as read-only.
  if (!aspect || aspect->GetData(uin, record) != S_OK || !*record) return E_FAIL;
  return S_OK;
}

// Decides by the two ids. Local 5 and server 9 need a fetch; local 5 and server 0 do not, as there
// is nothing to fetch; 9 and 9 need one only if the file has disappeared. The two flags are
// written on some paths only, so callers must set them to false beforehand.
bool CCustomHeadEx::NeedsFetch(DWORD uin, bool& urgent, bool& noCustomHead) {
  const ComPtr<IIMInfoAspect> aspect = HeadAspect(m_services);
  const ComPtr<IBaseData> record = HeadRecord(aspect.get(), uin);
  if (!record) return false;
  const DWORD local = ReadDword(record.get(), kLocalId, 0);
  const DWORD server = ReadDword(record.get(), kServerId, 0);
  noCustomHead = server == 0;
  if (local != server) {
    if (server == 0) return false;
    // The user's own head and those of contacts online count as urgent; UpdateAllHeads serves them
    // first.
    urgent = uin == ContactUtil::GetSelfUin(m_services) || ContactUtil::IsContactOnline(m_services, uin);
    return true;
  }
  if (local != 0 && !StorageBase::File::IsFileExist(ReadStr(record.get(), kHeadFile))) {
    // Forgetting the local id keeps the record from claiming a file that is gone, so the fetch is
    // still seen as needed if this one fails.
    SetDword(record.get(), kLocalId, 0);
    (void)aspect->SetModified();
    return true;
  }
  return false;
}

// ---- face ids ----

HRESULT CCustomHeadEx::OnContactFaceInfo(DWORD uin, IBaseData* info, BOOL inBatch) {
  if (!info) return E_FAIL;
  const auto core = FindService<IContactInfoCore>(m_services);
  ComPtr<IContactInfoMgr> contacts;
  if (!core || FAILED(core.As(contacts))) return E_FAIL;
  const DWORD face = ReadDword(info, u"@dwFaceId", 0);
  // One face id serves two uses: up to kMaxSystemFace it is a system head index, above that the id
  // of a custom head. The part that does not apply is set to 0, and so is everything when the
  // field is missing.
  const DWORD customId = face > kMaxSystemFace ? face : 0;
  (void)contacts->SetHeadIndex(uin, face > kMaxSystemFace ? WORD(0) : WORD(face));
  const ComPtr<IIMInfoAspect> aspect = HeadAspect(m_services);
  const ComPtr<IBaseData> record = HeadRecord(aspect.get(), uin);
  if (!record) return E_FAIL;
  // Stored before UpdateHead below, since NeedsFetch decides by this value.
  SetDword(record.get(), kServerId, customId);
  // The contact has gone back to a system head: the file name and hash leave the record, and
  // listeners are told at once because no download will follow.
  if (customId == 0 && ReadDword(record.get(), kLocalId, 0) != 0) {
    (void)record->Remove(kHeadHash, BVT_MEM);
    (void)record->Remove(kHeadFile, BVT_STR);
    SetDword(record.get(), kLocalId, 0);
    (void)aspect->SetModified();
    AnnounceContactEvent(ContactIMInfoEvent::CustomHead, uin);
    return S_FALSE;
  }
  (void)aspect->SetModified();
  // In a batch it is enough to note the new id; the relays find the difference later through
  // NeedsFetch.
  if (inBatch) return S_OK;
  InfoLog::Write(InfoLog::kDetail, kCustomHeadLogTag, u"单个更新资料\t试试拉头像\t%1"_s.arg(uin));
  return UpdateHead(uin, FALSE, nullptr);
}

// ---- one head ----

HRESULT CCustomHeadEx::UpdateHead(DWORD uin, BOOL force, IKeyedSinkBase* sink) {
  if (uin == 0) return E_PENDING;
  bool urgent = false;
  bool noCustomHead = false;
  const bool needed = NeedsFetch(uin, urgent, noCustomHead);
  // `force` overrides ids that agree, but not a server id of 0: there is then no picture to ask
  // for.
  if ((!force && !needed) || noCustomHead) return S_FALSE;
  // A second request for the same Uin waits for the download already pending and queues no other.
  if (m_singleWaiters.JoinKey(uin, sink)) return S_OK;
  if (!m_downloader) return E_FAIL;
  const HRESULT hr = m_downloader->Add(uin, TRUE, nullptr, m_singleAdapter.get());
  // Registered only when the downloader took the job; after any other result the caller has the
  // return value and will get no callback.
  if (hr == S_OK) m_singleWaiters.AddSink(uin, sink);
  return hr;
}

HRESULT CCustomHeadEx::UpdateSelfHead(BOOL force, IKeyedSinkBase* sink) {
  return UpdateHead(ContactUtil::GetSelfUin(m_services), force, sink);
}

HRESULT CCustomHeadEx::CancelSelfHead(IKeyedSinkBase* sink) {
  m_singleWaiters.RemoveSink(ContactUtil::GetSelfUin(m_services), sink);
  return S_OK;
}

HRESULT CCustomHeadEx::CancelHead(DWORD uin, IKeyedSinkBase* sink) { return m_singleWaiters.WithdrawAt(uin, sink); }

HRESULT CCustomHeadEx::OnSingleDone(LONG code, DWORD uin, IBaseData* data) {
  // A completion nobody is waiting for is reported and dropped, and its picture is not stored.
  if (!m_singleWaiters.IsPending(uin)) {
    InfoLog::Assert(u"有没有搞错：%1？！"_s.arg(uin));
    return E_FAIL;
  }
  // A finished download is a success only if the picture could also be stored. The waiters are
  // told after that, when the record already names the new file.
  if (code == CallbackResult::Success && StorePicture(uin, data)) {
    m_singleWaiters.CompleteKey(CallbackResult::Success, uin, nullptr);
    return S_OK;
  }
  m_singleWaiters.CompleteKey(CallbackResult::Failed, uin, nullptr);
  InfoLog::Assert(u"拉取：%1失败了！"_s.arg(uin));
  return S_FALSE;
}

bool CCustomHeadEx::StorePicture(DWORD uin, IBaseData* result) {
  QString path = ReadStr(result, u"FilePath");
  if (path.isEmpty()) return false;
  if (!StorageBase::FileView::IsFileViewFile(path)) path = QString::fromUtf16(PathAlias::OSRoot) + path;
  QString headFile;
  // Decoded before it is kept, so that an error page or a damaged download does not become
  // somebody's head.
  if (IsLoadableImageFile(path)) {
    CBuffer bytes;
    QString ext;
    CBuffer digest;
    if (!ReadWholeFile(path, bytes).isEmpty() && !bytes.IsEmpty() &&
        ImageUtil::GetImageExtByData(bytes.PeekBuffer(), ext) && ext.size() >= 4 &&
        Util::FileView::GetBufferHash(bytes, digest)) {
      // The name comes from a hash of the content, so the same picture downloaded for two contacts
      // ends up under the same name.
      const QString name = StrUtil::HashToFileName(digest);
      const QString folder = QString::fromUtf16(PathAlias::UserDataMisc) + u"heads\\"_s;
      IFile* raw = nullptr;
      if (!name.isEmpty() && (StorageBase::Dir::IsDirExist(folder) || StorageBase::Dir::CreateDir(folder)) &&
          StorageBase::File::CreateFileW(folder + name + ext, FileOpen::Write | FileOpen::Create, &raw) && raw) {
        const ComPtr<IFile> file = ComPtr<IFile>::Adopt(raw);
        // headFile is filled only after the write succeeded; it stays empty after a failure at any
        // step before.
        if (SUCCEEDED(file->Write(bytes.GetBuffer()))) headFile = folder + name + ext;
      }
    }
  }
  (void)StorageBase::File::DeleteFileW(path);
  // The downloaded file has been deleted by now, whether or not a copy was kept.
  if (headFile.isEmpty()) return false;
  const ComPtr<IIMInfoAspect> aspect = HeadAspect(m_services);
  const ComPtr<IBaseData> record = HeadRecord(aspect.get(), uin);
  if (!record) return false;
  (void)record->Remove(kHeadFile, 0);
  record->SetStr(kHeadFile, BaseData::Wide(headFile));
  // Taking over the server id makes the two ids equal, so NeedsFetch asks for nothing more while
  // the file exists.
  SetDword(record.get(), kLocalId, ReadDword(record.get(), kServerId, 0));
  (void)aspect->SetModified();
  AnnounceContactEvent(ContactIMInfoEvent::CustomHead, uin);
  return true;
}

// ---- relay over all buddies ----

HRESULT CCustomHeadEx::UpdateAllHeads(ISinkHelper* sink) {
  // A relay already running is shared, and the new sink hears its end.
  if (m_relayWaiters.Join(sink)) return S_OK;
  const auto relations = FindService<IIMContactRelationMgr>(m_services);
  ComPtr<IBaseArray> buddies;
  if (!relations || FAILED(relations->GetContactsByRelation(RelationType::kBuddy, buddies.Put())) || !buddies)
    return E_FAIL;
  m_urgent.clear();
  UINT count = 0;
  (void)buddies->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    DWORD uin = 0;
    bool urgent = false;
    bool noCustomHead = false;
    // Buddies whose picture is up to date are left out here, so the relay spends no downloads on
    // them.
    if (FAILED(buddies->GetDword(i, &uin)) || !NeedsFetch(uin, urgent, noCustomHead)) continue;
    (urgent ? m_urgent : m_normal).insert(uin);
  }
  const HRESULT hr = QueueNextOfRelay();
  if (hr == S_OK) {
    m_relayFailures = 0;
    // The sink waits only if a first download was queued; E_NOTFOUND means that nothing had to be
    // fetched and no callback follows.
    m_relayWaiters.Add(sink);
  }
  return hr;
}

HRESULT CCustomHeadEx::QueueNextOfRelay() {
  // OnRelayDone relies on this code to tell a finished relay from a failed one.
  if (m_urgent.empty() && m_normal.empty()) return E_NOTFOUND;
  if (!m_downloader) return E_FAIL;
  // The Uin stays in its set while the download runs; OnRelayDone removes it.
  const DWORD next = m_urgent.empty() ? *m_normal.begin() : *m_urgent.begin();
  return m_downloader->Add(next, FALSE, nullptr, m_relayAdapter.get());
}

HRESULT CCustomHeadEx::CancelAllHeads(ISinkHelper* sink) { return m_relayWaiters.Withdraw(sink); }

HRESULT CCustomHeadEx::OnRelayDone(LONG code, DWORD uin, IBaseData* data) {
  if (!m_urgent.count(uin) && !m_normal.count(uin)) InfoLog::Assert(u"what:%1?!"_s.arg(uin));
  if (code != CallbackResult::Success || !StorePicture(uin, data)) {
    InfoLog::Write(InfoLog::kNormal, kCustomHeadLogTag, u"拉取%1头像失败！"_s.arg(uin));
    // A single failure does not stop the relay. Successes between do not lower the count, so it is
    // a total and not a run of failures.
    ++m_relayFailures;
  }
  if (m_relayFailures >= kMaxRelayFailures) {
    InfoLog::Write(InfoLog::kNormal, kCustomHeadLogTag, u"更新自定义头像失败次数过大，停止接力！"_s);
    m_relayFailures = 0;
    m_relayWaiters.Complete(CallbackResult::Failed, nullptr);
    return E_FAIL;
  }
  // Removed after a failure too; otherwise QueueNextOfRelay could choose the same Uin again.
  m_urgent.erase(uin);
  m_normal.erase(uin);
  const HRESULT hr = QueueNextOfRelay();
  if (SUCCEEDED(hr)) return hr;
  // An empty queue is the normal end, reported as success even if a few pictures failed below the
  // limit.
  m_relayWaiters.Complete(hr == E_NOTFOUND ? CallbackResult::Success : CallbackResult::Failed, nullptr);
  return hr == E_NOTFOUND ? S_OK : hr;
}

// ---- relay over a list of strangers ----

HRESULT CCustomHeadEx::UpdateHeadsOfList(IBaseArray* uins, IKeyedSinkBase* sink) {
  // While a list is being worked on, a further call joins it and its own Uins are not read.
  if (m_listWaiters.JoinKey(kListKey, sink)) return S_OK;
  ComPtr<IBaseArray> strangers;
  // Buddies are left to UpdateAllHeads. A null or empty list also ends as E_NOTFOUND.
  if (FAILED(ContactUtil::FilterNonBuddies(m_services, TRUE, uins, strangers.Put())) || !strangers) return E_NOTFOUND;
  m_listSet.clear();
  UINT count = 0;
  (void)strangers->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    DWORD uin = 0;
    bool urgent = false;
    bool noCustomHead = false;
    if (SUCCEEDED(strangers->GetDword(i, &uin)) && NeedsFetch(uin, urgent, noCustomHead)) m_listSet.insert(uin);
  }
  if (m_listSet.empty()) return E_NOTFOUND;
  if (!m_downloader) return E_FAIL;
  const HRESULT hr = m_downloader->Add(*m_listSet.begin(), FALSE, nullptr, m_listAdapter.get());
  if (hr == S_OK) m_listWaiters.AddSink(kListKey, sink);
  return hr;
}

HRESULT CCustomHeadEx::CancelHeadsOfList(IKeyedSinkBase* sink) {
  m_listWaiters.RemoveSink(kListKey, sink);
  return S_OK;
}

void CCustomHeadEx::FinishList(LONG code) { m_listWaiters.CompleteKey(code, kListKey, nullptr); }

HRESULT CCustomHeadEx::OnListDone(LONG code, DWORD uin, IBaseData* data) {
  if (!m_listSet.count(uin)) InfoLog::Assert(u"what:%1?!"_s.arg(uin));
  if (code != CallbackResult::Success || !StorePicture(uin, data)) {
    // Stricter than the buddy relay: the first failure ends the list, and the remaining Uins are
    // not tried.
    FinishList(CallbackResult::Failed);
    return S_OK;
  }
  // Removed before the next is queued, as the relay takes whatever stands first in the set.
  m_listSet.erase(uin);
  if (m_listSet.empty()) {
    FinishList(CallbackResult::Success);
    return S_OK;
  }
  if (!m_downloader || FAILED(m_downloader->Add(*m_listSet.begin(), FALSE, nullptr, m_listAdapter.get())))
    FinishList(CallbackResult::Failed);
  return S_OK;
}

// ---- pushes ----

HRESULT CCustomHeadEx::OnHeadPush(DWORD subCommand, IBaseData* data, IBuffer* body) {
  // The sender comes from the data delivered with the push, not from the decoded body.
  const DWORD from = ReadDword(data, u"dwFromUin", 0);
  const bool custom = subCommand == kCustomHeadPush;
  if (!custom && subCommand != kSystemHeadPush) {
    InfoLog::Assert(u"why here?!"_s);
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> codec;
  const HRESULT made = custom ? CPacketFieldCoder::Create<CCSCustomHeadPushCodec>(codec.Put())
                              : CPacketFieldCoder::Create<CCSSysHeadPushCodec>(codec.Put());
  ComPtr<IBaseData> push;
  if (FAILED(made) || !codec || FAILED(codec->Decode(body, push.Put(), nullptr)) || !push) {
    InfoLog::Assert(custom ? u"解码头像通知失败！"_s : u"解码系统头像通知失败！"_s);
    return E_FAIL;
  }
  // The codec delivers dwFaceId, while OnContactFaceInfo reads "@dwFaceId", hence the copy within
  // one record. A push without a face id is accepted and changes nothing.
  if (!BaseData::CopyValue(push.get(), push.get(), u"dwFaceId", u"@dwFaceId")) return S_OK;
  (void)OnContactFaceInfo(from, push.get(), FALSE);
  // A custom-head push asks for the picture even when the ids already agree, which
  // OnContactFaceInfo alone would not do. A system head needs no picture, so its push is done at
  // this point.
  if (custom) {
    InfoLog::Write(InfoLog::kNormal, kCustomHeadLogTag, u"收到%1头像更新通知，立马更新！"_s.arg(from));
    (void)UpdateHead(from, TRUE, nullptr);
  }
  return S_OK;
}

}  // namespace contacts
