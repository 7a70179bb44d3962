// XML files into node trees (QXmlStreamReader) and node trees into data objects.
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/xml_util.h"

using namespace Qt::StringLiterals;

namespace XmlUtil {
namespace {

// Deeper documents are refused: configuration never nests this far, and the tree is
// converted recursively.
constexpr int kMaxXmlDepth = 256;

// The encoding named by the XML declaration of byte content, lower-cased ("" when none).
QString DeclaredEncoding(const QByteArray& content) {
  // The declaration must start at the very first byte; leading white space or a byte order mark
  // gives "".
  if (!content.startsWith("<?xml")) return QString();
  const qsizetype end = content.indexOf("?>");
  if (end < 0) return QString();
  static const QRegularExpression encoding(uR"(encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"_s);
  // Latin-1 maps each byte to one character, so this decoding works before the real encoding is
  // known.
  const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(content.left(end)));
  return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool IsChineseCodePage(const QString& encoding) {
  // Compares exactly, relying on DeclaredEncoding to lower-case the name.
  return encoding == u"gb2312" || encoding == u"gbk" || encoding == u"gb18030" || encoding == u"cp936" ||
         encoding == u"x-gbk" || encoding == u"windows-936";
}

XmlNode MakeNode(QString name) {
  XmlNode node;
  node.name = std::move(name);
  return node;
}

bool Parse(QXmlStreamReader& reader, XmlDocument* document) {
  reader.setNamespaceProcessing(false);  // keep prefixed names and xmlns attributes as written
  // The path from the root to the current element. The pointers stay good because a node gains
  // children only while it is the innermost open one: its earlier children are closed and popped
  // before a new one can move them.
  std::vector<XmlNode*> open;
  bool haveRoot = false;
  bool lastWasText = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    XmlNode* parent = open.empty() ? nullptr : open.back();
    // Cleared for each token and set again only by ordinary text, so a comment, element or CDATA
    // section in between starts a new text node.
    const bool wasText = std::exchange(lastWasText, false);
    switch (token) {
      case QXmlStreamReader::StartElement: {
        // Tested before the push: 256 open levels are accepted and the next one is refused.
        if (int(open.size()) >= kMaxXmlDepth) return false;
        XmlNode node = MakeNode(reader.qualifiedName().toString());
        node.isElement = true;
        for (const QXmlStreamAttribute& a : reader.attributes())
          node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
        if (parent) {
          parent->children.push_back(std::move(node));
          open.push_back(&parent->children.back());
        } else {
          if (haveRoot) return false;
          document->root = std::move(node);
          haveRoot = true;
          open.push_back(&document->root);
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        // Text outside the root element is dropped.
        if (!parent) break;
        if (reader.isCDATA()) {
          XmlNode node = MakeNode(u"#cdata-section"_s);
          node.text = reader.text().toString();
          parent->children.push_back(std::move(node));
        } else if (wasText && !parent->children.empty()) {
          // One text node, even when the reader hands it over in pieces.
          parent->children.back().text += reader.text();
          lastWasText = true;
        } else if (!reader.isWhitespace()) {
          // White space that would start a node is dropped, but white space continuing a text node
          // is kept by the branch above, so the order of the two tests matters.
          XmlNode node = MakeNode(u"#text"_s);
          node.text = reader.text().toString();
          parent->children.push_back(std::move(node));
          lastWasText = true;
        }
        break;
      case QXmlStreamReader::Comment:
        if (parent) {
          XmlNode node = MakeNode(u"#comment"_s);
          node.text = reader.text().toString();
          parent->children.push_back(std::move(node));
        }
        break;
      case QXmlStreamReader::ProcessingInstruction:
        if (parent) {
          XmlNode node = MakeNode(reader.processingInstructionTarget().toString());
          node.text = reader.processingInstructionData().toString();
          parent->children.push_back(std::move(node));
        }
        break;
      default:
        break;
    }
  }
  // A document cut short is a reader error, and one without an element has no root; both fail.
  return !reader.hasError() && haveRoot;
}

}  // namespace

bool ParseDocument(const QByteArray& content, XmlDocument* document) {
  if (!document) return false;
  // Parsed into a local first, so a failure leaves the caller's document as it was.
  XmlDocument parsed;
  bool ok = false;
  if (IsChineseCodePage(DeclaredEncoding(content))) {
    // The bytes are converted to text here, so the reader itself need not know this code page.
    QXmlStreamReader reader(port::FromCp936(content));
    ok = Parse(reader, &parsed);
  } else {
    QXmlStreamReader reader(content);
    ok = Parse(reader, &parsed);
  }
  if (!ok) return false;
  *document = std::move(parsed);
  return true;
}

bool LoadDocument(const QString& path, XmlDocument* document) {
  if (!document) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return ParseDocument(file.readAll(), document);
}

}  // namespace XmlUtil

namespace BaseData {

// Attributes become strings and child nodes are grouped by name into arrays of objects, even when
// a name occurs once. An element with x="1" and two "b" children gives a string "x" and an array
// "b" of two objects. Text is not carried over: a "#text" child adds an object with no fields.
bool XmlNodeToData(const XmlUtil::XmlNode& node, IBaseData* data) {
  if (!data) return false;
  if (!node.isElement) return true;  // text and comments have no attributes
  for (const auto& [name, value] : node.attributes) (void)data->SetStr(Wide(name), Wide(value));
  for (const XmlUtil::XmlNode& child : node.children) {
    const LPCWSTR name = Wide(child.name);
    ComPtr<IBaseArray> list;
    BYTE type = BVT_NONE;
    (void)data->GetType(name, &type);
    // The first child of a name creates its array; later ones find it and append. Attributes were
    // stored before, so a child named like one of them fails here.
    if (type == BVT_NONE) {
      if (FAILED(data->CreateArray(name, list.Put()))) return false;
    } else if (type != BVT_ARRAY || FAILED(data->GetArray(name, list.Put()))) {
      return false;  // the name is taken by a field of another type
    }
    ComPtr<IBaseData> element;
    // A failure below stops every level above it, leaving the later siblings unconverted.
    if (FAILED(list->CreateData(element.Put())) || !XmlNodeToData(child, element.get())) return false;
  }
  return true;
}

bool LoadXmlFile(const QString& path, QString* rootName, IBaseData* data) {
  if (!rootName || !data) return false;
  XmlUtil::XmlDocument document;
  // When loading fails, neither rootName nor data has been touched.
  if (!XmlUtil::LoadDocument(path, &document)) return false;
  *rootName = document.root.name;
  (void)XmlNodeToData(document.root, data);  // a conversion that stops early keeps what it made
  return true;
}

}  // namespace BaseData
