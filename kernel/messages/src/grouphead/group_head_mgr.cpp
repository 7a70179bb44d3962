/*
 * Keeps a group's head picture in step with the number the server announces. A push reaches
 * OnReceive, SetServerHeadId records the number, and a different, nonzero one starts Fetch; the
 * download comes back to OnFetchDone, where StoreHead files the picture, makes both numbers equal
 * and raises the group event. FetchMany works through a list of groups on the same queue, one
 * after the other, with its own sinks keyed by request number. OnStart has to make the queue
 * before a download can start.
 */
#include "grouphead/group_head_mgr.h"

#include <utility>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "common/vec_sink.h"
#include "core/msg_log.h"
#include "discuss/data_util.h"
#include "interfaces/group_notices.h"
#include "interfaces/info_storage.h"
#include "kernel/groups/group_events.h"
#include "kernel/receiver_sink_adapter.h"
#include "port/answer_as.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "shared/str_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace grouphead {

namespace {

constexpr HRESULT kNotFound = HRESULT(0x80070490);
// The picture named in kFile is current when this number equals kServerId and is not 0; a local 0
// means that no usable picture is held.
constexpr char16_t kLocalId[] = u"dwCustomGroupHeadId";
constexpr char16_t kServerId[] = u"dwCustomGroupHeadIdSrv";
constexpr char16_t kFile[] = u"strCustomGroupHeadFile";
constexpr char16_t kFileHash[] = u"strCustomHeadGroupFileHash";

void AssertLog(const QString& text) { msglog::Write(2, u"DORASSERT", text); }

ComPtr<IIMInfoAspect> OpenAspect(const ServiceSource& services) {
  const auto storage = FindService<IIMInfoStorage>(services);
  ComPtr<IIMInfoAspect> aspect;
  if (!storage || FAILED(storage->GetAspect(BStr(u"CustomGroupHeadEx"_s).get(),
                                            BStr(u"CustomGroupHeadExAspect"_s).get(), aspect.Put())))
    return {};
  return aspect;
}

void RaiseHeadChanged(DWORD group) {
  for (IGroupEventSink* sink : CVecSink<IGroupEventSink>()) (void)sink->OnGroupEvent(kGroupEventHeadChanged, group, 0);
}

class HeadNoticeCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData*) override { DecodeField(u"dwGroupFaceVer", BVT_DWORD); }
};

QString ExtensionOf(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  const QByteArray format = QImageReader::imageFormat(&buffer);
  if (format == "bmp") return u".bmp"_s;
  if (format == "gif") return u".gif"_s;
  if (format == "jpeg" || format == "jpg") return u".jpg"_s;
  if (format == "png") return u".png"_s;
  if (format == "ico") return u".ico"_s;
  return {};
}

// Keeps the downloaded picture under its content name; the downloaded file goes in any case.
QString SaveHeadFile(const QString& downloaded) {
  // A name with a colon that is not an absolute path counts as a storage path and is kept;
  // anything else gets the root prefix, so "/tmp/a.png" becomes "OSRoot:/tmp/a.png".
  const QString source =
      downloaded.contains(u':') && !QFileInfo(downloaded).isAbsolute() ? downloaded : u"OSRoot:"_s + downloaded;
  QByteArray bytes;
  QFile in(StorageBase::File::ConvertToPureFile(source));
  if (in.open(QIODevice::ReadOnly)) bytes = in.readAll();
  in.close();
  (void)StorageBase::File::DeleteFileW(source);
  const QString path = HeadFileName(bytes);
  if (path.isEmpty()) return {};
  const QString pure = StorageBase::File::ConvertToPureFile(path);
  (void)QDir().mkpath(QFileInfo(pure).absolutePath());
  QFile out(pure);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return {};
  return path;
}

}  // namespace

QString HeadFileName(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  const QString extension = ExtensionOf(bytes);
  if (extension.size() <= 3) return {};
  // The name depends on the content alone, so the same picture downloaded for two groups lands in
  // one file.
  const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
  const QString name = StrUtil::HashToFileName(CBuffer(digest.constData(), DWORD(digest.size())));
  if (name.isEmpty()) return {};
  return u"UserDataMisc:groupheads\\"_s + name + extension;
}

CCustomGroupHeadEx::CCustomGroupHeadEx(ServiceSource services) : m_services(std::move(services)) {}

CCustomGroupHeadEx::~CCustomGroupHeadEx() {
  *m_alive = false;
  m_queue.reset();
  m_waiting.Clear();
  m_requestSinks.Clear();
}

HRESULT CCustomGroupHeadEx::QueryInterface(REFIID riid, void** object) {
  // The class declares IIMComponent but not IIMObject among its interfaces, so a request for the
  // latter is answered here with the IIMComponent pointer.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CCustomGroupHeadEx::OnStart() {
  if (!OpenAspect(m_services)) return E_FAIL;
  // Without a download queue heads are still kept and announced; fetches answer E_FAIL.
  if (m_factory) m_queue = m_factory();
  return 1;
}

HRESULT CCustomGroupHeadEx::OnStop() {
  m_queue.reset();
  return S_OK;
}

HRESULT CCustomGroupHeadEx::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, static_cast<ICSReceiverSink*>(this), provider, E_POINTER);
}

HRESULT CCustomGroupHeadEx::GetHeadInfo(DWORD group, IBaseData** record) {
  if (!record) return E_POINTER;
  *record = nullptr;
  const ComPtr<IIMInfoAspect> aspect = OpenAspect(m_services);
  if (!aspect || FAILED(aspect->GetData(group, record)) || !*record) return E_FAIL;
  return S_OK;
}

// Opens the aspect and gets the group's record, creating it if needed. Group 0 answers 1 with no
// record, which SUCCEEDED would accept, so callers compare with S_OK.
HRESULT CCustomGroupHeadEx::HeadRecord(DWORD group, ComPtr<IIMInfoAspect>& aspect, ComPtr<IBaseData>& record) {
  aspect = OpenAspect(m_services);
  if (!aspect) return E_FAIL;
  if (group == 0) return 1;
  if (FAILED(aspect->GetOrCreateData(group, record.Put())) || !record) return E_FAIL;
  DWORD value = 0;
  // If either number is missing both are set to 0, so a half-filled record cannot pass for a
  // match.
  if (FAILED(record->GetDword(kLocalId, &value)) || FAILED(record->GetDword(kServerId, &value))) {
    (void)record->SetDword(kLocalId, 0);
    (void)record->SetDword(kServerId, 0);
  }
  return S_OK;
}

HRESULT CCustomGroupHeadEx::SetServerHeadId(DWORD group, DWORD serverId, BOOL* fetchDue) {
  ComPtr<IIMInfoAspect> aspect;
  ComPtr<IBaseData> record;
  if (HeadRecord(group, aspect, record) != S_OK) return E_FAIL;
  if (fetchDue) *fetchDue = FALSE;
  (void)record->SetDword(kServerId, serverId);
  if (discuss::ReadDword(record.get(), kLocalId) == serverId) return S_OK;
  // Local 5 and server 7 end here with a fetch due, and the old picture stays on record until the
  // new one is stored. Local 5 and server 0 go on below: the record loses its picture and the
  // sinks are told.
  if (serverId != 0) {
    if (fetchDue) *fetchDue = TRUE;
    (void)aspect->SetModified();
    return S_OK;
  }
  (void)record->SetDword(kLocalId, 0);
  (void)record->Remove(kFileHash, BVT_MEM);
  (void)record->Remove(kFile, BVT_STR);
  (void)aspect->SetModified();
  RaiseHeadChanged(group);
  return S_OK;
}

CCustomGroupHeadEx::Need CCustomGroupHeadEx::NeedsFetch(DWORD group) {
  Need need;
  ComPtr<IIMInfoAspect> aspect;
  ComPtr<IBaseData> record;
  if (HeadRecord(group, aspect, record) != S_OK) return need;
  const DWORD local = discuss::ReadDword(record.get(), kLocalId);
  const DWORD server = discuss::ReadDword(record.get(), kServerId);
  need.noHead = server == 0;
  if (local == server && server != 0) {
    // The numbers match but the file is gone; clearing the local number marks the head as outdated
    // until StoreHead runs again.
    if (!StorageBase::File::IsFileExist(discuss::ReadStr(record.get(), kFile))) {
      (void)record->SetDword(kLocalId, 0);
      need.fetch = true;
    }
  } else {
    need.fetch = server != 0;
  }
  return need;
}

HRESULT CCustomGroupHeadEx::Fetch(DWORD group, BOOL force, IKeyedSinkBase* sink) {
  if (group == 0) return E_PENDING;
  const Need need = NeedsFetch(group);
  if (!force && !need.fetch) return 1;
  // Even a forced fetch stops here when the server's number is 0. An answer of 1 means that no
  // download was started and the sink was not kept.
  if (need.noHead) return 1;
  if (m_waiting.IsPending(group)) {
    m_waiting.AddSink(group, sink);
    return S_OK;
  }
  if (!m_queue) return E_FAIL;
  // The callback may outlive this object. The weak pointer covers the time after destruction, the
  // flag's value the time inside the destructor, when the shared flag still exists.
  const std::weak_ptr<bool> alive = m_alive;
  const HRESULT hr = m_queue->Request(group, true, [this, alive](LONG code, DWORD key, const QString& file) {
    if (const auto live = alive.lock(); live && *live) OnFetchDone(code, key, file);
  });
  // Added once the request is accepted, so a refused one leaves no sink behind. This relies on the
  // queue calling back later, not from inside Request: OnFetchDone discards a picture nobody waits
  // for.
  if (SUCCEEDED(hr)) m_waiting.AddSink(group, sink);
  return hr;
}

HRESULT CCustomGroupHeadEx::RemoveFetchSink(DWORD group, IKeyedSinkBase* sink) {
  return m_waiting.WithdrawAt(group, sink);
}

HRESULT CCustomGroupHeadEx::FetchMany(IBaseArray* groups, IKeyedSinkBase* sink, DWORD* request) {
  if (!groups) return kNotFound;
  const DWORD number = m_nextRequest++;
  if (request) *request = number;
  std::vector<DWORD>& list = m_requests[number];
  const UINT count = BaseData::CountOf(groups);
  for (UINT i = 0; i < count; ++i) {
    DWORD group = 0;
    if (SUCCEEDED(groups->GetDword(i, &group))) list.push_back(group);
  }
  const HRESULT hr = StartNext(number);
  if (SUCCEEDED(hr))
    m_requestSinks.AddSink(number, sink);
  else
    m_requests.erase(number);
  return hr;
}

// Asks for the first group of the list but leaves it there; OnFetchManyDone takes it out when the
// answer comes. An empty list answers kNotFound, which is how a finished request is noticed.
HRESULT CCustomGroupHeadEx::StartNext(DWORD request) {
  const auto it = m_requests.find(request);
  if (it == m_requests.end() || it->second.empty()) return kNotFound;
  if (!m_queue) return E_FAIL;
  const std::weak_ptr<bool> alive = m_alive;
  return m_queue->Request(it->second.front(), false, [this, alive](LONG code, DWORD key, const QString& file) {
    if (const auto live = alive.lock(); live && *live) OnFetchManyDone(code, key, file);
  });
}

HRESULT CCustomGroupHeadEx::RemoveFetchManySink(IKeyedSinkBase* sink) {
  m_requestSinks.RemoveSinkEverywhere(sink);
  return S_OK;
}

void CCustomGroupHeadEx::OnFetchDone(LONG code, DWORD group, const QString& file) {
  // A sink may release the last outside reference while it is being told; this one keeps the
  // object alive until the method ends.
  const ComPtr<CCustomGroupHeadEx> self(this);
  if (!m_waiting.IsPending(group)) {
    AssertLog(u"有没有搞错：%1？！"_s.arg(group));
    if (!file.isEmpty()) (void)StorageBase::File::DeleteFileW(file);
    return;
  }
  const bool stored = code == CallbackResult::Success && StoreHead(group, file);
  if (!stored) {
    // After a success code StoreHead has already deleted the download, so just the other codes
    // need the cleanup here.
    if (code != CallbackResult::Success && !file.isEmpty()) (void)StorageBase::File::DeleteFileW(file);
    AssertLog(u"拉取：%1失败了！"_s.arg(group));
  }
  m_waiting.CompleteKey(stored ? CallbackResult::Success : CallbackResult::Failed, group, nullptr);
}

void CCustomGroupHeadEx::OnFetchManyDone(LONG code, DWORD group, const QString& file) {
  const ComPtr<CCustomGroupHeadEx> self(this);
  // Empty until StoreHead has run. That call uses up the downloaded file, so it runs at most once
  // and its result serves the other requests waiting for the group.
  std::optional<bool> stored;
  std::vector<DWORD> numbers;
  // The loop runs over a copy of the numbers and looks each one up again, because EndRequest
  // erases entries and calls sinks.
  for (const auto& [number, list] : m_requests) numbers.push_back(number);
  for (const DWORD number : numbers) {
    const auto it = m_requests.find(number);
    if (it == m_requests.end()) continue;
    std::vector<DWORD>& list = it->second;
    const auto at = std::find(list.begin(), list.end(), group);
    if (at == list.end()) continue;
    if (code == CallbackResult::Success) {
      if (!stored) stored = StoreHead(group, file);
      if (!*stored) {
        EndRequest(number, CallbackResult::Failed);
        continue;
      }
    }
    list.erase(at);
    // With the list {10, 20}, the answer for 10 starts 20; the answer for 20 empties the list,
    // StartNext fails and the request ends with Success. A failed download is passed over in the
    // same way, but a failed start with groups left ends with Failed. EndRequest destroys the
    // list, so nothing may use it afterwards.
    if (FAILED(StartNext(number))) EndRequest(number, list.empty() ? CallbackResult::Success : CallbackResult::Failed);
  }
  if (!stored && !file.isEmpty()) (void)StorageBase::File::DeleteFileW(file);
}

void CCustomGroupHeadEx::EndRequest(DWORD request, LONG code) {
  m_requestSinks.CompleteKey(code, request, nullptr);
  m_requests.erase(request);
}

bool CCustomGroupHeadEx::StoreHead(DWORD group, const QString& file) {
  const QString path = SaveHeadFile(file);
  if (path.isEmpty()) return false;
  ComPtr<IIMInfoAspect> aspect;
  ComPtr<IBaseData> record;
  if (HeadRecord(group, aspect, record) != S_OK) return false;
  (void)record->SetStr(kFile, BaseData::Wide(path));
  (void)record->SetDword(kLocalId, discuss::ReadDword(record.get(), kServerId));
  (void)aspect->SetModified();
  // Raised last, so that a sink reading the record finds the new file and number.
  RaiseHeadChanged(group);
  return true;
}

HRESULT CCustomGroupHeadEx::OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) {
  const DWORD group = discuss::ReadDword(header, u"dwFromUin");
  if (subCommand != GroupNotice::kHeadVersion) {
    AssertLog(u"why here?!"_s);
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> notice;
  if (!body || FAILED(CPacketFieldCoder::Create<HeadNoticeCodec>(codec.Put())) ||
      FAILED(codec->Decode(body, notice.Put(), nullptr)) || !notice) {
    AssertLog(u"解码头像通知失败！"_s);
    return E_FAIL;
  }
  // A notice of 7 for a group at local 5 sets this and starts a fetch without a sink; a notice of
  // 5 starts none. A fetch that cannot start still gives S_OK.
  BOOL due = FALSE;
  if (SUCCEEDED(SetServerHeadId(group, discuss::ReadDword(notice.get(), u"dwGroupFaceVer"), &due)) && due)
    (void)Fetch(group, TRUE, nullptr);
  msglog::Write(2, u"CGHELog", u"收到%1群头像更新通知，立马更新！"_s.arg(group));
  return S_OK;
}

}  // namespace grouphead
