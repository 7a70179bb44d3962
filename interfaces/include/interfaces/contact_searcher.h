// The local contact search of the search box: buddies by name, remark and pinyin, groups,
// discussions and the members of one group or discussion.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;

inline constexpr CLSID CLSID_CContactSearcher = "{7D43E71D-139F-47A4-B45D-56C4628D51B9}"_guid;

struct ZV_INTERFACE IContactSearcher : IDispatch {
  static constexpr IID iid = "{5A56236C-9207-4B54-A79B-DABDBF576406}"_guid;
  // Each search leaves *hits untouched when there is nothing to look at.
  virtual HRESULT SearchContacts(BSTR query, IBaseArray** hits) = 0;
  virtual HRESULT SearchGroups(BSTR query, IBaseArray** hits) = 0;
  // `isGroup` non-zero: `number` is a group, else a discussion.
  virtual HRESULT SearchMembers(DWORD number, BSTR query, IBaseArray** hits, BOOL isGroup) = 0;
  virtual HRESULT SearchDiscussions(BSTR query, IBaseArray** hits) = 0;
  virtual HRESULT NotOffered(DWORD first, BSTR second, IBaseArray** third) = 0;
  virtual HRESULT ClearSearchCache() = 0;

 protected:
  ~IContactSearcher() = default;
};
