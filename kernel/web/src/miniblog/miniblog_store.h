// The miniblog items in memory: one copy of each item by its MB id, the timeline (kind 1) and
// the user's own list (kind 2) as ordered id lists, and the request ids of posts and forwards
// by their content. Main thread only.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;

namespace miniblog {

class ZV_TEST_API CMiniBlogStore {
 public:
  static constexpr DWORD kTimeline = 1;
  static constexpr DWORD kOwn = 2;

  // Makes the two empty lists; E_FAIL when they exist already.
  [[nodiscard]] HRESULT Init();
  // Drops the lists, the items and the request ids; the request sequence goes on.
  void Uninit();
  // The request id of a post or forward: the same for the same content and parent, a new one
  // (low half only) otherwise; 0 for an empty or missing "MBContent".
  INT64 MakeReqId(IBaseData* argument);
  // Moves the id to the end of the kind's list and keeps a copy of the item; E_FAIL for
  // another kind or an item without all seven fields of the right types.
  [[nodiscard]] HRESULT Add(INT64 id, DWORD kind, IBaseData* item);
  // A new array copying the kind's list.
  [[nodiscard]] HRESULT GetList(DWORD kind, IBaseArray** list) const;
  // A new copy of the item.
  [[nodiscard]] HRESULT GetItem(INT64 id, IBaseData** item) const;

  static bool IsValidItem(IBaseData* item);

 private:
  std::map<QString, INT64> m_requestIds;
  DWORD m_sequence = 0;
  std::map<DWORD, std::vector<INT64>> m_lists;
  std::map<INT64, ComPtr<IBaseData>> m_items;
};

}  // namespace miniblog
