/*
 * Serves a group manager whose groups come from GroupsState, which maps group numbers to member
 * Uins. DllGetClassObject finds ServeGroupMgr through kClasses, and the two callbacks set there
 * read the state each time they run.
 */
#include "testing/login/message_fakes.h"

#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/stubs/fake_group.h"
#include "testing/stubs/fake_group_mgr.h"

namespace testing_login {

FakeGroupsState& GroupsState() {
  static FakeGroupsState state;
  return state;
}

namespace {

// The shared group service over the state.
HRESULT ServeGroupMgr(REFIID riid, void** object) {
  auto groups = testing_stubs::FakeGroupMgr::Make();
  // An unknown number gives a null pointer. Otherwise the members are copied in now, so later
  // changes to the state do not reach groups already made.
  groups->makeGroup = [](DWORD number) -> ComPtr<IGroup> {
    const auto found = GroupsState().groups.find(number);
    if (found == GroupsState().groups.end()) return {};
    auto fake = testing_stubs::FakeGroup::Make(number);
    for (DWORD uin : found->second) fake->members.push_back({uin});
    return ComPtr<IGroup>(fake.get());
  };
  groups->groupNumbers = [] {
    std::vector<DWORD> numbers;
    for (const auto& entry : GroupsState().groups) numbers.push_back(entry.first);
    return numbers;
  };
  // A successful query gives the caller its own reference, which outlives the local one.
  return groups->QueryInterface(riid, object);
}

const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeGroupMgr, u"FakeGroupMgr", ServeGroupMgr},
};

}  // namespace

}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(testing_login::kClasses, clsid, riid, object);
}
