/*
 * Checks how an XML file becomes a data object, and how the parser beneath names its nodes. The
 * file tests write their input into a temporary directory, load it with BaseData::LoadXmlFile and
 * read the result back: attributes become string fields, and child nodes become arrays under their
 * node name. The last test skips the file and the conversion and looks at the parsed document
 * itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data_test_support.h"
#include "port/codepage.h"
#include "shared/xml_util.h"

using namespace Qt::StringLiterals;
using namespace data_test;

namespace {

// The file closes when the function returns, so the content is on disk before the loader opens it.
// The path stays valid only while the caller's QTemporaryDir lives, because its destructor removes
// the directory.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  return path;
}

ComPtr<IBaseData> Element(IBaseData* parent, LPCWSTR list, UINT index) {
  ComPtr<IBaseArray> array;
  ComPtr<IBaseData> element;
  EXPECT_EQ(parent->GetArray(list, array.Put()), S_OK);
  // EXPECT does not stop the function, so this check keeps a missing list from being used through
  // a null pointer. The caller then gets an empty pointer.
  if (array) {
    EXPECT_EQ(array->GetData(index, element.Put()), S_OK);
  }
  return element;
}

TEST(XmlLoader, GiftsFixtureBecomesATree) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, u"gifts.xml"_s,
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<Gifts ver=\"3\">\n"
                                 "  <Gift id=\"1\" name=\"花\"/>\n"
                                 "  <!-- second -->\n"
                                 "  <Gift id=\"2\">text</Gift>\n"
                                 "</Gifts>\n"_ba);
  ComPtr<IBaseData> data = NewData();
  QString root;
  ASSERT_TRUE(BaseData::LoadXmlFile(path, &root, data.get()));
  EXPECT_EQ(root, u"Gifts"_s);
  EXPECT_EQ(Str(data.get(), u"ver"), u"3"_s);
  // Both Gift elements share one array field. The XML declaration and the line breaks between
  // elements add no field.
  EXPECT_EQ(Count(data.get()), 3);  // ver, Gift, #comment

  ComPtr<IBaseArray> gifts;
  ASSERT_EQ(data->GetArray(u"Gift", gifts.Put()), S_OK);
  EXPECT_EQ(Count(gifts.get()), 2u);
  ComPtr<IBaseData> first = Element(data.get(), u"Gift", 0);
  EXPECT_EQ(Str(first.get(), u"id"), u"1"_s);
  EXPECT_EQ(Str(first.get(), u"name"), u"花"_s);
  ComPtr<IBaseData> second = Element(data.get(), u"Gift", 1);
  EXPECT_EQ(Str(second.get(), u"id"), u"2"_s);
  // Element text is not kept, but the text node leaves an empty element behind.
  ComPtr<IBaseData> text = Element(second.get(), u"#text", 0);
  // Element returns an empty pointer when the lookup fails, so the test stops here before using
  // it.
  ASSERT_TRUE(text);
  EXPECT_EQ(Count(text.get()), 0);
  EXPECT_EQ(Count(Element(data.get(), u"#comment", 0).get()), 0);
}

TEST(XmlLoader, NameTakenByAnAttributeStopsTheConversion) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, u"clash.xml"_s, "<root item=\"a\" z=\"1\"><item/><after/></root>"_ba);
  ComPtr<IBaseData> data = NewData();
  QString root;
  // The attribute already holds "item" as a string, so the child element cannot open an array
  // under that name. The load still returns true with both attributes kept; success therefore does
  // not mean that the whole tree was converted.
  ASSERT_TRUE(BaseData::LoadXmlFile(path, &root, data.get()));
  EXPECT_EQ(Str(data.get(), u"item"), u"a"_s);
  EXPECT_EQ(Str(data.get(), u"z"), u"1"_s);
  EXPECT_EQ(data->IsType(u"after", 0), S_OK);  // never reached
}

TEST(XmlLoader, BadFilesLeaveTheObjectUntouched) {
  QTemporaryDir dir;
  // In order: a tag closed wrongly, a second root, plain text, an empty file, and a well-formed
  // document 300 levels deep that is refused for its depth.
  const QByteArray bad[] = {
      "<root><open></root>"_ba,
      "<root/><second/>"_ba,
      "not xml"_ba,
      ""_ba,
      QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300),
  };
  int i = 0;
  for (const QByteArray& content : bad) {
    const QString path = WriteFile(dir, u"bad%1.xml"_s.arg(i++), content);
    ComPtr<IBaseData> data = NewData();
    ASSERT_EQ(data->SetInt(u"kept", 1), S_OK);
    QString root = u"unchanged"_s;
    EXPECT_FALSE(BaseData::LoadXmlFile(path, &root, data.get())) << content.left(40).constData();
    // Neither the data nor the root name may change on failure, so the field set before and the
    // preset text must both survive.
    EXPECT_EQ(Count(data.get()), 1);
    EXPECT_EQ(root, u"unchanged"_s);
  }
  ComPtr<IBaseData> data = NewData();
  QString root;
  EXPECT_FALSE(BaseData::LoadXmlFile(dir.filePath(u"missing.xml"_s), &root, data.get()));
  // A null root name is tried only with a missing file, so this does not show what a successful
  // load would do with it.
  EXPECT_FALSE(BaseData::LoadXmlFile(dir.filePath(u"missing.xml"_s), nullptr, data.get()));
}

TEST(XmlLoader, ChineseCodePageDeclaration) {
  QTemporaryDir dir;
  // The title is written as code page 936 bytes, which are not the UTF-8 bytes of the same text.
  // The test passes only if the loader follows the declared encoding.
  const QByteArray content =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?><cfg title=\""_ba + port::ToCp936(u"中文"_s) + "\"/>"_ba;
  const QString path = WriteFile(dir, u"gbk.xml"_s, content);
  ComPtr<IBaseData> data = NewData();
  QString root;
  ASSERT_TRUE(BaseData::LoadXmlFile(path, &root, data.get()));
  EXPECT_EQ(Str(data.get(), u"title"), u"中文"_s);
}

TEST(XmlLoader, DocumentNodesKeepDomNaming) {
  XmlUtil::XmlDocument doc;
  ASSERT_TRUE(XmlUtil::ParseDocument("<r a=\"1\" b=\"2\">x &amp; y<![CDATA[z]]>\n  <c/><?pi data?></r>"_ba, &doc));
  EXPECT_EQ(doc.root.attributes.size(), 2);
  EXPECT_EQ(doc.root.attributes[1].first, u"b"_s);
  // The line break and spaces before <c/> make no child of their own, which leaves four: text,
  // CDATA, element and processing instruction. The CDATA section stays apart from the text it
  // follows.
  ASSERT_EQ(doc.root.children.size(), 4u);
  EXPECT_EQ(doc.root.children[0].name, u"#text"_s);
  EXPECT_EQ(doc.root.children[0].text, u"x & y"_s);
  EXPECT_EQ(doc.root.children[1].name, u"#cdata-section"_s);
  EXPECT_EQ(doc.root.children[2].name, u"c"_s);
  EXPECT_TRUE(doc.root.children[2].isElement);
  EXPECT_EQ(doc.root.children[3].name, u"pi"_s);
}

}  // namespace
