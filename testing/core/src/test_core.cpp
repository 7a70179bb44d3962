#include "testing/core/test_core.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include "common/platform_core.h"
#include "port/bstr.h"
#include "port/module.h"

using namespace Qt::StringLiterals;

namespace testing_core {

namespace {

// The module file that hands the core the classes of modules linked into the test program
// (testing/core/linked).
constexpr char16_t kLinkedClassesFile[] = u"libzv_linked_classes.so";

QString ModuleFile(const ClassModule& module) {
  const auto* file = std::get_if<QString>(&module);
  return file ? *file : QString::fromUtf16(kLinkedClassesFile);
}

// The start of the loaded object (the program or a shared library) that holds `code`.
const void* ObjectHolding(const void* code) {
  Dl_info info{};
  return dladdr(code, &info) ? info.dli_fbase : nullptr;
}

// A linked module's entry point must be the test program's own code: one that resolved to a
// shared library (a module or a fake exporting the same name) would make another module's
// classes, or the module a second time.
bool LinkedIntoProgram(DllGetClassObjectFn getter) {
  const void* program = ObjectHolding(reinterpret_cast<const void*>(&LinkedIntoProgram));
  return program && ObjectHolding(reinterpret_cast<const void*>(getter)) == program;
}

// The classes of `entries` that a linked module makes, with its entry point.
template <typename Entry>
void AddLinked(const std::vector<Entry>& entries, TestCore::LinkedClasses& linked) {
  for (const Entry& entry : entries)
    if (const auto* getter = std::get_if<DllGetClassObjectFn>(&entry.module)) linked.emplace_back(entry.clsid, *getter);
}

bool WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString Configuration(const std::vector<CoreComponent>& components, const std::vector<CoreObject>& objects) {
  // Modules are named relative to the program folder's parent.
  const QString modules = QFileInfo(port::programFolder()).fileName();
  QString componentList;
  QString serviceList;
  for (const CoreComponent& c : components) {
    componentList += u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(
        c.name, c.clsid.toString(), ModuleFile(c.module));
    for (const IID& iid : c.services)
      serviceList += u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), c.name);
  }
  QString objectList;
  for (const CoreObject& o : objects)
    objectList += u"<object id=\"%1\" clsid=\"%2\" dllname=\"%3\"/>"_s.arg(o.id.toString(), o.clsid.toString(),
                                                                           ModuleFile(o.module));
  const QString objectSection =
      objects.empty() ? QString() : u"<objects path=\"%1\">%2</objects>"_s.arg(modules, objectList);
  return u"<config><components path=\"%1\">%2</components><services>%3</services>%4</config>"_s.arg(
      modules, componentList, serviceList, objectSection);
}

}  // namespace

TestCore::TestCore(const std::vector<CoreComponent>& components, const std::vector<CoreObject>& objects) {
  LinkedClasses linked;
  AddLinked(components, linked);
  AddLinked(objects, linked);
  if (!linked.empty() && !linkClasses(linked)) return;
  if (!m_dir.isValid() || !WriteFile(m_dir.filePath(u"core.xml"_s), Configuration(components, objects).toUtf8()) ||
      !WriteFile(m_dir.filePath(u"ZV.xml"_s),
                 "<tpc><core-configs><core-config file=\"core.xml\"/></core-configs></tpc>"))
    return;
  m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
  if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
    return;
  m_started = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
}

TestCore::~TestCore() {
  exit();
  for (const auto& linked : m_linkedClasses) m_link(linked.first, nullptr);
}

bool TestCore::linkClasses(const LinkedClasses& linked) {
  for (const auto& [clsid, getter] : linked)
    if (!getter || !LinkedIntoProgram(getter)) return false;
  m_linked = port::Module::load(port::programFolder() + u'/' + QString::fromUtf16(kLinkedClassesFile));
  m_link = m_linked ? reinterpret_cast<LinkClassFn>(m_linked->symbol("ZvLinkClass")) : nullptr;
  if (!m_link) return false;
  for (const auto& [clsid, getter] : linked) m_link(clsid, getter);
  m_linkedClasses = linked;
  return true;
}

void TestCore::exit() {
  if (m_center) (void)m_center->Exit();
  m_center.reset();
}

void TestCore::registerExtension(REFGUID pointId, IUnknown* provider, IBaseData* config) const {
  ComPtr<IIMPlatformCore> core;
  if (PlatformCore::GetCore(core.put()) && core) (void)core->RegisterExtension(pointId, GUID_NULL, config, provider);
}

}  // namespace testing_core
