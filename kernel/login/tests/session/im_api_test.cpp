// The client's binding to the platform host (the real host program, started on demand with a
// private runtime folder and registry store) and the named objects offered through it.
#include <gtest/gtest.h>

#include <QFile>

#include "interfaces/im_api.h"
#include "kernel/version.h"
#include "marshald/app_manager.h"
#include "port/local_server.h"
#include "port/module.h"
#include "port/named_event.h"
#include "port/process_info.h"
#include "port/registry.h"
#include "port/variant.h"
#include "session/im_api.h"
#include "session/im_info_api.h"
#include "testing/event_loop.h"
#include "testing/host/host_environment.h"
#include "testing/login/login_core.h"

using namespace Qt::StringLiterals;

namespace {

// A provider of one named object, to stand beside the information object.
class NamedProvider final : public ComObject<NamedProvider, SingleThreadCount, IIMAPIObjectProvider> {
 public:
  HRESULT GetApiObject(BSTR name, LONG, IDispatch** object) override {
    if (ToQString(name) != u"iminfoobject"_s) return E_FAIL;
    IIMInfoAPI* made = CIMInfoAPI::Make().Detach();
    *object = made;
    return S_OK;
  }

 private:
  ~NamedProvider() = default;
};

TEST(IMInfoAPI, ReachedByNameThroughTheRegisteredObject) {
  testing_login::LoginCore core({});
  ASSERT_TRUE(core.ready());
  auto info = CIMInfoAPI::Make();
  IIMComponent* component = info.get();
  ComPtr<IUnknown> provider;
  EXPECT_EQ(component->GetExtension(uuidof<IIMAPI>(), GUID_NULL, nullptr, provider.Put()), E_FAIL);
  ASSERT_EQ(component->GetExtension(uuidof<IIMAPIObjectProvider>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  auto other = NamedProvider::Make();
  core.registerSink(uuidof<IIMAPIObjectProvider>(), static_cast<IIMAPIObjectProvider*>(other.get()));
  core.registerSink(uuidof<IIMAPIObjectProvider>(), provider.get());

  auto api = CIMAPI::Make();
  IIMAPI* registered = api.get();
  ComPtr<IDispatch> object;
  ASSERT_EQ(registered->GetApiObject(BStr(u"IMInfoObject").get(), object.Put()), S_OK);
  // Both providers answered; the last one's object stays and the first one's is released.
  EXPECT_EQ(object.get(), static_cast<IDispatch*>(static_cast<IIMInfoAPI*>(info.get())));
  EXPECT_EQ(registered->GetApiObject(BStr(u"nothing").get(), object.Put()), E_NOTIMPL);
  EXPECT_EQ(registered->GetApiObject(BStr(u"iminfoobject").get(), nullptr), E_INVALIDARG);

  IIMInfoAPI* infoApi = info.get();
  VARIANT name;
  ASSERT_EQ(infoApi->GetObjectName(&name), S_OK);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(ToQString(name.bstrVal), u"iminfoobject"_s);
  (void)VariantClear(&name);
  VARIANT version;
  ASSERT_EQ(infoApi->GetInfo(0, VARIANT{}, &version), S_OK);
  EXPECT_EQ(version.vt, VT_UINT);
  EXPECT_EQ(version.uintVal, UINT(Version::GetByte6()) * 100 + Version::GetByte7());
  EXPECT_EQ(infoApi->GetInfo(1, VARIANT{}, &version), E_FAIL);
  EXPECT_EQ(infoApi->GetInfo(0, VARIANT{}, nullptr), E_INVALIDARG);
  EXPECT_EQ(infoApi->GetObjectName(nullptr), E_INVALIDARG);
}

// The runtime folder and registry store of this process and of the host it starts.
using RealHost = testing_host::HostEnvironment;

// The program registered to serve the host's class; empty while it is not registered.
QString registeredHostProgram() {
  const QString key = u"CLSID\\"_s + CLSID_IMAppManager.ToString() + u"\\LocalServer32"_s;
  return port::registry::Value(port::registry::Root::ClassesRoot, key, {}).value_or(QString());
}

TEST_F(RealHost, StartRegistersTheHostProgramThenTheSignedInAccountIsSeen) {
  ASSERT_TRUE(QFile::exists(port::ProgramFolder() + u"/spanhost"_s));
  ASSERT_TRUE(registeredHostProgram().isEmpty());
  const auto loadThread = port::NamedEvent::Create(u"EventLoadThread%1"_s.arg(port::GetCurrentProcessId()));
  loadThread->reset();

  auto api = CIMAPI::Make();
  IIMAPIHost* host = api.get();
  ASSERT_EQ(static_cast<IIMObject*>(api.get())->OnStart(), S_OK);
  EXPECT_TRUE(loadThread->Wait(0));  // the launcher's load thread may let go
  EXPECT_EQ(registeredHostProgram(), port::ProgramFolder() + u"/spanhost"_s);

  BOOL exists = 1;
  LONG count = -1;
  BStr account(u"alice"_s);
  ASSERT_EQ(host->IsAccountRunning(account.get(), 0, &exists, &count), S_OK);
  EXPECT_FALSE(exists);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(host->IsAccountRunning(nullptr, 0, &exists, &count), E_INVALIDARG);

  // The first update registers the process; later ones change its entry.
  ASSERT_EQ(host->UpdateClientApp(account.get(), 10001), S_OK);
  ASSERT_EQ(host->IsAccountRunning(account.get(), 10001, &exists, &count), S_OK);
  EXPECT_TRUE(exists);
  EXPECT_EQ(count, 1);
  BStr bob(u"bob"_s);
  ASSERT_EQ(host->UpdateClientApp(bob.get(), 10002), S_OK);
  ASSERT_EQ(host->IsAccountRunning(account.get(), 0, &exists, &count), S_OK);
  EXPECT_FALSE(exists);
  ASSERT_EQ(host->IsAccountRunning(bob.get(), 10002, &exists, &count), S_OK);
  EXPECT_TRUE(exists);
  EXPECT_EQ(count, 1);

  // A wrong access key is refused by the host.
  BStr wrong(u"00000000-0000-0000-0000-000000000000"_s);
  EXPECT_EQ(host->SetAccessKey(wrong.get()), S_OK);
  EXPECT_TRUE(FAILED(host->IsAccountRunning(bob.get(), 0, &exists, &count)));
  BStr key(marshald::CallerKey());
  EXPECT_EQ(host->SetAccessKey(key.get()), S_OK);

  // Stop takes the process off the host's list and lets the host end.
  EXPECT_EQ(static_cast<IIMObject*>(api.get())->OnStop(), S_OK);
  EXPECT_EQ(host->IsAccountRunning(bob.get(), 0, &exists, &count), E_FAIL);  // no host any more
}

}  // namespace
