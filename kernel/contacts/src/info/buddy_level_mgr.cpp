#include "buddy_level_mgr.h"

#include <functional>

#include "common/vec_sink.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "profile_codecs.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

constexpr LONG kBuddyKind = 1;
constexpr LONG kFlagKind = -1;
constexpr const char16_t kLevelLogTag[] = u"LevelLog";
constexpr const char16_t kPageKey[] = u"@__DORDataSendCount__";

ComPtr<IIMInfoAspect> LevelAspect(const ServiceSource& services) { return OpenContactAspect(services, u"LevelInfo"); }

QString KindName(LONG kind) { return QString::number(kind); }

void AnnounceLevel(LONG kind, DWORD uin) {
  for (IBuddyLevelEvt* sink : CVecSink<IBuddyLevelEvt>()) (void)sink->OnBuddyLevelChanged(kind, uin);
}

// Copies a word or dword value when it differs; true when it was written.
bool UpdateValue(IBaseData* from, IBaseData* to, const char16_t* name, BYTE type) {
  if (BaseData::IsValueEqual(from, to, name, name) || !HasType(from, name, type)) return false;
  (void)to->Remove(name, 0);
  return BaseData::CopyValue(from, to, name, name);
}

// Hands each item of the reply's level list to `store`; false when the reply has no list or
// `store` fails on an item (the later items are not handed).
bool StoreLevelItems(IBaseData* reply, const std::function<bool(IBaseData* item)>& store) {
  ComPtr<IBaseArray> items;
  if (FAILED(reply->GetArray(u"wArrInfo", items.Put())) || !items) return false;
  UINT count = 0;
  (void)items->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (FAILED(items->GetData(i, item.Put())) || !item) continue;
    if (!store(item.get())) return false;
  }
  return true;
}

}  // namespace

CBuddyLevelMgr::CBuddyLevelMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CBuddyLevelMgr>::Make(this, &CBuddyLevelMgr::OnReply, &CBuddyLevelMgr::OnTimeOut)),
      m_pushSink(CCSReceiverSinkAdapter<CBuddyLevelMgr>::Make(this, &CBuddyLevelMgr::OnLevelPush)) {}

CBuddyLevelMgr::~CBuddyLevelMgr() {
  m_adapter->Detach();
  m_pushSink->Unbind();
  m_allWaiters.Clear();
  m_tableWaiters.Clear();
  m_oneWaiters.Clear();
}

HRESULT CBuddyLevelMgr::OnStart() { return LevelAspect(m_services) ? S_OK : E_FAIL; }

HRESULT CBuddyLevelMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_INVALIDARG);
}

ComPtr<IBaseData> CBuddyLevelMgr::LevelEntry(DWORD uin, LONG kind) {
  const ComPtr<IIMInfoAspect> aspect = LevelAspect(m_services);
  const ComPtr<IBaseData> record = RecordForWriting(aspect.get(), uin);
  if (!record) return {};
  const QString name = KindName(kind);
  ComPtr<IBaseData> entry;
  if (FAILED(record->GetData(BaseData::Wide(name), entry.Put())) || !entry) {
    (void)record->Remove(BaseData::Wide(name), 0);
    if (FAILED(record->CreateData(BaseData::Wide(name), entry.Put())) || !entry) return {};
  }
  // Values written into an entry are changes of the aspect, which must reach the database.
  (void)aspect->SetModified();
  return entry;
}

void CBuddyLevelMgr::SetLevelFlag(DWORD uin, DWORD flag) {
  if (const ComPtr<IBaseData> entry = LevelEntry(uin, kFlagKind)) {
    (void)entry->Remove(u"dwFlag", 0);
    entry->SetDword(u"dwFlag", flag);
  }
}

// ---- all buddies (26/2) ----

HRESULT CBuddyLevelMgr::RequestAllBuddyLevels(LONG kind, IKeyedSinkBase* sink) {
  if (kind != kBuddyKind) return E_INVALIDARG;
  if (!m_allWaiters.IsPending(DWORD(kind))) {
    std::set<DWORD>& pending = m_pendingUins[kind];
    if (!pending.empty()) InfoLog::Assert(u"怎么不是空的？！"_s);
    if (FAILED(ContactUtil::GetBuddyList(m_services, pending)) || pending.empty()) return E_FAIL;
    if (FAILED(SendPage(kind, 0))) {
      InfoLog::Assert(u"update all send fail?!"_s);
      pending.clear();
      return E_NOTIMPL;
    }
  }
  m_allWaiters.AddSink(DWORD(kind), sink);
  return S_OK;
}

HRESULT CBuddyLevelMgr::SendPage(LONG kind, DWORD page) {
  std::set<DWORD>& pending = m_pendingUins[kind];
  ComPtr<IBaseArray> uins;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateArray(uins.Put()) || !CsCmd::MakeCmdData(kLevelCommand, kLevelListSub, request.Put()) ||
      !request)
    return E_OUTOFMEMORY;
  // Pages follow one another until the set is empty: every buddy is asked for.
  for (std::size_t i = 0; i < kUinsPerPage && !pending.empty(); ++i) {
    (void)uins->AddDword(*pending.begin());
    pending.erase(pending.begin());
  }
  request->SetWord(u"wType", WORD(kind));
  request->SetArray(u"wArrUins", uins.get());
  request->SetDword(kPageKey, page);
  return SendData<CCSBuddyLevelListCodec>(request.get(), m_adapter.get());
}

HRESULT CBuddyLevelMgr::OnListReply(IBaseData* reply, IBaseData* request) {
  const LONG kind = ReadWord(request, u"wType", 0);
  if (kind != kBuddyKind) return E_FAIL;
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    const ComPtr<IBaseData> result = ServerResult(reply, u"dwRetCode", u"strRetMsg");
    FinishAll(CallbackResult::ServerError, result.get(), kind);
    return S_OK;
  }
  const bool stored = StoreLevelItems(reply, [this, kind](IBaseData* item) {
    const DWORD uin = ReadDword(item, u"dwUin", 0);
    const ComPtr<IBaseData> entry = LevelEntry(uin, kind);
    if (!entry) return false;
    const bool level = UpdateValue(item, entry.get(), u"wLevel", BVT_WORD);
    const bool exp = UpdateValue(item, entry.get(), u"dwExp", BVT_DWORD);
    if (level || exp) AnnounceLevel(kind, uin);
    return true;
  });
  if (!stored) {
    FinishAll(CallbackResult::Failed, nullptr, kind);
    return E_FAIL;
  }
  if (m_pendingUins[kind].empty()) {
    FinishAll(CallbackResult::Success, nullptr, kind);
    return S_OK;
  }
  const DWORD page = ReadDword(request, kPageKey, 0) + 1;
  const HRESULT hr = SendPage(kind, page);
  if (FAILED(hr)) {
    InfoLog::Assert(u"update filae, page: %1."_s.arg(page));
    // The remaining buddies were not asked for: the download did not succeed.
    FinishAll(CallbackResult::Failed, nullptr, kind);
  }
  return hr;
}

void CBuddyLevelMgr::FinishAll(LONG code, IBaseData* data, LONG kind) {
  m_allWaiters.CompleteKey(code, DWORD(kind), data);
  m_pendingUins[kind].clear();
  CSReply::LogCallbackResult(code, kLevelLogTag, u"更新所有好友等级"_s, data);
}

// ---- one user (26/3) ----

HRESULT CBuddyLevelMgr::RequestBuddyLevel(DWORD uin, IKeyedSinkBase* sink) {
  if (m_oneWaiters.JoinKey(uin, sink)) return S_OK;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kLevelCommand, kOneLevelSub, uin, request.Put()) || !request) return E_FAIL;
  const HRESULT hr = SendData<CCSBuddyLevelCodec>(request.get(), m_adapter.get());
  if (hr == S_OK) m_oneWaiters.AddSink(uin, sink);
  if (FAILED(hr)) InfoLog::Assert(u"when update one buddylevel"_s);
  return hr;
}

HRESULT CBuddyLevelMgr::OnOneReply(IBaseData* reply, IBaseData* request) {
  const DWORD uin = ReadDword(request, u"dwToUin", 0);
  if (uin == 0) return E_FAIL;
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    const ComPtr<IBaseData> result = ServerResult(reply, u"dwRetCode", u"strRetMsg");
    FinishOne(CallbackResult::ServerError, result.get(), uin);
    return S_OK;
  }
  SetLevelFlag(uin, ReadDword(reply, u"dwFlag", 0));
  const bool stored = StoreLevelItems(reply, [this, uin](IBaseData* item) {
    if (ReadWord(item, u"wType", 0) != kBuddyKind) {
      InfoLog::Assert(u"Server返回的等级Type有误？！"_s);
      return true;
    }
    const ComPtr<IBaseData> entry = LevelEntry(uin, kBuddyKind);
    if (!entry) return false;
    (void)UpdateValue(item, entry.get(), u"wLevel", BVT_WORD);
    (void)UpdateValue(item, entry.get(), u"dwExp", BVT_DWORD);
    AnnounceLevel(kBuddyKind, uin);
    return true;
  });
  if (!stored) {
    FinishOne(CallbackResult::Failed, nullptr, uin);
    return E_FAIL;
  }
  FinishOne(CallbackResult::Success, nullptr, uin);
  return S_OK;
}

void CBuddyLevelMgr::FinishOne(LONG code, IBaseData* data, DWORD uin) {
  m_oneWaiters.CompleteKey(code, uin, data);
  CSReply::LogCallbackResult(code, kLevelLogTag, u"更新个人Level"_s, data);
}

HRESULT CBuddyLevelMgr::GetBuddyLevel(DWORD uin, LONG kind, IBaseData** data) {
  if (!data) return E_INVALIDARG;
  ComPtr<IBaseData> copy = NewData();
  if (!copy) return E_OUTOFMEMORY;
  *data = ComPtr<IBaseData>(copy).Detach();
  const ComPtr<IIMInfoAspect> aspect = LevelAspect(m_services);
  ComPtr<IBaseData> record, entry;
  if (!aspect || aspect->GetData(uin, record.Put()) != S_OK || !record ||
      FAILED(record->GetData(BaseData::Wide(KindName(kind)), entry.Put())) || !entry)
    return E_FAIL;
  (void)BaseData::CopyValue(entry.get(), copy.get(), u"wLevel", u"wLevel");
  (void)BaseData::CopyValue(entry.get(), copy.get(), u"dwExp", u"dwExp");
  return S_OK;
}

// ---- level table (26/4) ----

HRESULT CBuddyLevelMgr::RequestLevelTable(LONG kind, IKeyedSinkBase* sink) {
  if (m_tableWaiters.JoinKey(DWORD(kind), sink)) return S_OK;
  ComPtr<IBaseData> request;
  ComPtr<IBuffer> cookie;
  if (!CsCmd::MakeCmdData(kLevelCommand, kLevelTableSub, request.Put()) || !request ||
      !BaseData::CreateBuffer(cookie.Put()))
    return E_FAIL;
  request->SetWord(u"wType", WORD(kind));
  request->SetMem(u"CS_bufCookie", cookie.get());
  const HRESULT hr = SendData<CCSLevelTableCodec>(request.get(), m_adapter.get());
  if (FAILED(hr)) {
    InfoLog::Assert(u"update table send fail!"_s);
    return hr;
  }
  m_tableWaiters.AddSink(DWORD(kind), sink);
  return hr;
}

HRESULT CBuddyLevelMgr::OnTableReply(IBaseData* reply, IBaseData* request) {
  const LONG kind = ReadWord(request, u"wType", 0);
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    const ComPtr<IBaseData> result = ServerResult(reply, u"dwRetCode", u"strRetMsg");
    FinishTable(CallbackResult::ServerError, result.get(), kind);
    return S_OK;
  }
  ComPtr<IBaseArray> items, table;
  const ComPtr<IIMInfoAspect> aspect = LevelAspect(m_services);
  ComPtr<IBaseData> reserved;
  if (kind != kBuddyKind || FAILED(reply->GetArray(u"wArrInfo", items.Put())) || !items ||
      !BaseData::CreateArray(table.Put()) || !aspect || FAILED(aspect->GetReservedData(reserved.Put())) || !reserved) {
    // Every waiter hears the end of its request, also when the answer cannot be used.
    FinishTable(CallbackResult::Failed, nullptr, kind);
    return E_FAIL;
  }
  UINT count = 0;
  (void)items->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item, level;
    if (FAILED(items->GetData(i, item.Put())) || !item || FAILED(table->CreateData(level.Put())) || !level) continue;
    (void)BaseData::CopyValue(item.get(), level.get(), u"wLevel", u"wLevel");
    (void)BaseData::CopyValue(item.get(), level.get(), u"dwExp", u"dwExp");
  }
  const QString name = KindName(kind);
  (void)reserved->Remove(BaseData::Wide(name), 0);
  reserved->SetArray(BaseData::Wide(name), table.get());
  (void)aspect->SetModified();
  for (IBuddyLevelEvt* sink : CVecSink<IBuddyLevelEvt>()) (void)sink->OnLevelTableChanged(0);
  FinishTable(CallbackResult::Success, nullptr, kind);
  return S_OK;
}

void CBuddyLevelMgr::FinishTable(LONG code, IBaseData* data, LONG kind) {
  m_tableWaiters.CompleteKey(code, DWORD(kind), data);
  CSReply::LogCallbackResult(code, kLevelLogTag, u"更新等级配置"_s, data);
}

HRESULT CBuddyLevelMgr::GetLevelTable(LONG kind, IBaseArray** table) {
  if (!table) return E_INVALIDARG;
  *table = nullptr;
  const ComPtr<IIMInfoAspect> aspect = LevelAspect(m_services);
  ComPtr<IBaseData> reserved;
  if (!aspect || FAILED(aspect->GetReservedData(reserved.Put())) || !reserved) return E_FAIL;
  return reserved->GetArray(BaseData::Wide(KindName(kind)), table);
}

// ---- dispatch and push ----

HRESULT CBuddyLevelMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || ReadWord(reply, u"wCsCmdNo:", 0) != kLevelCommand) return E_FAIL;
  switch (ReadWord(reply, u"wSubCmdNo:", 0xFFFF)) {
    case kLevelListSub:
      return OnListReply(reply, request);
    case kOneLevelSub:
      return OnOneReply(reply, request);
    case kLevelTableSub:
      return OnTableReply(reply, request);
    default:
      InfoLog::Assert(u"unhandled cmd!"_s);
      return E_FAIL;
  }
}

HRESULT CBuddyLevelMgr::OnTimeOut(IBaseData* request) {
  if (!request || ReadWord(request, u"wCsCmdNo:", 0) != kLevelCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case kLevelListSub: {
      const LONG kind = ReadWord(request, u"wType", 0);
      if (kind != kBuddyKind) return E_FAIL;
      FinishAll(CallbackResult::TimeOut, nullptr, kind);
      return S_OK;
    }
    case kOneLevelSub:
      FinishOne(CallbackResult::TimeOut, nullptr, ReadDword(request, u"dwToUin", 0));
      return S_OK;
    case kLevelTableSub:
      FinishTable(CallbackResult::TimeOut, nullptr, ReadWord(request, u"wType", 0));
      return S_OK;
    default:
      InfoLog::Assert(u"unhandled cmd!"_s);
      return E_FAIL;
  }
}

HRESULT CBuddyLevelMgr::OnLevelPush(DWORD, IBaseData*, IBuffer* body) {
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> push;
  if (FAILED(CPacketFieldCoder::Create<CCSLevelPushCodec>(codec.Put())) || !codec ||
      FAILED(codec->Decode(body, push.Put(), nullptr)) || !push)
    return E_FAIL;
  if (ReadWord(push.get(), u"wType", 0) != kBuddyKind) return E_FAIL;
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  SetLevelFlag(self, ReadDword(push.get(), u"dwFlag", 0));
  const ComPtr<IBaseData> entry = LevelEntry(self, kBuddyKind);
  if (!entry) return E_FAIL;
  (void)UpdateValue(push.get(), entry.get(), u"wLevel", BVT_WORD);
  (void)UpdateValue(push.get(), entry.get(), u"dwExp", BVT_DWORD);
  AnnounceLevel(kBuddyKind, self);
  return S_OK;
}

}  // namespace contacts
