// Stand-ins for the group service that the temporary sessions ask which groups the user
// shares with a peer, served from the component module libzv_message_fakes.so. The test and
// the module share this state.
#pragma once

#include <map>
#include <vector>

#include "port/com.h"

namespace testing_login {

inline constexpr CLSID CLSID_FakeGroupMgr = "{5B0C9E21-7D3A-4F86-B2E4-19C6A8D07F35}"_guid;

// Group number → member Uins.
struct FakeGroupsState {
  std::map<DWORD, std::vector<DWORD>> groups;
};
FakeGroupsState& GroupsState();

}  // namespace testing_login
