// The follow lists and fellow records kept in the user's info storage: the common record holds
// the dword arrays "MyFollow" and "FollowMe", the record of a Uin that fellow's fields.
#pragma once

#include <map>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/service_source.h"

struct IIMInfoAspect;

namespace miniblog::fellows {

using Collection = std::map<DWORD, ComPtr<IBaseData>>;

// The aspect "Fellow" of the domain "MiniBlog"; null without an info storage.
ComPtr<IIMInfoAspect> OpenAspect(const ServiceSource& services);
// Copies "FellowUin", "FellowName", "FollowedNum" and "PostNum"; false at the first that fails.
bool CopyFellow(IBaseData* from, IBaseData* to);
// The stored array of the common record, created empty there when missing.
[[nodiscard]] HRESULT GetFellowList(IIMInfoAspect* aspect, const char16_t* name, IBaseArray** list);
// Replaces the list by the collection's Uins in ascending order and stores each entry's fields.
void SaveFellowList(IIMInfoAspect* aspect, const char16_t* name, const Collection& entries);
void RemoveFromFellowList(IIMInfoAspect* aspect, const char16_t* name, DWORD uin);
void SaveFellow(IIMInfoAspect* aspect, DWORD uin, IBaseData* entry);

}  // namespace miniblog::fellows
