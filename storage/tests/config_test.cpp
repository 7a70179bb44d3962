/*
 * Writes config files into a view's folder and checks what the loaders make of them.
 * LoadTextFormFile must give the same text whatever the encoding of the bytes; InitModuleConfig
 * then turns such text, or a packed file lying beside it, into a named section. Values are read
 * back through typed getters, so a test has to load its section before it asks for a key.
 */
#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/config.h"
#include "storage_fixture.h"

using namespace Qt::StringLiterals;

using Config = StorageViews;

TEST_F(Config, TextFilesInEveryEncodingLoadAlike) {
  const QString root = addView(u"platformmisc:"_s, u"data"_s);
  const QString text = u"{\"Greeting\"=str:\"你好，世界\"}"_s;
  writeFile(root + u"/bom8.tdc"_s, "\xEF\xBB\xBF" + text.toUtf8());
  QByteArray utf16("\xFF\xFE");
  // The mark FF FE announces the low byte first, so each unit is split that way: U+4F60 goes out
  // as 60 4F.
  for (const QChar c : text) utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
  writeFile(root + u"/bom16.tdc"_s, utf16);
  writeFile(root + u"/plain8.tdc"_s, text.toUtf8());
  writeFile(root + u"/gbk.tdc"_s, port::ToCp936(text));
  // Two bytes are refused, though they would be valid ASCII text.
  writeFile(root + u"/two.tdc"_s, "ab");
  for (const QString& name : {u"bom8"_s, u"bom16"_s, u"plain8"_s, u"gbk"_s}) {
    QString loaded;
    ASSERT_TRUE(Util::FileHelper::LoadTextFormFile(u"platformmisc:"_s + name + u".tdc"_s, loaded))
        << name.toStdString();
    EXPECT_EQ(loaded, text) << name.toStdString();
  }
  QString loaded;
  EXPECT_FALSE(Util::FileHelper::LoadTextFormFile(u"platformmisc:two.tdc"_s, loaded));
  EXPECT_TRUE(Util::FileHelper::LoadTextFormFile(root + u"/plain8.tdc"_s, loaded));  // a plain path
}

TEST_F(Config, SectionsMergeAndAnswerKeys) {
  const QString root = addView(u"platformmisc:"_s, u"data"_s);
  writeFile(root + u"/content.tdc"_s, "{\"Hello\"=str:\"content\",\"Only\"=str:\"kept\",\"Port\"=word:\"8080\"}");
  writeFile(root + u"/netcfg.tdc"_s, "{\"Hello\"=str:\"netcfg\",\"On\"=bool:\"1\"}");
  ASSERT_TRUE(Util::Config::InitModuleConfig(u"Platform"_s, u"platformmisc:content.tdc"_s, 0));
  // Section names ignore case, so this second load lands in the section made above. A repeated key
  // takes the later value, and a key that only the first file has stays.
  ASSERT_TRUE(Util::Config::InitModuleConfig(u"platform"_s, u"platformmisc:netcfg.tdc"_s, 0));
  EXPECT_EQ(DOR::LoadStringW(u"Hello"_s), u"netcfg"_s);
  EXPECT_EQ(DOR::LoadStringW(u"Only"_s), u"kept"_s);
  EXPECT_EQ(DOR::LoadStringW(u"Port"_s), QString());  // not a text
  EXPECT_EQ(DOR::LoadStringW(u"Missing"_s), QString());
  WORD port = 0;
  EXPECT_TRUE(DOR::Config::GetWord(u"Port"_s, port));
  EXPECT_EQ(port, 8080);
  BOOL on = 0;
  EXPECT_TRUE(DOR::Config::GetBool(u"On"_s, on));
  EXPECT_FALSE(DOR::Config::GetBool(u"Hello"_s, on));
  ComPtr<IBaseData> section;
  EXPECT_EQ(BaseConfig::GetConfigData(u"PLATFORM"_s, section.Put()), S_OK);
  EXPECT_EQ(BaseConfig::GetConfigData(u"nothing"_s, section.Put()), S_FALSE);
  EXPECT_EQ(BaseConfig::GetConfigData(u"platform"_s, nullptr), E_INVALIDARG);
  EXPECT_FALSE(Util::Config::InitModuleConfig(u"x"_s, u"platformmisc:absent.tdc"_s, 0));
}

TEST_F(Config, PackedFormWinsOverText) {
  const QString root = addView(u"platformmisc:"_s, u"data"_s);
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  ASSERT_EQ(data->SetStr(u"Key", u"packed"), S_OK);
  ComPtr<IBuffer> packed;
  ASSERT_EQ(data->SaveToBuffer(packed.Put()), S_OK);
  DWORD size = 0;
  BYTE* bytes = nullptr;
  ASSERT_EQ(packed->GetSize(&size), S_OK);
  ASSERT_EQ(packed->GetData(&bytes), S_OK);
  QByteArray file;
  // Four bytes go ahead of the packed data, the last two giving its length with the high byte
  // first: a size of 300 would be written as 1, 44. The length leaves out the header itself and
  // can be at most 65535.
  file += char(0), file += char(116), file += char(size >> 8), file += char(size & 0xFF);
  file += QByteArray(reinterpret_cast<const char*>(bytes), size);
  writeFile(root + u"/module.dat"_s, file);
  writeFile(root + u"/module.tdc"_s, "{\"Key\"=str:\"text\"}");
  // The text path is passed, yet the value comes from the .dat file of the same name.
  ASSERT_TRUE(Util::Config::InitModuleConfig(u"module"_s, u"platformmisc:module.tdc"_s, 0));
  EXPECT_EQ(Util::Config::LoadModuleString(u"module"_s, u"Key"_s), u"packed"_s);

  // A packed file cut short is refused and the text form is not read in its place.
  writeFile(root + u"/cut.dat"_s, file.left(file.size() - 3));
  writeFile(root + u"/cut.tdc"_s, "{\"Key\"=str:\"text\"}");
  EXPECT_FALSE(Util::Config::InitModuleConfig(u"cut"_s, u"platformmisc:cut.tdc"_s, 0));
}
