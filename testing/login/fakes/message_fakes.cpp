#include "testing/login/message_fakes.h"

#include "common/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"

namespace testing_login {

FakeGroupsState& GroupsState() {
  static FakeGroupsState state;
  return state;
}

namespace {

// The group service's operations up to the member list, in its slot order.
struct IFakeGroup : IUnknown {
  static constexpr IID iid = "{BBB05B60-2B24-4A28-AC56-B57D53479D59}"_guid;
  virtual HRESULT GetInfo(IBaseData**) = 0;
  virtual HRESULT FetchInfo(IUnknown*) = 0;
  virtual HRESULT GetGroupId(DWORD*) = 0;
  virtual HRESULT FetchMembersInfo(IBaseArray*, IUnknown*) = 0;
  virtual HRESULT FetchAllMembersInfo(IUnknown*) = 0;
  virtual HRESULT GetSelfRole(BOOL*, BOOL*) = 0;
  virtual HRESULT GetMemberRole(DWORD, BOOL*, BOOL*) = 0;
  virtual HRESULT QuitGroup(IUnknown*) = 0;
  virtual HRESULT GetMemberInfo(DWORD, IBaseData**) = 0;
  virtual HRESULT GetMember(DWORD, IBaseData**) = 0;
  virtual HRESULT GetMemberList(IBaseArray**) = 0;

 protected:
  ~IFakeGroup() = default;
};

struct IFakeGroupMgr : IUnknown {
  static constexpr IID iid = "{D4DE07CA-CBA8-4922-B3D9-F95C193578EC}"_guid;
  virtual HRESULT AcceptJoinRequest(DWORD, IBaseData*, IUnknown*) = 0;
  virtual HRESULT RejectJoinRequest(DWORD, IBaseData*, IUnknown*) = 0;
  virtual HRESULT JoinGroup(DWORD, IBaseData*, IUnknown*) = 0;
  virtual HRESULT GetGroup(DWORD, IFakeGroup**) = 0;
  virtual HRESULT GetGroupList(IBaseArray**) = 0;

 protected:
  ~IFakeGroupMgr() = default;
};

class FakeGroup final : public ComObject<FakeGroup, SingleThreadCount, IFakeGroup> {
 public:
  explicit FakeGroup(DWORD number) : m_number(number) {}
  HRESULT GetInfo(IBaseData**) override { return E_NOTIMPL; }
  HRESULT FetchInfo(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetGroupId(DWORD* id) override {
    *id = m_number;
    return S_OK;
  }
  HRESULT FetchMembersInfo(IBaseArray*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT FetchAllMembersInfo(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetSelfRole(BOOL*, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetMemberRole(DWORD, BOOL*, BOOL*) override { return E_NOTIMPL; }
  HRESULT QuitGroup(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetMemberInfo(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetMember(DWORD, IBaseData**) override { return E_NOTIMPL; }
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
};

class FakeGroupMgr final
    : public ComObject<FakeGroupMgr, SingleThreadCount, IFakeGroupMgr, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT AcceptJoinRequest(DWORD, IBaseData*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT RejectJoinRequest(DWORD, IBaseData*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT JoinGroup(DWORD, IBaseData*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetGroup(DWORD number, IFakeGroup** group) override {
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
};

class Factory final : public ComObject<Factory, AtomicCount, IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return FakeGroupMgr::create()->QueryInterface(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != testing_login::CLSID_FakeGroupMgr) return CLASS_E_CLASSNOTAVAILABLE;
  return testing_login::Factory::create()->QueryInterface(riid, object);
}
