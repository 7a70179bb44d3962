#include "testing/login/login_fakes.h"

#include "interfaces/auto_upgrade.h"
#include "interfaces/contact_account.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/stubs/served_component.h"

namespace testing_login {

// Built on the first call and shared by all later ones. Nothing here resets it, so values carry
// over from one test to the next in the same process.
FakeStatusState& StatusState() {
  static FakeStatusState state;
  return state;
}

FakeUpgradeState& UpgradeState() {
  static FakeUpgradeState state;
  return state;
}

FakeHistoryState& HistoryState() {
  static FakeHistoryState state;
  return state;
}

namespace {

class FakeMsgStorage final
    : public ComObject<FakeMsgStorage, SingleThreadCount, DispatchStub<IMsgStorage>, testing_stubs::ServedComponent> {
 public:
  // Touches no file: it only logs the path and key, in call order, and every open succeeds.
  HRESULT Open(BSTR path, BSTR key) override {
    HistoryState().opens.push_back({ToQString(path), ToQString(key)});
    return S_OK;
  }
  // The rest of the history is not used by the sign-in nor the chat windows.
  HRESULT CreateAspect(BSTR, IMsgAspect**) override { return E_NOTIMPL; }
  HRESULT GetAspectNames(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT OpenAspect(BSTR, IMsgAspect**) override { return E_NOTIMPL; }
  HRESULT DeleteAspect(BSTR, BOOL) override { return E_NOTIMPL; }
  HRESULT DeleteAllRecords() override { return E_NOTIMPL; }
  HRESULT Flush() override { return E_NOTIMPL; }
  HRESULT Search(BSTR, BSTR, IBaseArray*, DWORD, DWORD, ISinkHelper*, LONG) override { return E_NOTIMPL; }
  HRESULT CancelSearch() override { return E_NOTIMPL; }
  // An unknown id gives E_FAIL and leaves the outputs alone. Pack and attributes are optional;
  // each goes through a temporary ComPtr whose reference Detach hands to the caller, who must
  // release it, while the record keeps its own. The unnamed text and number outputs are never
  // written.
  HRESULT GetRecordById(LONG id, BSTR*, LONG*, BSTR*, IIMMsgPack** pack, IBaseData** attributes) override {
    const auto found = HistoryState().records.find(id);
    if (found == HistoryState().records.end()) return E_FAIL;
    if (pack) *pack = ComPtr<IIMMsgPack>(found->second.pack).Detach();
    if (attributes) *attributes = ComPtr<IBaseData>(found->second.attributes).Detach();
    return S_OK;
  }
  HRESULT ExportAll(BSTR) override { return E_NOTIMPL; }
  HRESULT ExportRecordList(BSTR, LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT ExportRecordLists(BSTR, IBaseArray*, IFile*, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetLastMsgTime(BSTR, LONG, LONG*) override { return E_NOTIMPL; }

 private:
  ~FakeMsgStorage() = default;
};

class FakeAutoUpGrade final : public ComObject<FakeAutoUpGrade, SingleThreadCount, IAutoUpGrade, IAutoUpGradeStart,
                                               testing_stubs::ServedComponent> {
 public:
  HRESULT StartPendingInstall() override { return E_FAIL; }
  HRESULT SetPromptSink(IUpgradePromptSink*) override { return S_OK; }
  HRESULT GetBuildNumber(DWORD* build) override {
    *build = 0;
    return S_OK;
  }
  HRESULT GetVersionText(BSTR* text) override {
    *text = nullptr;
    return S_OK;
  }
  // The type is read straight into orderedType, while type and url change only once both reads
  // succeed. With dwUpgradeType 2 and no readable strURL, orderedType becomes 2, type keeps its
  // old value and the call returns E_FAIL.
  HRESULT SetUpgradeInfo(IBaseData* order) override {
    FakeUpgradeState& state = UpgradeState();
    BStr url;
    if (FAILED(order->GetDword(u"dwUpgradeType", &state.orderedType)) || FAILED(order->GetStr(u"strURL", url.Put())))
      return E_FAIL;
    state.type = state.orderedType;
    state.url = url.ToQString();
    return S_OK;
  }
  HRESULT SetEventWindow(DWORD window) override {
    UpgradeState().eventWindow = window;
    return S_OK;
  }
  HRESULT WriteInstallPath() override { return step(u"WriteInstallPath"); }
  HRESULT StartUpgrader(BOOL hidden) override {
    return step(hidden ? u"StartUpgrader(hidden)" : u"StartUpgrader(shown)");
  }
  HRESULT WriteUpgradeSettings() override { return step(u"WriteUpgradeSettings"); }
  HRESULT GetUpgradeType(DWORD* type) override {
    *type = UpgradeState().type;
    return S_OK;
  }
  // The hook is copied first, so it may replace or clear the stored one while running. The answer
  // is read after it returns, so a hook that changes userAgrees decides this very prompt.
  LONG Prompt(IBaseData*, LONG* answer) override {
    ++UpgradeState().prompts;
    if (const auto whilePrompting = UpgradeState().whilePrompting) whilePrompting();
    *answer = UpgradeState().userAgrees;
    return 1;
  }

 private:
  // Logs the calls in order, so a test can check their sequence and not just that they happened.
  static HRESULT step(const char16_t* name) {
    UpgradeState().steps.push_back(QString::fromUtf16(name));
    return S_OK;
  }
  ~FakeAutoUpGrade() = default;
};

class FakeContactAccounts final
    : public ComObject<FakeContactAccounts, SingleThreadCount, IContactAccountMgr, testing_stubs::ServedComponent> {
 public:
  HRESULT UpdateSelfUin() override {
    ++StatusState().selfUinUpdates;
    return S_OK;
  }
  HRESULT GetAccountItem(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT FindByAccountValue(BSTR, IBaseData**) override { return E_NOTIMPL; }
  HRESULT Reserved1(void*, void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT MergeAccountValues(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT SetCrashReportAccount() override { return E_NOTIMPL; }
  HRESULT EnumAccountValues() override { return E_NOTIMPL; }

 private:
  ~FakeContactAccounts() = default;
};

using ComModule::CreateServed;

// Hands out the one object held in the state, so clients share it with whoever filled status; it
// must be set before the first request.
HRESULT ServeContactStatus(REFIID riid, void** object) { return StatusState().status->QueryInterface(riid, object); }

const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeContactStatus, u"FakeContactStatus", ServeContactStatus},
    {&CLSID_FakeMsgStorage, u"FakeMsgStorage", CreateServed<FakeMsgStorage>},
    {&CLSID_FakeAutoUpGrade, u"FakeAutoUpGrade", CreateServed<FakeAutoUpGrade>},
    {&CLSID_FakeContactAccounts, u"FakeContactAccounts", CreateServed<FakeContactAccounts>},
};

}  // namespace
}  // namespace testing_login

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(testing_login::kClasses, clsid, riid, object);
}
