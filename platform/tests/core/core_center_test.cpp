/*
 * Tests the core object and the centre that owns it, using configuration files written for each
 * test and small components that journal their creation, start and stop. A test that uses
 * startCore writes its files first, because their names are passed to that call, and then asks the
 * core for services or objects. The tests of the platform file and of its list of core
 * configurations make a centre of their own for each case. The journal shows what a result code
 * cannot, such as a second creation or a missing start.
 */
#include "core_fixture.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace {

// Both this id and kServiceA2 are declared for component "A", to show that the component and not
// the service id decides which object is shared.
const GUID kServiceA = testServiceId(1);
const GUID kServiceA2 = testServiceId(2);
const GUID kServiceFailing = testServiceId(3);
const GUID kObjectId = uuidof<ITestLabel>();

// The entries name their module by file name; the path attribute supplies the folder for the whole
// section.
QString componentsSection(const QString& entries) {
  return u"<components path=\"%1\">"_s.arg(CoreFixture::moduleFolder()) + entries + u"</components>"_s;
}

TEST_F(CoreFixture, ServicesAreCreatedOnceFromAnyConfigurationFileAndShared) {
  // Services in the first file, their component in the second.
  writeCoreConfig(u"services.xml"_s,
                  u"<services>"_s + service(kServiceA, u"A"_s) + service(kServiceA2, u"A"_s) + u"</services>"_s);
  writeCoreConfig(u"components.xml"_s, componentsSection(component(u"A"_s, CLSID_TestA)));
  startCore({u"services.xml"_s, u"components.xml"_s});
  auto platform = core();

  ComPtr<ITestLabel> early;
  // QueryService finds what already exists. Before the first GetService it answers not found, and
  // the empty journal shows that it created nothing.
  EXPECT_EQ(platform->QueryService(kServiceA, early.PutVoid()), E_NOTFOUND);
  EXPECT_TRUE(journal().isEmpty());

  ComPtr<ITestLabel> first, second, viaOtherId, queried;
  ASSERT_EQ(platform->GetService(kServiceA, first.PutVoid()), S_OK);
  ASSERT_EQ(platform->GetService(kServiceA, second.PutVoid()), S_OK);
  ASSERT_EQ(platform->GetService(kServiceA2, viaOtherId.PutVoid()), S_OK);
  ASSERT_EQ(platform->QueryService(kServiceA, queried.PutVoid()), S_OK);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first.get(), queried.get());
  EXPECT_EQ(first.get(), viaOtherId.get());  // one component behind both services
  EXPECT_EQ(first->Label(), u"A"_s);
  // Four successful requests through two service ids led to a single creation and a single start.
  EXPECT_EQ(journal(), QStringList({u"create:A"_s, u"start:A"_s}));
}

// Objects differ from services in two ways: two requests give two instances, and the journal has
// no start entry for them.
TEST_F(CoreFixture, ObjectsAreNewPerCallAndNeverStarted) {
  writeCoreConfig(
      u"objects.xml"_s,
      u"<objects path=\"%1\"><object id=\"%2\" clsid=\"%3\" dllname=\"%4\"/></objects>"_s.arg(
          moduleFolder(), kObjectId.ToString(), CLSID_TestObject.ToString(), QString::fromLatin1(kTestModuleFile)));
  startCore({u"objects.xml"_s});
  auto platform = core();

  ComPtr<ITestLabel> first, second;
  ASSERT_EQ(platform->CreateObject(kObjectId, first.PutVoid()), S_OK);
  ASSERT_EQ(platform->CreateObject(kObjectId, second.PutVoid()), S_OK);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->Label(), u"Object"_s);
  // A start or a reuse would change this list: it holds two creations and nothing else.
  EXPECT_EQ(journal(), QStringList({u"create:Object"_s, u"create:Object"_s}));
}

TEST_F(CoreFixture, UnknownIdentifiersAnswerNotFound) {
  startCore({});
  auto platform = core();
  ComPtr<IUnknown> out;
  // The literal is the Win32 error 1168, ERROR_NOT_FOUND, in HRESULT form: 0x490 is 1168.
  EXPECT_EQ(platform->GetService(testServiceId(42), out.PutVoid()), HResult(0x80070490));
  EXPECT_EQ(platform->QueryService(testServiceId(42), out.PutVoid()), HResult(0x80070490));
  EXPECT_EQ(platform->CreateObject(testServiceId(42), out.PutVoid()), HResult(0x80070490));
  EXPECT_FALSE(out);
}

TEST_F(CoreFixture, ServiceWhoseModuleIsMissingFailsEveryTime) {
  writeCoreConfig(u"c.xml"_s,
                  componentsSection(u"<component clsname=\"Gone\" clsid=\"%1\" dllname=\"libNoSuch.so\"/>"_s.arg(
                      CLSID_TestA.ToString())) +
                      u"<services>"_s + service(kServiceA, u"Gone"_s) + u"</services>"_s);
  startCore({u"c.xml"_s});
  ComPtr<IUnknown> out;
  // The service id is known here, so the answer is E_FAIL and not the not-found code of an
  // undeclared id.
  EXPECT_EQ(core()->GetService(kServiceA, out.PutVoid()), E_FAIL);
  // The second request must fail in the same way: a failed attempt may not leave behind an entry
  // that later counts as created.
  EXPECT_EQ(core()->GetService(kServiceA, out.PutVoid()), E_FAIL);
  EXPECT_FALSE(out);
}

TEST_F(CoreFixture, ComponentWhoseStartFailsIsCreatedAfreshOnTheNextRequest) {
  writeCoreConfig(u"c.xml"_s, componentsSection(component(u"Failing"_s, CLSID_TestFailing)) + u"<services>"_s +
                                  service(kServiceFailing, u"Failing"_s) + u"</services>"_s);
  startCore({u"c.xml"_s});
  // Makes just the first start fail, so the second request can succeed.
  setStartFailures(1);
  ComPtr<ITestLabel> out;
  EXPECT_EQ(core()->GetService(kServiceFailing, out.PutVoid()), E_FAIL);
  EXPECT_FALSE(out);
  EXPECT_EQ(core()->GetService(kServiceFailing, out.PutVoid()), S_OK);
  // The second "create" is the point of the test: the instance whose start failed is dropped, not
  // started again. A failing start is journalled too.
  EXPECT_EQ(journal(), QStringList({u"create:Failing"_s, u"start:Failing"_s, u"create:Failing"_s, u"start:Failing"_s}));
}

TEST_F(CoreFixture, ExitStopsStartedComponentsByExitOrderThenEmptiesTheRegistries) {
  // Exit orders 5, 0, 5 and 10; "D" is declared twice (the first declaration holds) and "E"
  // is never requested.
  writeCoreConfig(u"first.xml"_s,
                  componentsSection(component(u"C"_s, CLSID_TestC, 5) + component(u"D"_s, CLSID_TestD, 0) +
                                    component(u"B"_s, CLSID_TestB, 5) + component(u"A"_s, CLSID_TestA, 10) +
                                    component(u"E"_s, CLSID_TestA, 99)) +
                      u"<services>"_s + service(testServiceId(1), u"A"_s) + service(testServiceId(2), u"B"_s) +
                      service(testServiceId(3), u"C"_s) + service(testServiceId(4), u"D"_s) + u"</services>"_s);
  writeCoreConfig(u"second.xml"_s, componentsSection(component(u"D"_s, CLSID_TestD, 50)));
  startCore({u"first.xml"_s, u"second.xml"_s});
  auto platform = core();
  // Requests D, C, B and A in that order, the reverse of the expected stops.
  for (BYTE n : {4, 3, 2, 1}) {
    ComPtr<ITestLabel> service;
    ASSERT_EQ(platform->GetService(testServiceId(n), service.PutVoid()), S_OK);
  }
  // Drops the creation and start entries, leaving the journal to the stops.
  journal().clear();

  EXPECT_EQ(m_center->Exit(), S_OK);
  // Higher exit orders stop first: A with 10, then B and C with 5, then D with 0. B precedes C
  // although C was declared and requested earlier. Had the second declaration of D with 50
  // counted, D would lead the list; E with 99 is absent because it was not created.
  EXPECT_EQ(journal(), QStringList({u"stop:A"_s, u"stop:B"_s, u"stop:C"_s, u"stop:D"_s}));

  // The core object is still handed out, but the registries are empty.
  ComPtr<IIMPlatformCore> after;
  ASSERT_TRUE(PlatformCore::GetCore(after.Put()));
  ComPtr<IUnknown> out;
  // With empty registries the calls do not answer alike: GetService reports not found,
  // QueryService and GetExtensionPoint fail, and UnregisterExtension succeeds with nothing to
  // remove.
  EXPECT_EQ(after->GetService(testServiceId(1), out.PutVoid()), E_NOTFOUND);
  EXPECT_EQ(after->QueryService(testServiceId(1), out.PutVoid()), E_FAIL);
  ComPtr<IIMExtensionPoint> point;
  EXPECT_EQ(after->GetExtensionPoint(testServiceId(1), point.Put()), E_FAIL);
  EXPECT_EQ(after->UnregisterExtension(testServiceId(1), testServiceId(2)), S_OK);
  EXPECT_EQ(after->LoadConfig(BStr(path(u"first.xml"_s)).get()), E_FAIL);
  // The references in platform and after keep the core object itself alive beyond this.
  m_center.reset();

  // Once the centre is gone, a held core object does nothing.
  ComPtr<IIMPlatformCore> gone;
  EXPECT_FALSE(PlatformCore::GetCore(gone.Put()));
  ComPtr<IUnknown> untouched;
  // The result is S_OK although no pointer is delivered, so at this stage success does not mean
  // that an object was returned.
  EXPECT_EQ(after->GetService(testServiceId(1), untouched.PutVoid()), S_OK);
  EXPECT_FALSE(untouched);
}

// The ".dat" form of a data object: marker 120 and the payload size, big-endian.
QByteArray datForm(IBaseData* data) {
  ComPtr<IBuffer> packed;
  EXPECT_EQ(data->SaveToBuffer(packed.Put()), S_OK);
  BYTE* bytes = nullptr;
  DWORD size = 0;
  EXPECT_EQ(packed->GetData(&bytes), S_OK);
  EXPECT_EQ(packed->GetSize(&size), S_OK);
  QByteArray out;
  // The size takes two bytes, high byte first: a payload of 300 bytes gives 1 and 44. This form
  // therefore holds at most 65535 bytes.
  out.append(char(0)).append(char(120)).append(char(size >> 8)).append(char(size & 0xFF));
  out.append(reinterpret_cast<const char*>(bytes), qsizetype(size));
  return out;
}

TEST_F(CoreFixture, PlatformFileForms) {
  ComPtr<IBaseData> tree;
  ASSERT_TRUE(BaseData::CreateData(tree.Put()));
  (void)tree->SetStr(u"origin", u"dat");
  const QByteArray goodDat = datForm(tree.get());
  QByteArray wrongMarker = goodDat;
  // Changes the low byte of the marker from 120 to 121 and leaves the rest intact.
  wrongMarker[1] = char(121);
  // One byte fewer than the size in the header announces.
  const QByteArray truncated = goodDat.left(goodDat.size() - 1);

  struct Case {
    const char* name;
    QByteArray xml;
    // No value means that the file does not exist, while an empty array means a file of zero
    // length; the first falls back to the XML, the second is refused.
    std::optional<QByteArray> dat;
    HRESULT expected;
    const char16_t* origin;  // "origin" of the loaded platform configuration
  };
  const Case cases[] = {
      {"xml", "<tpc origin=\"xml\"/>", std::nullopt, S_OK, u"xml"},
      {"wrong document element", "<other origin=\"xml\"/>", std::nullopt, E_FAIL, nullptr},
      {"malformed xml", "<tpc", std::nullopt, E_FAIL, nullptr},
      {"dat preferred over xml", "<tpc origin=\"xml\"/>", goodDat, S_OK, u"dat"},
      {"dat refused: wrong marker", "<tpc origin=\"xml\"/>", wrongMarker, E_FAIL, nullptr},
      {"dat refused: truncated", "<tpc origin=\"xml\"/>", truncated, E_FAIL, nullptr},
      {"dat refused: empty", "<tpc origin=\"xml\"/>", QByteArray(), E_FAIL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that a ".dat" file from an earlier case cannot be picked up.
    QTemporaryDir dir;
    QFile xml(dir.filePath(u"ZV.xml"_s));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(c.xml);
    // Closed before Init reads the file, so that the buffered bytes are on disk.
    xml.close();
    if (c.dat) {
      // Placed beside the XML under the same base name; Init is given the XML path and has to find
      // this one itself. Leaving the block closes it before that call.
      QFile dat(dir.filePath(u"ZV.dat"_s));
      ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
      dat.write(*c.dat);
    }
    auto center = createCenter();
    ASSERT_TRUE(center);
    // A refused ".dat" makes Init fail even though the XML beside it is valid: there is no second
    // try with the other form.
    EXPECT_EQ(center->Init(BStr(xml.fileName()).get()), c.expected);
    ComPtr<IBaseData> config;
    if (c.expected == S_OK) {
      ASSERT_EQ(center->GetPlatformConfig(config.Put()), S_OK);
      QString origin;
      EXPECT_TRUE(BaseData::GetStr(config.get(), u"origin", origin));
      EXPECT_EQ(origin, QString::fromUtf16(c.origin));
      // A second Init on a centre that is already set up is turned down.
      EXPECT_EQ(center->Init(BStr(xml.fileName()).get()), E_PENDING);
    } else {
      ComPtr<IIMPlatformCore> none;
      // After a failed Init the two getters answer differently: not found for the core, E_FAIL for
      // the configuration.
      EXPECT_EQ(center->GetCore(none.Put()), E_NOTFOUND);
      EXPECT_EQ(center->GetPlatformConfig(config.Put()), E_FAIL);
    }
    (void)center->Exit();
  }
}

TEST_F(CoreFixture, CoreConfigurationListRules) {
  struct Case {
    const char* name;
    QByteArray platform;
    BOOL expected;
  };
  // No list, or two of them, counts as nothing to load and succeeds, whereas a single list without
  // entries fails.
  const Case cases[] = {
      {"no core-configs", "<tpc/>", TRUE},
      {"two core-configs count as none", "<tpc><core-configs/><core-configs/></tpc>", TRUE},
      {"core-configs without entries", "<tpc><core-configs/></tpc>", FALSE},
      {"a missing file stops the walk", "<tpc><core-configs><core-config file=\"nosuch.xml\"/></core-configs></tpc>",
       FALSE},
      {"an absolute path is not recognised",
       "<tpc><core-configs><core-config file=\"/etc/hostname\"/></core-configs></tpc>", FALSE},
      {"a relative path below the platform file",
       "<tpc><core-configs><core-config file=\"sub/c.xml\"/></core-configs></tpc>", TRUE},
  };
  // The folder has to exist before the file below can be written into it.
  QDir(m_dir.path()).mkdir(u"sub"_s);
  writeCoreConfig(u"sub/c.xml"_s, QString());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the same platform file each time, so "sub/c.xml" resolves against the same folder
    // throughout.
    writeFile(u"ZV.xml"_s, c.platform);
    auto center = createCenter();
    // Init succeeds in all these cases; a faulty list shows up only when LoadCoreConfigs walks it.
    ASSERT_EQ(center->Init(BStr(path(u"ZV.xml"_s)).get()), S_OK);
    EXPECT_EQ(PlatformCore::LoadCoreConfigs(), c.expected);
    (void)center->Exit();
  }
}

// A core configuration with the element "other" loads, while PlatformFileForms shows the same name
// refused for the platform file. A missing file still fails.
TEST_F(CoreFixture, CoreConfigurationMayHaveAnyDocumentElement) {
  writeFile(u"other.xml"_s, "<other/>");
  startCore({});
  EXPECT_EQ(core()->LoadConfig(BStr(path(u"other.xml"_s)).get()), S_OK);
  EXPECT_EQ(core()->LoadConfig(BStr(path(u"missing.xml"_s)).get()), E_FAIL);
  BStr name, root;
  ASSERT_EQ(core()->GetName(name.Put()), S_OK);
  ASSERT_EQ(core()->GetRootPath(root.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"platform"_s);
  // The root path ends in a slash, which the folder's own path lacks.
  EXPECT_EQ(root.ToQString(), m_dir.path() + u'/');
}

}  // namespace
