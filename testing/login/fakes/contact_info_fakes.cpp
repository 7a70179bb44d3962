#include "testing/login/contact_info_fakes.h"

#include "interfaces/contact_relation.h"
#include "interfaces/im_center.h"
#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"

namespace testing_login {

ContactInfoWorld& InfoWorld() {
  static ContactInfoWorld world;
  return world;
}

namespace {

class FakeImCenter final
    : public ComObject<FakeImCenter, SingleThreadCount, DispatchStub<IIMCenter>, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT Login(BSTR, const BYTE*, WORD, WORD, BOOL, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT Relogin(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT IsLogining(BOOL*) override { return E_NOTIMPL; }
  HRESULT CancelLogin() override { return E_NOTIMPL; }
  HRESULT Logout(WORD) override { return E_NOTIMPL; }
  HRESULT ChangeStatus(WORD) override { return E_NOTIMPL; }
  HRESULT GetUin(DWORD* uin) override {
    if (!uin) return E_POINTER;
    *uin = InfoWorld().selfUin;
    return S_OK;
  }
  HRESULT GetNetType(BYTE* type) override {
    if (!type) return E_POINTER;
    *type = 1;
    return S_OK;
  }
  HRESULT GetAccount(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSessionServerIp(IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetLoginData(IBuffer**) override { return E_NOTIMPL; }
  HRESULT Reserved1(void*) override { return E_NOTIMPL; }
  HRESULT GetStatus(WORD*) override { return E_NOTIMPL; }
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved3(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved4(void*) override { return E_NOTIMPL; }
  HRESULT DumpState(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTicket(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetBalanceServer(BSTR*, WORD*) override { return E_NOTIMPL; }
  HRESULT GetLoginSuccTimes(LONG*) override { return E_NOTIMPL; }
  HRESULT IsOffline() override { return S_OK; }

 private:
  ~FakeImCenter() = default;
};

class FakeRelations final
    : public ComObject<FakeRelations, SingleThreadCount, IIMContactRelationMgr, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetRelationType(DWORD uin, DWORD* type) override {
    if (!type || uin == 0) return E_INVALIDARG;
    *type = InfoWorld().buddies.count(uin) ? RelationType::kBuddy
            : uin == InfoWorld().selfUin   ? RelationType::kSelf
                                           : RelationType::kNone;
    return S_OK;
  }
  HRESULT SetRelationType(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetContactsByRelation(DWORD type, IBaseArray** uins) override {
    if (!uins) return E_INVALIDARG;
    if (!BaseData::CreateArray(uins)) return E_FAIL;
    if (type == RelationType::kBuddy)
      for (DWORD uin : InfoWorld().buddies) (void)(*uins)->AddDword(uin);
    return S_OK;
  }
  HRESULT AddBuddy(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT DeleteBuddy(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT AcceptBuddyRequest(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RefuseBuddyRequest(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  ~FakeRelations() = default;
};

const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeInfoImCenter, u"FakeImCenter", ComModule::CreateServed<FakeImCenter>},
    {&CLSID_FakeInfoRelations, u"FakeRelations", ComModule::CreateServed<FakeRelations>},
};

}  // namespace
}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(testing_login::kClasses, clsid, riid, object);
}
