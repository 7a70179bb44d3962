// The two classes' interface maps: the primary interface is the object's identity, and each
// answers the platform's base interfaces beside its own.
#include <gtest/gtest.h>

#include "misc/hot_key_mgr.h"
#include "misc/misc_app.h"
#include "misc_fakes.h"

namespace misc_test {
namespace {

// Identity is checked by comparing raw pointers: the answer for IUnknown and the answer for
// primary must be the same address. A failed ASSERT leaves only this helper, so the calling test
// carries on with its later checks.
void ExpectInterfaces(IUnknown* object, REFIID primary, std::initializer_list<IID> others) {
  ComPtr<IUnknown> identity, first;
  ASSERT_EQ(object->QueryInterface(uuidof<IUnknown>(), identity.PutVoid()), S_OK);
  ASSERT_EQ(object->QueryInterface(primary, first.PutVoid()), S_OK);
  EXPECT_EQ(identity.get(), first.get());
  for (const IID& iid : others) {
    ComPtr<IUnknown> answer;
    EXPECT_EQ(object->QueryInterface(iid, answer.PutVoid()), S_OK) << iid.ToString().toStdString();
  }
  ComPtr<IUnknown> refused;
  // Neither class is a component, so this query shows that an interface outside the map is
  // refused.
  EXPECT_EQ(object->QueryInterface(uuidof<IIMComponent>(), refused.PutVoid()), E_NOINTERFACE);
}

TEST(MiscClasses, EachAnswersItsPrimaryInterfaceFirstAndThePlatformInterfaces) {
  const auto app = sundrix::CDORIMiscApp::Make();
  ExpectInterfaces(static_cast<IMiscApp*>(app.get()), uuidof<IMiscApp>(),
                   {uuidof<IIMObject>(), uuidof<IDispatch>(), uuidof<IProvideClassInfo>()});
  EXPECT_EQ(app->OnStart(), S_OK);
  EXPECT_EQ(app->OnStop(), S_OK);

  auto hotKeys = sundrix::CHotKeyMgr::Make();
  hotKeys->SetGrabber(std::make_shared<FakeGrabber>());
  // Here IIMObject is the identity and IHotKeyMgr a further interface; for the application object
  // IIMObject is among the others.
  ExpectInterfaces(static_cast<IIMObject*>(hotKeys.get()), uuidof<IIMObject>(),
                   {uuidof<IHotKeyMgr>(), uuidof<IDispatch>(), uuidof<IProvideClassInfo>()});
}

}  // namespace
}  // namespace misc_test
