// A core centre started from configuration files written into a temporary folder, with the
// test component module's journal at hand.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/extension.h"
#include "common/platform_core.h"
#include "port/module.h"
#include "test_components.h"

using namespace Qt::StringLiterals;

class CoreFixture : public ::testing::Test {
 public:
  // Module folders in configurations are relative to the folder that holds the program's.
  static QString moduleFolder() { return QFileInfo(port::ProgramFolder()).fileName(); }

 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_testModule = port::Module::Load(port::ProgramFolder() + u'/' + QString::fromLatin1(kTestModuleFile));
    ASSERT_TRUE(m_testModule);
    journal().clear();
    setStartFailures(0);
  }

  void TearDown() override {
    if (m_center) (void)m_center->Exit();
    m_center.reset();
  }

  QString path(const QString& name) const { return m_dir.filePath(name); }

  void writeFile(const QString& name, const QByteArray& content) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // A "component" line of the test module.
  static QString component(const QString& name, const CLSID& clsid, int exitOrder = 0) {
    return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"%4\"/>"_s.arg(
        name, clsid.ToString(), QString::fromLatin1(kTestModuleFile), QString::number(exitOrder));
  }
  static QString service(const GUID& id, const QString& name) {
    return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(id.ToString(), name);
  }

  // A core configuration file holding the given sections.
  void writeCoreConfig(const QString& name, const QString& sections) const {
    writeFile(name, (u"<config>"_s + sections + u"</config>"_s).toUtf8());
  }

  // A platform file listing the core configuration files.
  void writePlatform(const QStringList& coreConfigs, const QString& name = u"ZV.xml"_s) const {
    QString list;
    for (const QString& file : coreConfigs) list += u"<core-config file=\"%1\"/>"_s.arg(file);
    if (!list.isEmpty()) list = u"<core-configs>"_s + list + u"</core-configs>"_s;
    writeFile(name, (u"<tpc>"_s + list + u"</tpc>"_s).toUtf8());
  }

  // Creates the core centre through Common's class-object entry point.
  ComPtr<IIMCoreCenter> createCenter() {
    auto common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
    EXPECT_TRUE(common);
    if (!common) return {};
    ComPtr<IIMCoreCenter> center;
    EXPECT_EQ(common->CreateInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), center.PutVoid()), S_OK);
    return center;
  }

  // Starts the core as the launcher does: the platform file, then its core configurations.
  void startCore(const QStringList& coreConfigs) {
    writePlatform(coreConfigs);
    m_center = createCenter();
    ASSERT_TRUE(m_center);
    ASSERT_TRUE(PlatformCore::LoadConfigFile(BStr(path(u"ZV.xml"_s)).get()));
    ASSERT_TRUE(PlatformCore::LoadCoreConfigs());
  }

  ComPtr<IIMPlatformCore> core() const {
    ComPtr<IIMPlatformCore> result;
    EXPECT_TRUE(PlatformCore::GetCore(result.Put()));
    return result;
  }

  QStringList& journal() const { return *reinterpret_cast<TestJournalFn>(m_testModule->Symbol(kTestJournalSymbol))(); }
  void setStartFailures(int count) const {
    reinterpret_cast<TestSetStartFailuresFn>(m_testModule->Symbol(kTestSetStartFailuresSymbol))(count);
  }

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_testModule;
  ComPtr<IIMCoreCenter> m_center;
};

template <typename I>
QString labelOf(I* object) {
  ComPtr<ITestLabel> label;
  if (!object || FAILED(object->QueryInterface(label.Put()))) return {};
  return label->Label();
}
