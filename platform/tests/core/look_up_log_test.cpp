// Every service or object that the configuration cannot answer leaves one "LookUp" line in
// the log, so a run shows each look-up that asked for something the configuration lacks.
#include <QDir>

#include "common/log.h"
#include "core_fixture.h"
#include "testing/log_reader.h"

namespace {

// The process log written into a temporary data folder while the object lives.
class CapturedLog {
 public:
  CapturedLog() : m_savedHome(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    Log::Begin();
  }
  ~CapturedLog() { finish(); }

  QStringList failedLookUps() {
    finish();
    const QDir logs(m_home.filePath(u"ZV/Logs"_s));
    const QStringList files = logs.entryList({u"*.KVQ"_s});
    if (files.size() != 1) return {u"no single log file"_s};
    return testing_log::failedLookUps(testing_log::readLogFile(logs.filePath(files.first())));
  }

 private:
  void finish() {
    if (m_finished) return;
    m_finished = true;
    Log::End();
    if (m_savedHome.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", m_savedHome);
  }

  QTemporaryDir m_home;
  QByteArray m_savedHome;
  bool m_finished = false;
};

TEST_F(CoreFixture, LookUpsTheConfigurationCannotAnswerAreLoggedUntilTheExit) {
  const GUID working = testServiceId(1);
  const GUID broken = testServiceId(2);
  const GUID unknown = testServiceId(3);
  const GUID brokenObject = testServiceId(4);
  const QString folder = moduleFolder();
  writeCoreConfig(u"c.xml"_s,
                  u"<components path=\"%1\">"_s.arg(folder) + component(u"A"_s, CLSID_TestA) +
                      u"<component clsname=\"Gone\" clsid=\"%1\" dllname=\"libNoSuch.so\"/></components>"_s.arg(
                          CLSID_TestA.toString()) +
                      u"<objects path=\"%1\"><object id=\"%2\" clsid=\"%3\" dllname=\"libNoSuch.so\"/></objects>"_s.arg(
                          folder, brokenObject.toString(), CLSID_TestObject.toString()) +
                      u"<services>"_s + service(working, u"A"_s) + service(broken, u"Gone"_s) + u"</services>"_s);
  CapturedLog log;
  startCore({u"c.xml"_s});
  ComPtr<IUnknown> out;
  EXPECT_EQ(core()->QueryService(working, out.putVoid()), E_NOTFOUND);  // configured, not made yet: no report
  EXPECT_EQ(core()->GetService(working, out.putVoid()), S_OK);
  EXPECT_EQ(core()->GetService(unknown, out.putVoid()), E_NOTFOUND);
  EXPECT_EQ(core()->QueryService(unknown, out.putVoid()), E_NOTFOUND);
  EXPECT_EQ(core()->GetService(broken, out.putVoid()), E_FAIL);
  EXPECT_EQ(core()->CreateObject(unknown, out.putVoid()), E_NOTFOUND);
  EXPECT_TRUE(FAILED(core()->CreateObject(brokenObject, out.putVoid())));
  // After the exit the registries are empty; look-ups from components going away are not reported.
  (void)m_center->Exit();
  EXPECT_EQ(core()->GetService(unknown, out.putVoid()), E_NOTFOUND);

  const QString u = unknown.toString();
  EXPECT_EQ(log.failedLookUps(),
            QStringList({u"service "_s + u + u" not configured"_s, u"service "_s + u + u" not configured"_s,
                         u"service "_s + broken.toString() + u" not made"_s, u"object "_s + u + u" not configured"_s,
                         u"object "_s + brokenObject.toString() + u" not made"_s}));
}

}  // namespace
