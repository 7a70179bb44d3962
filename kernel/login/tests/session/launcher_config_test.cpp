// The launcher's component configuration: every service it maps is made by the module and
// class it names, and every extension names a configured component.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "port/module.h"
#include "shared/xml_util.h"

using namespace Qt::StringLiterals;

namespace {

struct Component {
  GUID clsid;
  QString module;
};

// A missing attribute gives an empty string, the same as one that is present but empty.
QString Attribute(const XmlUtil::XmlNode& node, const QString& name) {
  for (const auto& [key, value] : node.attributes)
    if (key == name) return value;
  return {};
}

// The pointer leads into the node's own list of children, so it is valid only while the document
// lives. With several children of that name the first one counts; null means there is none.
const XmlUtil::XmlNode* Child(const XmlUtil::XmlNode& node, const QString& name) {
  for (const XmlUtil::XmlNode& child : node.children)
    if (child.name == name) return &child;
  return nullptr;
}

TEST(LauncherConfiguration, EveryServiceIsMadeByTheModuleAndClassItNames) {
  // Some classes prepare folders under the application data when they are made.
  QTemporaryDir data;
  // qgetenv gives a null array for an unset variable and an empty one for a variable set to
  // nothing; the end of the test uses that to restore the exact state.
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

  const QString folder = QStringLiteral(ZV_LAUNCHER_DATA_DIR);
  XmlUtil::XmlDocument platform;
  ASSERT_TRUE(XmlUtil::LoadDocument(folder + u"/zv.xml"_s, &platform));
  const XmlUtil::XmlNode* configs = Child(platform.root, u"core-configs"_s);
  ASSERT_TRUE(configs);
  int services = 0;
  for (const XmlUtil::XmlNode& entry : configs->children) {
    const QString file = Attribute(entry, u"file"_s);
    XmlUtil::XmlDocument config;
    ASSERT_TRUE(XmlUtil::LoadDocument(folder + u'/' + file, &config)) << file.toStdString();
    // Filled anew for each configuration file, so a service or extension must find its component
    // in its own file.
    std::map<QString, Component> components;
    if (const XmlUtil::XmlNode* list = Child(config.root, u"components"_s)) {
      EXPECT_EQ(Attribute(*list, u"path"_s), u"bin"_s);
      for (const XmlUtil::XmlNode& c : list->children) {
        const auto clsid = GUID::fromString(Attribute(c, u"clsid"_s));
        ASSERT_TRUE(clsid) << Attribute(c, u"clsname"_s).toStdString();
        components[Attribute(c, u"clsname"_s)] = {*clsid, Attribute(c, u"dllname"_s)};
      }
    }
    if (const XmlUtil::XmlNode* list = Child(config.root, u"services"_s)) {
      for (const XmlUtil::XmlNode& s : list->children) {
        const QString name = Attribute(s, u"clsname"_s);
        const auto iid = GUID::fromString(Attribute(s, u"id"_s));
        ASSERT_TRUE(iid) << name.toStdString();
        // Checked before the lookup below, because operator[] on a map would quietly insert an
        // empty component.
        ASSERT_TRUE(components.contains(name)) << name.toStdString();
        const Component& component = components[name];
        const auto module = port::Module::load(port::programFolder() + u'/' + component.module);
        ASSERT_TRUE(module) << component.module.toStdString();
        // Declared after `module`, so the object is released before the module handle goes at the
        // end of each round.
        ComPtr<IUnknown> made;
        EXPECT_EQ(module->createInstance(component.clsid, *iid, made.putVoid()), S_OK) << name.toStdString();
        ++services;
      }
    }
    if (const XmlUtil::XmlNode* list = Child(config.root, u"extensions"_s)) {
      for (const XmlUtil::XmlNode& e : list->children) {
        EXPECT_TRUE(GUID::fromString(Attribute(e, u"point-id"_s)));
        EXPECT_TRUE(components.contains(Attribute(e, u"provider"_s))) << Attribute(e, u"provider"_s).toStdString();
      }
    }
  }
  // Without this, a configuration that lists no services would pass with nothing tested.
  EXPECT_GT(services, 0);

  if (saved.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
