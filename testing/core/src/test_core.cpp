/*
 * Writes the XML configuration of a platform core into a folder and runs a core from it while a
 * TestCore lives. The constructor links the entry points given in place of module files, writes
 * the configuration, loads libCommon.so and starts the core, in that order. A step that fails ends
 * the sequence, and the core then does not count as started.
 */
#include "testing/core/test_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/platform_core.h"
#include "port/bstr.h"
#include "port/module.h"

using namespace Qt::StringLiterals;

namespace testing_core {

namespace {

bool WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString Configuration(const std::vector<CoreComponent>& components, const std::vector<CoreObject>& objects,
                      const QString& extensions) {
  // Modules are named relative to the program folder's parent.
  const QString modules = QFileInfo(port::ProgramFolder()).fileName();
  QString componentList;
  QString serviceList;
  for (const CoreComponent& c : components) {
    componentList += u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(
        c.name, c.clsid.ToString(), ModuleFile(c.module));
    // A component with two services gets two service elements, both pointing back to it by
    // clsname; one with none gets only its component element.
    for (const IID& iid : c.services)
      serviceList += u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.ToString(), c.name);
  }
  QString objectList;
  for (const CoreObject& o : objects)
    objectList += u"<object id=\"%1\" clsid=\"%2\" dllname=\"%3\"/>"_s.arg(o.id.ToString(), o.clsid.ToString(),
                                                                           ModuleFile(o.module));
  const QString objectSection =
      objects.empty() ? QString() : u"<objects path=\"%1\">%2</objects>"_s.arg(modules, objectList);
  // One arg call fills all five places in a single pass, so a %1 inside the extensions or a name
  // is not taken for a placeholder.
  return u"<config><components path=\"%1\">%2</components><services>%3</services>%4%5</config>"_s.arg(
      modules, componentList, serviceList, extensions, objectSection);
}

}  // namespace

bool WriteCoreConfig(const QString& folder, const std::vector<CoreComponent>& components,
                     const std::vector<CoreObject>& objects, const QString& extensions) {
  const QDir dir(folder);
  return WriteFile(dir.filePath(u"core.xml"_s), Configuration(components, objects, extensions).toUtf8()) &&
         WriteFile(dir.filePath(u"ZV.xml"_s),
                   "<tpc><core-configs><core-config file=\"core.xml\"/></core-configs></tpc>");
}

TestCore::TestCore(const std::vector<CoreComponent>& components, const std::vector<CoreObject>& objects) {
  LinkedClasses::Entries linked;
  LinkedClasses::Collect(components, linked);
  LinkedClasses::Collect(objects, linked);
  // Linking comes before the core starts, because the core looks these classes up by id in the
  // linked classes file. Without entry points Link succeeds and loads nothing.
  if (!m_linked.Link(linked)) return;
  if (!m_dir.isValid() || !WriteCoreConfig(m_dir.path(), components, objects)) return;
  m_common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
  if (!m_common || FAILED(m_common->CreateInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.PutVoid())))
    return;
  m_started = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
}

TestCore::~TestCore() { exit(); }

void TestCore::exit() {
  // Resetting the pointer makes a second call do nothing. When the destructor calls this, the
  // members are still alive, so the linked classes stay registered during Exit.
  if (m_center) (void)m_center->Exit();
  m_center.reset();
}

void TestCore::registerExtension(REFGUID pointId, IUnknown* provider, IBaseData* config) const {
  ComPtr<IIMPlatformCore> core;
  if (PlatformCore::GetCore(core.Put()) && core) (void)core->RegisterExtension(pointId, GUID_NULL, config, provider);
}

}  // namespace testing_core
