#include "testing/login/message_fakes.h"

#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/stubs/group_stubs.h"

namespace testing_login {

FakeGroupsState& GroupsState() {
  static FakeGroupsState state;
  return state;
}

namespace {

class FakeGroup final : public ComObject<FakeGroup, SingleThreadCount, testing_stubs::GroupStub> {
 public:
  explicit FakeGroup(DWORD number) : m_number(number) {}
  HRESULT GetGroupId(DWORD* id) override {
    *id = m_number;
    return S_OK;
  }
  HRESULT GetMemberList(IBaseArray** members) override {
    ComPtr<IBaseArray> out;
    if (!BaseData::CreateArray(out.put())) return E_OUTOFMEMORY;
    for (DWORD uin : GroupsState().groups[m_number]) {
      ComPtr<IBaseData> member;
      (void)out->CreateData(member.put());
      (void)member->SetDword(u"dwUin", uin);
    }
    *members = out.detach();
    return S_OK;
  }

 private:
  DWORD m_number;
  ~FakeGroup() = default;
};

class FakeGroupMgr final
    : public ComObject<FakeGroupMgr, SingleThreadCount, testing_stubs::GroupMgrStub, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetGroup(DWORD number, IGroup** group) override {
    if (!GroupsState().groups.count(number)) return E_INVALIDARG;
    *group = FakeGroup::create(number).detach();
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
