/*
 * Turns the platform file and the configuration files it lists into flat tables, and notes what it
 * refuses as lines in problems instead of stopping. ReadConfiguration loads the listed documents
 * one by one and passes each root to a single Reader, whose set of names and whose view of the
 * tables span the files, so a duplicate is found across files too. In a clash the entry read first
 * stays. The lookups scan the tables from the front and return pointers into them, which hold
 * until the table grows or the Configuration goes.
 */
#include "shipped_config.h"

#include <set>

#include "shared/xml_util.h"

using namespace Qt::StringLiterals;

namespace shipped {

namespace {

// A missing attribute and an empty one both come back as an empty string, so the callers test
// isEmpty() for either.
QString Attribute(const XmlUtil::XmlNode& node, const QString& name) {
  for (const auto& [key, value] : node.attributes)
    if (key == name) return value;
  return {};
}

// Looks at direct children only and returns pointers into the node's own list, so the document
// must outlive the result.
std::vector<const XmlUtil::XmlNode*> Children(const XmlUtil::XmlNode& node, const QString& name) {
  std::vector<const XmlUtil::XmlNode*> found;
  for (const XmlUtil::XmlNode& child : node.children)
    if (child.isElement && child.name == name) found.push_back(&child);
  return found;
}

// The one section of a file, as the core reads it: more than one is refused.
const XmlUtil::XmlNode* Section(const XmlUtil::XmlNode& root, const QString& name, const QString& file,
                                QStringList& problems) {
  // A missing section gives null without a problem; two of them give a problem and neither is
  // read.
  const auto sections = Children(root, name);
  if (sections.size() > 1) problems << file + u": more than one "_s + name;
  return sections.size() == 1 ? sections.front() : nullptr;
}

// A section path of "bin" and a dllname of "libKernel.so" give "bin/libKernel.so"; without a path
// the bare name stays.
QString ModulePath(const XmlUtil::XmlNode& section, const QString& dll) {
  const QString folder = Attribute(section, u"path"_s);
  return folder.isEmpty() ? dll : folder + u'/' + dll;
}

class Reader {
 public:
  explicit Reader(Configuration& config) : m_config(config) {}

  // Services and extensions are not matched with components here, so they may name one that a
  // later file declares.
  void read(const XmlUtil::XmlNode& root, const QString& file) {
    if (const auto* section = Section(root, u"components"_s, file, m_config.problems))
      for (const auto* c : Children(*section, u"component"_s)) component(*section, *c, file);
    if (const auto* section = Section(root, u"objects"_s, file, m_config.problems))
      for (const auto* o : Children(*section, u"object"_s)) object(*section, *o, file);
    if (const auto* section = Section(root, u"services"_s, file, m_config.problems))
      for (const auto* s : Children(*section, u"service"_s)) service(*s, file);
    if (const auto* section = Section(root, u"extensions"_s, file, m_config.problems))
      for (const auto* e : Children(*section, u"extension"_s)) extension(*e, file);
  }

 private:
  void component(const XmlUtil::XmlNode& section, const XmlUtil::XmlNode& entry, const QString& file) {
    const QString name = Attribute(entry, u"clsname"_s);
    const auto clsid = GUID::FromString(Attribute(entry, u"clsid"_s));
    if (name.isEmpty() || !clsid || Attribute(entry, u"dllname"_s).isEmpty())
      return problem(file, u"unreadable component "_s + name);
    // The name goes into the set only after the entry has proved readable, so a broken entry does
    // not block a good one of the same name further on.
    if (!m_names.insert(name).second) return problem(file, u"component declared twice: "_s + name);
    m_config.components.push_back({name, *clsid, ModulePath(section, Attribute(entry, u"dllname"_s)), file});
  }

  void object(const XmlUtil::XmlNode& section, const XmlUtil::XmlNode& entry, const QString& file) {
    const auto id = GUID::FromString(Attribute(entry, u"id"_s));
    const auto clsid = GUID::FromString(Attribute(entry, u"clsid"_s));
    if (!id || !clsid || Attribute(entry, u"dllname"_s).isEmpty())
      return problem(file, u"unreadable object "_s + Attribute(entry, u"id"_s));
    if (m_config.object(*id)) return problem(file, u"object declared twice: "_s + id->ToString());
    m_config.objects.push_back({*id, *clsid, ModulePath(section, Attribute(entry, u"dllname"_s)), file});
  }

  void service(const XmlUtil::XmlNode& entry, const QString& file) {
    const auto id = GUID::FromString(Attribute(entry, u"id"_s));
    const QString name = Attribute(entry, u"clsname"_s);
    if (!id || name.isEmpty()) return problem(file, u"unreadable service "_s + Attribute(entry, u"id"_s));
    if (m_config.service(*id)) return problem(file, u"service declared twice: "_s + id->ToString());
    m_config.services.push_back({*id, name, file});
  }

  void extension(const XmlUtil::XmlNode& entry, const QString& file) {
    const auto point = GUID::FromString(Attribute(entry, u"point-id"_s));
    const QString provider = Attribute(entry, u"provider"_s);
    // Unlike the other kinds, extensions have no check for duplicates: the same provider on the
    // same point twice gives two entries.
    if (!point || provider.isEmpty()) return problem(file, u"unreadable extension of "_s + provider);
    const auto configs = Children(entry, u"config"_s);
    if (configs.size() > 1) return problem(file, u"more than one config: "_s + provider);
    QStringList commands;
    QStringList applications;
    if (!configs.empty())
      for (const auto* info : Children(*configs.front(), u"info"_s)) {
        // The two lists are filled independently: a record may add to both, one or neither, so
        // their positions do not correspond.
        if (const QString cmd = Attribute(*info, u"cmd"_s); !cmd.isEmpty()) commands << cmd;
        if (const QString app = Attribute(*info, u"strGuidApp"_s); !app.isEmpty()) applications << app;
      }
    m_config.extensions.push_back({*point, provider, commands, applications, file});
  }

  void problem(const QString& file, const QString& text) { m_config.problems << file + u": "_s + text; }

  Configuration& m_config;
  std::set<QString> m_names;
};

}  // namespace

const ComponentEntry* Configuration::component(const QString& name) const {
  for (const ComponentEntry& c : components)
    if (c.name == name) return &c;
  return nullptr;
}

const ServiceEntry* Configuration::service(const IID& id) const {
  for (const ServiceEntry& s : services)
    if (s.id == id) return &s;
  return nullptr;
}

const ObjectEntry* Configuration::object(const IID& id) const {
  for (const ObjectEntry& o : objects)
    if (o.id == id) return &o;
  return nullptr;
}

bool Configuration::hasProvider(const GUID& point) const {
  for (const ExtensionEntry& e : extensions)
    if (e.point == point) return true;
  return false;
}

bool Configuration::provides(const QString& name, const GUID& point) const {
  for (const ExtensionEntry& e : extensions)
    if (e.point == point && e.provider == name) return true;
  return false;
}

Configuration ReadConfiguration(const QString& dataFolder) {
  Configuration config;
  XmlUtil::XmlDocument platform;
  if (!XmlUtil::LoadDocument(dataFolder + u"/zv.xml"_s, &platform) || platform.root.name != u"tpc"_s) {
    config.problems << u"zv.xml: not a platform file"_s;
    return config;
  }
  Reader reader(config);
  // With no list, or more than one, the tables stay empty; a missing list adds no problem, so a
  // caller has to check for empty tables itself.
  const auto* list = Section(platform.root, u"core-configs"_s, u"zv.xml"_s, config.problems);
  if (!list) return config;
  for (const auto* entry : Children(*list, u"core-config"_s)) {
    const QString file = Attribute(*entry, u"file"_s);
    // The document lives for one pass; the entries hold their own strings, so nothing points into
    // it afterwards.
    XmlUtil::XmlDocument document;
    if (!XmlUtil::LoadDocument(dataFolder + u'/' + file, &document)) {
      config.problems << file + u": cannot be read"_s;
      continue;
    }
    reader.read(document.root, file);
  }
  return config;
}

}  // namespace shipped
