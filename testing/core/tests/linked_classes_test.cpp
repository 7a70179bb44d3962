// Classes of a module linked into the test program, made by the platform core through that
// module's own entry point: a component reached by its service and an object made on request,
// beside a class loaded from its module file. An entry point that is not the program's own
// code is refused, and the linked classes go with the core.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/platform_core.h"
#include "interfaces/msg_pack.h"
#include "interfaces/platform_core.h"
#include "port/module.h"
#include "shared/class_table.h"
#include "testing/core/test_core.h"
#include "testing/stubs/served_component.h"

namespace {

using namespace Qt::StringLiterals;

constexpr CLSID kLinkedComponentClass = "{6F1B3A52-0C4E-4D8B-9A27-51E0C3D7B1A4}"_guid;
constexpr CLSID kLinkedObjectClass = "{0B9E7C14-8D2A-4F63-B5E1-2A7C9F4D6E38}"_guid;

// A type that exists only in this program, so a dynamic_cast to it proves where an object was
// made. The destructor is private and ComObject is a friend, which keeps instances off the stack
// and leaves their end to the base.
class LinkedComponent final : public ComObject<LinkedComponent, SingleThreadCount, testing_stubs::ServedComponent> {
  friend ComObject;
  ~LinkedComponent() override = default;
};

class LinkedObject final : public ComObject<LinkedObject, SingleThreadCount, testing_stubs::ServedComponent> {
  friend ComObject;
  ~LinkedObject() override = default;
};

constexpr std::array<ComModule::ServedClass, 2> kLinkedClasses{{
    {&kLinkedComponentClass, u"LinkedComponent", ComModule::CreateServed<LinkedComponent>},
    {&kLinkedObjectClass, u"LinkedObject", ComModule::CreateServed<LinkedObject>},
}};

// The classes the core asked the linked entry point for.
std::vector<CLSID> g_asked;

// The id is recorded before the table is searched, so a request that fails is recorded too.
HRESULT LinkedGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  g_asked.push_back(clsid);
  return ComModule::GetClassObject(kLinkedClasses, clsid, riid, object);
}

// The name must stay equal to kLinkedClassesFile in linked_classes.cpp, or the test would ask
// another file than the one the core's classes are registered in.
std::unique_ptr<port::Module> LinkedClassesFile() {
  return port::Module::Load(port::ProgramFolder() + u"/libzv_linked_classes.so"_s);
}

TEST(LinkedClasses, TheCoreMakesThemThroughTheLinkedEntryPointBesideFileModules) {
  // The list is global and other tests that start a core may add to it, so it is emptied before
  // this core can ask for anything.
  g_asked.clear();
  testing_core::TestCore core({{u"Linked"_s, kLinkedComponentClass, &LinkedGetClassObject, {uuidof<IIMObject>()}}},
                              {{uuidof<IIMObject>(), kLinkedObjectClass, &LinkedGetClassObject},
                               {uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
  ASSERT_TRUE(core.started());

  const ComPtr<IIMObject> component = core.service<IIMObject>();
  ASSERT_TRUE(component);
  EXPECT_NE(dynamic_cast<LinkedComponent*>(component.get()), nullptr);

  ComPtr<IIMPlatformCore> platform;
  ASSERT_TRUE(PlatformCore::GetCore(platform.Put()));
  ComPtr<IIMObject> object;
  ASSERT_EQ(platform->CreateObject(uuidof<IIMObject>(), object.PutVoid()), S_OK);
  EXPECT_NE(dynamic_cast<LinkedObject*>(object.get()), nullptr);
  ComPtr<IIMMsgPack> pack;
  EXPECT_EQ(platform->CreateObject(uuidof<IIMMsgPack>(), pack.PutVoid()), S_OK);
  // CLSID_MsgPack is missing here because its class comes from libCommon.so. The exact comparison
  // also fails if a class is asked for twice or the object's class comes before the component's.
  EXPECT_EQ(g_asked, (std::vector<CLSID>{kLinkedComponentClass, kLinkedObjectClass}));
}

TEST(LinkedClasses, TheCoreDoesNotStartOnAnEntryPointThatIsNotTheProgramsOwn) {
  // Held until the test ends, so that the entry point taken from it stays valid while the cores
  // are tried.
  const auto common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
  ASSERT_TRUE(common);
  const auto shared = reinterpret_cast<DllGetClassObjectFn>(common->Symbol("DllGetClassObject"));
  ASSERT_TRUE(shared);
  // The two entries are refused on different grounds: the null one before its address is looked
  // up, the other because dladdr finds it in a loaded object with another base address than the
  // program's.
  for (const DllGetClassObjectFn entry : {DllGetClassObjectFn{}, shared}) {
    const testing_core::TestCore core({{u"Linked"_s, kLinkedComponentClass, entry, {uuidof<IIMObject>()}}});
    EXPECT_FALSE(core.started()) << (entry ? "a shared library's entry point" : "no entry point");
  }
}

TEST(LinkedClasses, AreServedOnlyWhileTheirCoreLives) {
  // The test keeps its own handle on the file, so it can still ask for classes after the core is
  // gone.
  const auto file = LinkedClassesFile();
  ASSERT_TRUE(file);
  ComPtr<IIMObject> made;
  {
    const testing_core::TestCore core(
        {{u"Linked"_s, kLinkedComponentClass, &LinkedGetClassObject, {uuidof<IIMObject>()}}});
    ASSERT_TRUE(core.started());
    EXPECT_EQ(file->CreateInstance(kLinkedComponentClass, uuidof<IIMObject>(), made.PutVoid()), S_OK);
    // The entry point could make this class, but only the component's id was registered for this
    // core, so the file finds no getter and never calls it.
    EXPECT_EQ(file->CreateInstance(kLinkedObjectClass, uuidof<IIMObject>(), made.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
  }
  // Destroying the core destroyed its LinkedClasses, which passed a null getter for the
  // component's id and so erased the entry that answered S_OK above.
  EXPECT_EQ(file->CreateInstance(kLinkedComponentClass, uuidof<IIMObject>(), made.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace
