// XML files as node trees and as trees of data objects.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "port/types.h"

struct IBaseData;

namespace XmlUtil {

// One node of a loaded document, as a DOM would present it: elements carry their
// attributes in document order; text, CDATA sections and comments have no attributes
// and are named "#text", "#cdata-section" and "#comment". White-space-only text is dropped.
struct XmlNode {
  QString name;
  bool isElement = false;
  QList<std::pair<QString, QString>> attributes;
  QString text;  // text, CDATA and comment content
  std::vector<XmlNode> children;
};

struct XmlDocument {
  XmlNode root;  // the document element
};

// Loads and parses a file (UTF-8, UTF-16, or a Chinese code page such as GBK when the XML
// declaration names one). False when the file cannot be read or is not well-formed.
[[nodiscard]] bool LoadDocument(const QString& path, XmlDocument* document);
// Parses XML held in memory, under the same rules.
[[nodiscard]] bool ParseDocument(const QByteArray& content, XmlDocument* document);

}  // namespace XmlUtil

namespace BaseData {

// Loads an XML file into `data`: each attribute becomes a "str" field, each child node a
// new data object appended to an array field named after the child. rootName receives the
// document element's name. True once the file was loaded and parsed, even when the
// conversion stopped early (a child whose name is taken by a field of another type); a file
// that cannot be loaded leaves `data` untouched.
[[nodiscard]] bool LoadXmlFile(const QString& path, QString* rootName, IBaseData* data);
// The conversion of one node, as LoadXmlFile applies it to the document element.
[[nodiscard]] bool XmlNodeToData(const XmlUtil::XmlNode& node, IBaseData* data);

}  // namespace BaseData
