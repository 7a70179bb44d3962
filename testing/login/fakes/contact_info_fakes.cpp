/*
 * Serves a fake IM centre and a fake relation manager as a module's classes. Both answer from the
 * one world object that InfoWorld returns, so a test changes its centre or buddies and later calls
 * see the change. A request enters at DllGetClassObject, which passes the class table on to
 * ComModule.
 */
#include "testing/login/contact_info_fakes.h"

#include "interfaces/contact_relation.h"
#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/stubs/served_component.h"

namespace testing_login {

ContactInfoWorld::ContactInfoWorld() { center->offlineAnswer = S_OK; }

ContactInfoWorld& InfoWorld() {
  // Built at the first call and kept until the process ends, so changes made by one test remain
  // for the next in the same process.
  static ContactInfoWorld world;
  return world;
}

namespace {

class FakeRelations final
    : public ComObject<FakeRelations, SingleThreadCount, IIMContactRelationMgr, testing_stubs::ServedComponent> {
 public:
  // The buddy list is checked first: the signed-in uin reports kBuddy if it is also in that list,
  // otherwise kSelf.
  HRESULT GetRelationType(DWORD uin, DWORD* type) override {
    if (!type || uin == 0) return E_INVALIDARG;
    *type = InfoWorld().buddies.count(uin)   ? RelationType::kBuddy
            : uin == InfoWorld().center->uin ? RelationType::kSelf
                                             : RelationType::kNone;
    return S_OK;
  }
  HRESULT SetRelationType(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetContactsByRelation(DWORD type, IBaseArray** uins) override {
    if (!uins) return E_INVALIDARG;
    if (!BaseData::CreateArray(uins)) return E_FAIL;
    // Other types, kSelf included, succeed with an empty array.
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

// Hands out the world's existing centre instead of creating one, so the test and the code under
// test share the same object.
HRESULT ServeImCenter(REFIID riid, void** object) { return InfoWorld().center->QueryInterface(riid, object); }

const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeInfoImCenter, u"FakeImCenter", ServeImCenter},
    {&CLSID_FakeInfoRelations, u"FakeRelations", ComModule::CreateServed<FakeRelations>},
};

}  // namespace
}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(testing_login::kClasses, clsid, riid, object);
}
