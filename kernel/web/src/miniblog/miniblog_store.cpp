/*
 * Holds items, ordered id lists and request ids in memory, copying data on the way in and out.
 * Init must run first, since the list entries it creates are what Add and GetList look up. Add
 * files an id in one list and the item in a map both lists share, so a later Add under either kind
 * replaces the copy seen through both.
 */
#include "miniblog/miniblog_store.h"

#include <algorithm>

#include "info/info_common.h"
#include "miniblog/miniblog_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace miniblog {
HRESULT CMiniBlogStore::Init() {
  if (!m_lists.empty()) {
    Log(u"多次init?"_s);
    return E_FAIL;
  }
  // Indexing alone inserts the empty list; a non-empty map is also what makes a second Init fail
  // until Uninit clears it.
  m_lists[kTimeline];
  m_lists[kOwn];
  return S_OK;
}

void CMiniBlogStore::Uninit() {
  m_requestIds.clear();
  m_lists.clear();
  m_items.clear();
}

INT64 CMiniBlogStore::MakeReqId(IBaseData* argument) {
  const QString content = contacts::ReadStr(argument, u"MBContent");
  if (content.isEmpty()) {
    Log(u"post empty MB?"_s);
    return 0;
  }
  QString key = content;
  INT64 parent = 0;
  // The parent joins the key only if its high half is set: 4294967296 is appended, while 5 gives
  // the same key as no parent.
  if (argument && SUCCEEDED(argument->GetInt64(u"MBParentId", &parent)) && (UINT64(parent) >> 32) != 0)
    key += QString::number(parent);
  if (const auto known = m_requestIds.find(key); known != m_requestIds.end()) return known->second;
  // Counting starts at 1, which keeps 0 free to mean no content.
  const INT64 id = INT64(++m_sequence);
  m_requestIds.emplace(key, id);
  return id;
}

bool CMiniBlogStore::IsValidItem(IBaseData* item) {
  if (!item) return false;
  const std::pair<const char16_t*, BYTE> fields[] = {
      {u"MBId", BVT_INT64},          {u"FellowUin", BVT_DWORD}, {u"MBContent", BVT_STR},    {u"MBPostTime", BVT_DWORD},
      {u"MBTransmitNum", BVT_DWORD}, {u"MBType", BVT_DWORD},    {u"MBParentId", BVT_INT64},
  };
  return std::all_of(std::begin(fields), std::end(fields),
                     [&](const auto& field) { return contacts::HasType(item, field.first, field.second); });
}

HRESULT CMiniBlogStore::Add(INT64 id, DWORD kind, IBaseData* item) {
  const auto list = m_lists.find(kind);
  if ((kind != kTimeline && kind != kOwn) || list == m_lists.end() || !IsValidItem(item)) return E_FAIL;
  // Copying before touching the list leaves the store unchanged when the copy fails.
  ComPtr<IBaseData> copy;
  if (!BaseData::CreateData(copy.Put()) || FAILED(item->CopyTo(copy.get()))) return E_OUTOFMEMORY;
  // Erasing first keeps ids unique: adding 7 to 7, 8, 9 gives 8, 9, 7.
  std::erase(list->second, id);
  list->second.push_back(id);
  m_items[id] = std::move(copy);
  return S_OK;
}

HRESULT CMiniBlogStore::GetList(DWORD kind, IBaseArray** list) const {
  const auto found = m_lists.find(kind);
  if (!list || found == m_lists.end()) return E_FAIL;
  *list = nullptr;
  ComPtr<IBaseArray> copy;
  if (!BaseData::CreateArray(copy.Put())) return E_OUTOFMEMORY;
  for (INT64 id : found->second) (void)copy->AddInt64(id);
  *list = copy.Detach();
  return S_OK;
}

HRESULT CMiniBlogStore::GetItem(INT64 id, IBaseData** item) const {
  if (!item) return E_FAIL;
  *item = nullptr;
  const auto found = m_items.find(id);
  if (found == m_items.end()) return E_FAIL;
  // The caller gets a separate object, so setting a field on it doesn't alter the stored item.
  ComPtr<IBaseData> copy;
  if (!BaseData::CreateData(copy.Put()) || FAILED(found->second->CopyTo(copy.get()))) return E_OUTOFMEMORY;
  *item = copy.Detach();
  return S_OK;
}

}  // namespace miniblog
