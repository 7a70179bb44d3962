/*
 * Keeps the recent list in an info aspect that holds one record per kind, each with an array of
 * key and time entries. Every call fetches the aspect anew and works on the stored arrays
 * directly, then marks the aspect modified and tells the event sinks. New entries go to the end,
 * so each array runs from oldest to newest, and the trimming in RemoveOldest depends on that
 * order.
 */
#include "presence/recent_comm_mgr.h"

#include "common/vec_sink.h"
#include "interfaces/info_storage.h"
#include "presence/presence_util.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr const char16_t* kDomain = u"Communication";
constexpr const char16_t* kAspect = u"Recent";
constexpr const char16_t* kList = u"arRecentCommList";

// Index of the entry with that key, or the count when none.
UINT FindKey(IBaseArray* list, DWORD key) {
  const UINT count = CountOf(list);
  // The default key + 1 differs from key for every DWORD, even when it wraps to 0, so an entry
  // without dwKey never matches.
  for (UINT i = 0; i < count; ++i)
    if (ReadDword(ArrayItem(list, i).get(), u"dwKey", key + 1) == key) return i;
  return count;
}

}  // namespace

void CRecentCommMgr::TellChanged(DWORD key, BYTE kind) {
  for (IRecentCommEvent* sink : CVecSink<IRecentCommEvent>()) (void)sink->OnRecentChanged(key, kind);
}

// The kind serves as the record's id in the aspect. Without create, a missing aspect, record or
// list quietly gives null, which suits pure lookups; with create, a missing aspect or record is
// also reported through Assert.
ComPtr<IBaseArray> CRecentCommMgr::List(IIMInfoAspect* aspect, BYTE kind, bool create) {
  if (!aspect) {
    if (create) Assert(u"GetInfoAspect"_s);
    return {};
  }
  ComPtr<IBaseData> record;
  if (create) {
    if (FAILED(aspect->GetOrCreateData(kind, record.Put())) || !record) {
      Assert(u"pData NULL"_s);
      return {};
    }
    ComPtr<IBaseArray> list = ReadArray(record.get(), kList);
    if (!list && FAILED(record->CreateArray(kList, list.Put()))) return {};
    return list;
  }
  if (FAILED(aspect->GetData(kind, record.Put())) || !record) return {};
  return ReadArray(record.get(), kList);
}

// Start fails if the aspect cannot be had, though the aspect itself is not kept.
HRESULT CRecentCommMgr::OnStart() { return InfoAspect(m_services, kDomain, kAspect) ? S_OK : E_FAIL; }

HRESULT CRecentCommMgr::AddRecent(DWORD key, BYTE kind, DWORD time) {
  const ComPtr<IIMInfoAspect> aspect = InfoAspect(m_services, kDomain, kAspect);
  const ComPtr<IBaseArray> list = List(aspect.get(), kind, true);
  if (!list) return E_FAIL;
  const UINT index = FindKey(list.get(), key);
  // Dropping the old entry before adding the new one keeps keys unique and moves a repeated key to
  // the end: 7, 9, 4 becomes 7, 4, 9 when 9 is added.
  if (index < CountOf(list.get())) (void)list->RemoveAt(index);
  ComPtr<IBaseData> entry;
  if (FAILED(list->CreateData(entry.Put())) || !entry) return E_FAIL;
  entry->SetDword(u"dwKey", key);
  entry->SetDword(u"dwTime", time);
  (void)aspect->SetModified();
  TellChanged(key, kind);

  // The limit covers all kinds together, so the lengths of all lists are summed. One call adds at
  // most one entry, so removing one is enough: at 201 the total goes back to 200.
  DWORD total = 0;
  ComPtr<IBaseArray> ids;
  if (SUCCEEDED(aspect->GetIdList(ids.Put())))
    for (DWORD id : DwordsOf(ids.get())) total += CountOf(List(aspect.get(), BYTE(id), false).get());
  if (total > kMaxEntries && !RemoveOldest(aspect.get())) Assert(u"RemoveTheOldestOne"_s);
  return S_OK;
}

bool CRecentCommMgr::RemoveOldest(IIMInfoAspect* aspect) {
  ComPtr<IBaseArray> ids;
  if (FAILED(aspect->GetIdList(ids.Put()))) return false;
  BYTE oldestKind = 0;
  // The highest DWORD marks that nothing was found. An empty list reads as the same value and so
  // can never win the strict comparison below.
  DWORD oldestTime = 0xFFFFFFFF;
  // The first entry of each kind is its oldest; ties go to the lowest kind.
  for (DWORD id : DwordsOf(ids.get())) {
    // Looking at the first entries alone suffices because AddRecent appends. With first times 50
    // for one kind and 40 for another, the second kind loses its entry.
    const ComPtr<IBaseData> first = ArrayItem(List(aspect, BYTE(id), false).get(), 0);
    const DWORD time = ReadDword(first.get(), u"dwTime", 0xFFFFFFFF);
    if (time < oldestTime) {
      oldestTime = time;
      oldestKind = BYTE(id);
    }
  }
  const ComPtr<IBaseArray> list = List(aspect, oldestKind, true);
  const DWORD key = ReadDword(ArrayItem(list.get(), 0).get(), u"dwKey");
  // Also covers the case where no list had an entry, since the key then reads as its default.
  if (key == 0) return false;
  (void)list->RemoveAt(0);
  (void)aspect->SetModified();
  // Sinks hear of the trimmed entry separately, after AddRecent has already announced the added
  // one.
  TellChanged(key, oldestKind);
  return true;
}

HRESULT CRecentCommMgr::GetRecentKeys(BYTE kind, IBaseArray** keys) {
  if (!keys) {
    Assert(u"arg"_s);
    return E_FAIL;
  }
  const ComPtr<IIMInfoAspect> aspect = InfoAspect(m_services, kDomain, kAspect);
  const ComPtr<IBaseArray> list = List(aspect.get(), kind, true);
  ComPtr<IBaseArray> result = NewArray();
  if (!list || !result) return E_FAIL;
  const UINT count = CountOf(list.get());
  // Keys come out oldest first, and entries whose key is 0 or missing are left out.
  for (UINT i = 0; i < count; ++i)
    if (const DWORD key = ReadDword(ArrayItem(list.get(), i).get(), u"dwKey")) (void)result->AddDword(key);
  *keys = result.Detach();
  return S_OK;
}

HRESULT CRecentCommMgr::GetRecentTime(DWORD key, BYTE kind, DWORD* time) {
  if (!time) return E_INVALIDARG;
  const ComPtr<IIMInfoAspect> aspect = InfoAspect(m_services, kDomain, kAspect);
  // Tested here because List without create would hide a missing aspect, and the answer would be
  // E_NOTFOUND instead of E_FAIL.
  if (!aspect) return E_FAIL;
  const ComPtr<IBaseArray> list = List(aspect.get(), kind, false);
  const UINT index = FindKey(list.get(), key);
  if (index < CountOf(list.get())) return ArrayItem(list.get(), index)->GetDword(u"dwTime", time);
  *time = 0;
  return E_NOTFOUND;
}

HRESULT CRecentCommMgr::RemoveRecent(DWORD key, BYTE kind) {
  const ComPtr<IIMInfoAspect> aspect = InfoAspect(m_services, kDomain, kAspect);
  const ComPtr<IBaseArray> list = List(aspect.get(), kind, false);
  const UINT index = FindKey(list.get(), key);
  // A missing aspect or list also ends here, because FindKey then returns the count itself; past
  // this line both pointers are set.
  if (index >= CountOf(list.get())) return E_NOTFOUND;
  (void)list->RemoveAt(index);
  (void)aspect->SetModified();
  TellChanged(key, kind);
  return S_OK;
}

HRESULT CRecentCommMgr::ClearRecent() {
  const ComPtr<IIMInfoAspect> aspect = InfoAspect(m_services, kDomain, kAspect);
  if (!aspect) return E_FAIL;
  (void)aspect->RemoveAll();
  (void)aspect->SetModified();
  // One call per sink stands for the whole clearing; OnRecentChanged is not sent for the single
  // keys.
  for (IRecentCommEvent* sink : CVecSink<IRecentCommEvent>()) (void)sink->OnRecentCleared();
  return S_OK;
}

}  // namespace presence
