// What the group and discussion look-ups share: a member's value asked of the group or
// discussion that holds it, and the groups or discussions a user is a member of. A missing
// holder or a failed answer reads as the empty value.
#pragma once

#include <set>
#include <vector>

#include <QString>

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

namespace member_lookups {

// `holder`'s answer to `get` for member `uin`; the empty value without a holder or an answer.
template <typename Holder, typename Value>
Value AskMember(const ComPtr<Holder>& holder, HRESULT (Holder::*get)(DWORD, Value*), DWORD uin) {
  Value value{};
  if (!holder || FAILED((holder.get()->*get)(uin, &value))) return Value{};
  return value;
}

// The name `holder` knows member `uin` by; empty without a holder or an answer.
template <typename Holder>
QString MemberName(const ComPtr<Holder>& holder, DWORD uin) {
  BStr name;
  if (!holder || FAILED(holder->GetMemberName(uin, name.Put()))) return {};
  return name.ToQString();
}

// Fills `found` with the ids among `ids` whose holder (asked of `manager` through `get`) has
// `uin` as a member; TRUE when there is one.
template <typename Manager, typename Holder>
BOOL CollectMemberships(Manager* manager, HRESULT (Manager::*get)(DWORD, Holder**), const std::vector<DWORD>& ids,
                        DWORD uin, std::set<DWORD>& found) {
  for (DWORD id : ids) {
    ComPtr<Holder> holder;
    ComPtr<IBaseData> member;
    if (SUCCEEDED((manager->*get)(id, holder.Put())) && holder && SUCCEEDED(holder->GetMember(uin, member.Put())) &&
        member)
      found.insert(id);
  }
  return !found.empty();
}

}  // namespace member_lookups
