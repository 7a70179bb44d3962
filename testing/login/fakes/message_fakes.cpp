#include "testing/login/message_fakes.h"

#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/stubs/fake_group.h"

namespace testing_login {

FakeGroupsState& GroupsState() {
  static FakeGroupsState state;
  return state;
}

namespace {

class FakeGroupMgr final
    : public ComObject<FakeGroupMgr, SingleThreadCount, testing_stubs::GroupMgrStub, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetGroup(DWORD number, IGroup** group) override {
    const auto found = GroupsState().groups.find(number);
    if (found == GroupsState().groups.end()) return E_INVALIDARG;
    auto fake = testing_stubs::FakeGroup::create(number);
    for (DWORD uin : found->second) fake->members.push_back({uin});
    *group = fake.detach();
    return S_OK;
  }
  HRESULT GetGroupList(IBaseArray** groups) override {
    ComPtr<IBaseArray> out;
    if (!BaseData::CreateArray(out.put())) return E_OUTOFMEMORY;
    for (const auto& entry : GroupsState().groups) (void)out->AddDword(entry.first);
    *groups = out.detach();
    return S_OK;
  }

 private:
  ~FakeGroupMgr() = default;
};

const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeGroupMgr, u"FakeGroupMgr", ComModule::CreateServed<FakeGroupMgr>},
};

}  // namespace

}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(testing_login::kClasses, clsid, riid, object);
}
