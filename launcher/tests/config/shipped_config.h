// The shipped platform file and the core configuration files it lists, read into tables.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "port/guid.h"

namespace shipped {

// A text as gtest prints it in a failure message.
inline std::string Text(const QString& text) { return text.toStdString(); }

struct ComponentEntry {
  QString name;
  CLSID clsid;
  QString module;  // the module file, relative to the install root ("bin/libKernel.so")
  QString file;    // the configuration file that declares it
};

struct ObjectEntry {
  IID id;
  CLSID clsid;
  QString module;
  QString file;
};

struct ServiceEntry {
  IID id;
  QString component;
  QString file;
};

struct ExtensionEntry {
  GUID point;
  QString provider;
  QStringList pushCommands;  // the "cmd" values of its "info" records
  QStringList applications;  // the "strGuidApp" values of its "info" records
  QString file;
};

struct Configuration {
  std::vector<ComponentEntry> components;
  std::vector<ObjectEntry> objects;
  std::vector<ServiceEntry> services;
  std::vector<ExtensionEntry> extensions;
  QStringList problems;  // entries the core would log and skip

  const ComponentEntry* component(const QString& name) const;
  const ServiceEntry* service(const IID& id) const;
  const ObjectEntry* object(const IID& id) const;
  bool hasProvider(const GUID& point) const;
  bool provides(const QString& component, const GUID& point) const;
};

// Reads "zv.xml" of the data folder and every file its "core-configs" list names.
Configuration ReadConfiguration(const QString& dataFolder);

}  // namespace shipped
