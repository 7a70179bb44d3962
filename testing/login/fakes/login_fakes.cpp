#include "testing/login/login_fakes.h"

#include "common/platform_core.h"
#include "kernel/session_neighbours.h"
#include "port/module.h"

namespace testing_login {

FakeStatusState& StatusState() {
  static FakeStatusState state;
  return state;
}

namespace {

class FakeContactStatus final
    : public ComObject<FakeContactStatus, SingleThreadCount, IContactStatusMgr, IContactSelfStatus,
                       DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetStatus(DWORD uin, WORD* status) override {
    if (!status) return E_POINTER;
    *status = uin == StatusState().selfUin ? StatusState().selfStatus : WORD(255);
    return S_OK;
  }
  HRESULT SetSelfUin(DWORD uin) override {
    StatusState().selfUin = uin;
    return S_OK;
  }
  HRESULT ChangeSelfStatus(WORD status) override {
    StatusState().selfStatus = status == 0 ? WORD(0) : status;
    ++StatusState().statusChanges;
    return S_OK;
  }
  HRESULT SetTempOnline(DWORD) override { return S_OK; }
};

class Factory final : public ComObject<Factory, AtomicCount, IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return FakeContactStatus::create()->QueryInterface(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace
}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != testing_login::CLSID_FakeContactStatus) return CLASS_E_CLASSNOTAVAILABLE;
  return testing_login::Factory::create()->QueryInterface(riid, object);
}
