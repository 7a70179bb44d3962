// Peerway as a component server: its class objects, the module's lock count and the
// registration of its fourteen classes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/peer_file_transfer.h"
#include "port/module.h"
#include "port/registry.h"

using namespace Qt::StringLiterals;
namespace reg = port::registry;

// The tests call the exported entry points as plain functions. Only the linker ties these
// declarations to the definitions, so the signatures must be kept alike on both sides.
ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
ZV_EXPORT HRESULT DllCanUnloadNow();
ZV_EXPORT HRESULT DllRegisterServer();
ZV_EXPORT HRESULT DllUnregisterServer();

namespace {

constexpr CLSID kConfigClass = "{5975757C-5684-478B-8225-FFB4A79E2347}"_guid;  // CLongConnectionConfig
constexpr CLSID kFileSenderClass = "{101E86BC-C706-4424-B53F-90D01B783415}"_guid;
// Two expectations below rest on this one id: the AppID value of each class and the default value
// of its TypeLib key.
constexpr GUID kModuleId = "{C3C7EFE5-3C33-4529-BF6C-CB4EA058A12F}"_guid;

TEST(PeerwayModule, KnowsOnlyTheClassesItMakes) {
  // A null out pointer is refused with E_POINTER even though the class is one the module makes.
  EXPECT_EQ(DllGetClassObject(kConfigClass, uuidof<IClassFactory>(), nullptr), E_POINTER);
  // The variable starts as its own address, which is not null, so the null check after the failed
  // call proves that the call cleared it.
  void* none = &none;
  EXPECT_EQ(DllGetClassObject(GUID_NULL, uuidof<IClassFactory>(), &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  // This is the baseline for the counts that follow: the two failed requests must not have left a
  // lock behind.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // A class object held by a client keeps the module loaded, as does every object it made.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(kFileSenderClass, uuidof<IClassFactory>(), factory.PutVoid()), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  ComPtr<IUnknown> sender;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<IFileSender>(), sender.PutVoid()), S_OK);
  // With the class object released, the sender is the only thing left that can hold the module, so
  // the next S_FALSE must come from the object alone.
  factory = nullptr;
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  sender = nullptr;
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(PeerwayModule, RegistersItsFourteenClassesUnderTheirStoredProgIds) {
  struct Row {
    const char16_t* clsid;
    const char16_t* name;
    // The ProgIDs are written out because three of them cannot be built as name.name.1. A ProgID
    // may have at most 39 characters, so CLongCnnChannelBase (19) plus a dot leaves 17 for the
    // second part before ".1", which gives "CLongCnnChannelBa". CLongConnectionMgr fits exactly:
    // 18 + 1 + 18 + 2 = 39.
    const char16_t* progId;
  };
  const Row rows[] = {
      {u"{101E86BC-C706-4424-B53F-90D01B783415}", u"CFileSender", u"CFileSender.CFileSender.1"},
      {u"{361617FE-0611-416E-AE08-220D69DDF1DC}", u"CFileReceiver", u"CFileReceiver.CFileReceiver.1"},
      {u"{3E50F13B-6F9E-4325-B5AF-B928F5BB4777}", u"CLongCnnChannelMgr", u"CLongCnnChannelMgr.CLongCnnChannelMgr.1"},
      {u"{513D31ED-5077-4C7E-85CE-1D926DF0DB21}", u"CSmartChannel", u"CSmartChannel.CSmartChannel.1"},
      {u"{4258774E-5248-439D-97D6-1DD83F424B2F}", u"CLongCnnChannelBase", u"CLongCnnChannelBase.CLongCnnChannelBa.1"},
      {u"{91507CD0-92BC-43E1-B34E-D97F33CC5B28}", u"CSmartHandShaker", u"CSmartHandShaker.CSmartHandShaker.1"},
      {u"{942E2696-BE30-4657-B403-DC268AF9F79E}", u"CHandShakeMgr", u"CHandShakeMgr.CHandShakeMgr.1"},
      {u"{B4848065-AA5E-47A0-AA35-CEDF4F3B48A6}", u"CLongCnnAppPassiveStartupExtensionObjectMatch",
       u"CLongCnnAppPassiveStartupExtensionObj.1"},
      {u"{20E552F1-8D06-4F81-9826-8221634BE249}", u"CLongCnnReception", u"CLongCnnReception.CLongCnnReception.1"},
      {u"{7B95EF41-C252-4D71-BE87-DE90AE82D102}", u"CLongConnection", u"CLongConnection.CLongConnection.1"},
      {u"{5975757C-5684-478B-8225-FFB4A79E2347}", u"CLongConnectionConfig", u"CLongConnectionConfig.CLongConnection.1"},
      {u"{7E904031-774F-4023-921C-BE79C18FF4A4}", u"CLongConnectionMgr", u"CLongConnectionMgr.CLongConnectionMgr.1"},
      {u"{BD6EF0F1-9C6C-4F81-9F12-8D9256F8FF6F}", u"CStreamSender", u"CStreamSender.CStreamSender.1"},
      {u"{625FAF18-343C-4730-A149-B676A5EC51EB}", u"CStreamReceiver", u"CStreamReceiver.CStreamReceiver.1"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The store is redirected before anything is registered, so both entry points work on a file in
  // the temporary directory.
  reg::SetStorePathForTesting(dir.filePath(u"registry.json"_s));
  const auto root = reg::Root::ClassesRoot;

  ASSERT_EQ(DllRegisterServer(), S_OK);
  for (const Row& row : rows) {
    const QString name = QString::fromUtf16(row.name);
    SCOPED_TRACE(name.toStdString());
    const QString progId = QString::fromUtf16(row.progId);
    // Cutting two characters removes the ".1", so "CFileSender.CFileSender.1" becomes
    // "CFileSender.CFileSender". This works only while the version has a single digit.
    const QString independent = progId.chopped(2);
    const QString key = u"CLSID\\"_s + QString::fromUtf16(row.clsid);
    const QString friendly = name + u" Object"_s;
    EXPECT_EQ(reg::Value(root, key, {}), friendly);
    EXPECT_EQ(reg::Value(root, key + u"\\ProgID"_s, {}), progId);
    EXPECT_EQ(reg::Value(root, key + u"\\VersionIndependentProgID"_s, {}), independent);
    EXPECT_TRUE(reg::KeyExists(root, key + u"\\Programmable"_s));
    // A missing value turns into an empty string and fails the comparison instead of being
    // dereferenced. Only the file name is compared, as the directory depends on where the build
    // lies.
    EXPECT_TRUE(reg::Value(root, key + u"\\InprocServer32"_s, {}).value_or(QString()).endsWith(u"/libPeerway.so"_s));
    EXPECT_EQ(reg::Value(root, key + u"\\InprocServer32"_s, u"ThreadingModel"_s), u"apartment"_s);
    EXPECT_EQ(reg::Value(root, key, u"AppID"_s), kModuleId.ToString());
    EXPECT_EQ(reg::Value(root, key + u"\\TypeLib"_s, {}), kModuleId.ToString());
    EXPECT_EQ(reg::Value(root, progId, {}), friendly);
    EXPECT_EQ(reg::Value(root, progId + u"\\CLSID"_s, {}), QString::fromUtf16(row.clsid));
    EXPECT_EQ(reg::Value(root, independent + u"\\CLSID"_s, {}), QString::fromUtf16(row.clsid));
    // The links must close the circle: the independent name leads to the current ProgID through
    // CurVer, and both names lead to the same CLSID.
    EXPECT_EQ(reg::Value(root, independent + u"\\CurVer"_s, {}), progId);
  }

  ASSERT_EQ(DllUnregisterServer(), S_OK);
  for (const Row& row : rows) {
    const QString progId = QString::fromUtf16(row.progId);
    // No trace is set in this loop, so the ProgID is streamed to tell which class was left behind.
    EXPECT_FALSE(reg::KeyExists(root, u"CLSID\\"_s + QString::fromUtf16(row.clsid))) << progId.toStdString();
    EXPECT_FALSE(reg::KeyExists(root, progId));
    EXPECT_FALSE(reg::KeyExists(root, progId.chopped(2)));
  }
  // The CLSID parent is shared by all classes, so unregistering may remove only the module's own
  // keys below it.
  EXPECT_TRUE(reg::KeyExists(root, u"CLSID"_s));
  reg::SetStorePathForTesting({});
}

}  // namespace
