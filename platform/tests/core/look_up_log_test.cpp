// Every service or object that the configuration cannot answer leaves one "LookUp" line in
// the log, so a run shows each look-up that asked for something the configuration lacks.
#include "core_fixture.h"
#include "testing/captured_log.h"

namespace {

TEST_F(CoreFixture, LookUpsTheConfigurationCannotAnswerAreLoggedUntilTheExit) {
  const GUID working = testServiceId(1);
  const GUID broken = testServiceId(2);
  const GUID unknown = testServiceId(3);
  const GUID brokenObject = testServiceId(4);
  const QString folder = moduleFolder();
  writeCoreConfig(u"c.xml"_s,
                  u"<components path=\"%1\">"_s.arg(folder) + component(u"A"_s, CLSID_TestA) +
                      u"<component clsname=\"Gone\" clsid=\"%1\" dllname=\"libNoSuch.so\"/></components>"_s.arg(
                          CLSID_TestA.ToString()) +
                      u"<objects path=\"%1\"><object id=\"%2\" clsid=\"%3\" dllname=\"libNoSuch.so\"/></objects>"_s.arg(
                          folder, brokenObject.ToString(), CLSID_TestObject.ToString()) +
                      u"<services>"_s + service(working, u"A"_s) + service(broken, u"Gone"_s) + u"</services>"_s);
  testing_log::CapturedLog log;
  startCore({u"c.xml"_s});
  ComPtr<IUnknown> out;
  EXPECT_EQ(core()->QueryService(working, out.PutVoid()), E_NOTFOUND);  // configured, not made yet: no report
  EXPECT_EQ(core()->GetService(working, out.PutVoid()), S_OK);
  EXPECT_EQ(core()->GetService(unknown, out.PutVoid()), E_NOTFOUND);
  EXPECT_EQ(core()->QueryService(unknown, out.PutVoid()), E_NOTFOUND);
  EXPECT_EQ(core()->GetService(broken, out.PutVoid()), E_FAIL);
  EXPECT_EQ(core()->CreateObject(unknown, out.PutVoid()), E_NOTFOUND);
  EXPECT_TRUE(FAILED(core()->CreateObject(brokenObject, out.PutVoid())));
  // After the exit the registries are empty; look-ups from components going away are not reported.
  (void)m_center->Exit();
  EXPECT_EQ(core()->GetService(unknown, out.PutVoid()), E_NOTFOUND);

  const QString u = unknown.ToString();
  EXPECT_EQ(testing_log::failedLookUps(log.entries()),
            QStringList({u"service "_s + u + u" not configured"_s, u"service "_s + u + u" not configured"_s,
                         u"service "_s + broken.ToString() + u" not made"_s, u"object "_s + u + u" not configured"_s,
                         u"object "_s + brokenObject.ToString() + u" not made"_s}));
}

}  // namespace
