// Group picture limits over generated pictures, the download record of a picture notice, and
// picture file names by content.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/common_util.h"
#include "interfaces/msg_pack.h"
#include "kernel/web/group_pictures.h"
#include "network/net_helper.h"
#include "port/bstr.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// Tests the picture checks on real image files and the choice of a download server. The fixture
// maps a storage name to a temporary folder, stores recognisable refusal texts and creates a
// message pack. A test then writes pictures, adds them to the pack and calls check, which compares
// the verdict and returns the refusal text. The server tests need no fixture: they build a notice
// by hand and compare the record filled from it.
class GroupPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)StorageBase::FileView::DeleteFileView(u"UserDataImage:"_s);
    ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.path(), u"UserDataImage:"_s, 0, 0));
    ComPtr<IBaseData> texts;
    ASSERT_TRUE(BaseData::CreateData(texts.Put()));
    // Each text is its own key, so the returned string shows exactly which limit was hit.
    for (const char16_t* key : {u"IDS_Group_Image_TooBig", u"CF_Group_Image_TooLarge", u"CF_Group_Image_TooManyImage",
                                u"CF_Group_Image_TooManyCustomFace"})
      texts->SetStr(key, key);
    ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0), S_OK);
    // The pack comes from the built library, so this step fails if the library is not in the
    // program folder.
    ASSERT_EQ(CommonUtil::CreateFromModule(port::ProgramFolder() + u"/libCommon.so"_s, CLSID_MsgPack,
                                           uuidof<IIMMsgPack>(), m_pack.PutVoid(), nullptr),
              S_OK);
  }

  // A picture file of the given size and format; JPEG files are padded to `bytes` exactly.
  QString picture(const QString& name, int width, int height, const char* format, qint64 bytes = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format));
    // Zero bytes are added after the end of the encoded image, which raises the file size without
    // changing the picture. With bytes at 0 the file keeps its natural size.
    if (bytes) {
      // The encoded data must not be larger than the target already, or the padding length below
      // would be negative.
      EXPECT_LE(data.size(), bytes);
      data.append(QByteArray(bytes - data.size(), '\0'));
    }
    QFile file(m_dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    // Returns the path under the storage name, the form in which the message elements carry it,
    // and not the path on disk.
    return u"UserDataImage:"_s + name;
  }
  // A shortcut text is what marks a picture as a custom face; without one it counts as an ordinary
  // picture.
  void addPicture(const QString& path, const QString& shortCut = {}) {
    ComPtr<IIMMsgImage> image;
    ASSERT_EQ(m_pack->AddElem(MSG_ELEM_IMAGE, uuidof<IIMMsgImage>(), reinterpret_cast<void**>(image.Put())), S_OK);
    image->SetPath(BaseData::Wide(path));
    if (!shortCut.isEmpty()) image->SetText2(BaseData::Wide(shortCut));
  }
  // The error starts empty, so an empty result means that the check wrote no text.
  QString check(BOOL expected) {
    QString error;
    EXPECT_EQ(GroupUtil::CheckGroupMsgImages(m_pack.get(), error), expected);
    return error;
  }

  QTemporaryDir m_dir;
  ComPtr<IIMMsgPack> m_pack;
};

TEST_F(GroupPicturesTest, SizeAndDimensionLimits) {
  struct Case {
    int width, height;
    const char* format;
    qint64 bytes;
    QString error;
  };
  // A file must stay below 102400 bytes: 102399 passes and 102400 does not. The dimensions are
  // inclusive, 1024 by 768 being allowed, and each side is checked by itself, so 1025 by 10 fails
  // despite its small area.
  const Case cases[] = {
      {20, 20, "JPG", 102399, {}},
      {20, 20, "JPG", 102400, u"IDS_Group_Image_TooBig"_s},
      {1024, 768, "PNG", 0, {}},
      {1025, 10, "PNG", 0, u"CF_Group_Image_TooLarge"_s},
      {10, 769, "PNG", 0, u"CF_Group_Image_TooLarge"_s},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Empties the pack so that each case holds a single picture; leftovers would trip the count
    // limit instead.
    ASSERT_EQ(m_pack->Reset(), S_OK);
    // The files have no extension, so these results cannot depend on the name.
    addPicture(picture(u"p%1"_s.arg(n++), c.width, c.height, c.format, c.bytes));
    EXPECT_EQ(check(c.error.isEmpty()), c.error) << c.width << "x" << c.height << " " << c.bytes;
  }
}

TEST_F(GroupPicturesTest, CountsOrdinaryPicturesOnly) {
  // Twenty custom faces and no ordinary picture pass.
  const QString face = picture(u"face.png"_s, 16, 16, "PNG");
  // The same file is added twenty times; elements are counted, not different files.
  for (int i = 0; i < 20; ++i) addPicture(face, u"/smile"_s);
  EXPECT_EQ(check(TRUE), QString());
  // Two ordinary pictures break the count; that text replaces an earlier size text.
  addPicture(picture(u"big.jpg"_s, 20, 20, "JPG", 200000));
  // With this one there are two ordinary pictures, while the twenty faces still do not count.
  addPicture(picture(u"b.png"_s, 16, 16, "PNG"));
  EXPECT_EQ(check(FALSE), u"CF_Group_Image_TooManyImage"_s);
  // The same file as before, but without a shortcut, so these are ordinary: 2 + 18 makes 20 of
  // them, and the refusal text changes.
  for (int i = 0; i < 18; ++i) addPicture(face);
  EXPECT_EQ(check(FALSE), u"CF_Group_Image_TooManyCustomFace"_s);
}

// The verdict must come from the return value. A caller that judged by the text alone would take
// these refusals for a pass.
TEST_F(GroupPicturesTest, RefusesEvenWhenTheRefusalTextIsMissing) {
  ComPtr<IBaseData> blank;
  ASSERT_TRUE(BaseData::CreateData(blank.Put()));
  for (const char16_t* key : {u"IDS_Group_Image_TooBig", u"CF_Group_Image_TooManyImage"}) blank->SetStr(key, u"");
  // Replaces the texts stored by SetUp.
  ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, blank.get(), 0), S_OK);
  addPicture(picture(u"big.jpg"_s, 20, 20, "JPG", 200000));
  EXPECT_EQ(check(FALSE), QString());
  // Moves the refusal from the size limit to the count limit, whose text is blank as well.
  addPicture(picture(u"b.png"_s, 16, 16, "PNG"));
  EXPECT_EQ(check(FALSE), QString());
}

TEST_F(GroupPicturesTest, BitmapsBecomeJpegsAndOtherElementsAreRefused) {
  // The check rewrites this element: it must end up pointing at a JPEG named after the bitmap with
  // .jpg appended.
  addPicture(picture(u"a.bmp"_s, 30, 20, "BMP"));
  addPicture(u"UserDataImage:missing.png"_s);  // passed over
  EXPECT_EQ(check(TRUE), QString());
  ComPtr<IIMMsgImage> image;
  // Index 0 is the bitmap, the first element added.
  ASSERT_EQ(m_pack->GetElem(0, uuidof<IIMMsgImage>(), reinterpret_cast<void**>(image.Put())), S_OK);
  BStr path;
  ASSERT_EQ(image->GetPath(path.Put()), S_OK);
  EXPECT_EQ(path.ToQString(), u"UserDataImage:a.bmp.jpg"_s);
  EXPECT_EQ(MiscUtilKernel::GetImageTypeExt(path.ToQString()), u"jpg"_s);
  QString ext;
  // The original bitmap is still there under its old name after the conversion.
  EXPECT_TRUE(MiscUtilKernel::GetImageExtWithDot(u"UserDataImage:a.bmp"_s, ext));
  EXPECT_EQ(ext, u".bmp"_s);
  // There is no such file to look into, so the extension is taken from the name.
  EXPECT_EQ(MiscUtilKernel::GetImageTypeExt(u"UserDataImage:missing.tiff"_s), u"tiff"_s);
  // This variant has no such fall-back: it fails, and it clears ext, which still held .bmp from
  // the call above.
  EXPECT_FALSE(MiscUtilKernel::GetImageExtWithDot(u"UserDataImage:missing.png"_s, ext));
  EXPECT_TRUE(ext.isEmpty());

  ComPtr<IUnknown> file;
  ASSERT_EQ(m_pack->AddElem(MSG_ELEM_FILE, uuidof<IUnknown>(), reinterpret_cast<void**>(file.Put())), S_OK);
  QString error = u"kept"_s;
  // An element of another kind refuses the whole pack without a text, so the caller's string stays
  // as it was.
  EXPECT_FALSE(GroupUtil::CheckGroupMsgImages(m_pack.get(), error));
  EXPECT_EQ(error, u"kept"_s);
  EXPECT_FALSE(GroupUtil::CheckGroupMsgImages(nullptr, error));
}

// The port is stored as a WORD here, whereas the notice itself holds its own port as a DWORD.
ComPtr<IBaseData> Server(const char* ip, WORD port, BYTE type) {
  ComPtr<IBaseData> server;
  EXPECT_TRUE(BaseData::CreateData(server.Put()));
  server->SetDword(u"dwServerIp", UtilNetWorkHelper::StringToIP(QString::fromLatin1(ip)));
  server->SetWord(u"dwServerPort", port);
  server->SetByte(u"wServerNetWorkType", type);
  return server;
}

TEST(GroupPicServer, ChoosesAServerAndNeverReadsPastAShortKey) {
  // No IM centre is found here: the own network type reads as 0, so only type-0 servers match.
  struct Case {
    std::vector<std::tuple<const char*, WORD, BYTE>> servers;
    const char* ip;
    DWORD port;
  };
  // Without a server of type 0 the notice's own address and port are used, as in the first and
  // third cases. With several, the first match wins: 8001 is chosen over 8002, and the type-3
  // entry ahead of them is skipped.
  const Case cases[] = {
      {{{"10.0.0.3", 8003, 3}}, "192.168.1.1", 4000},
      {{{"10.0.0.3", 8003, 3}, {"10.0.0.1", 8001, 0}, {"10.0.0.2", 8002, 0}}, "10.0.0.1", 8001},
      {{}, "192.168.1.1", 4000},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseData> notice;
    ASSERT_TRUE(BaseData::CreateData(notice.Put()));
    ComPtr<IBaseArray> servers;
    ASSERT_EQ(notice->CreateArray(u"arrayServerIP", servers.Put()), S_OK);
    for (const auto& [ip, port, type] : c.servers) servers->AddData(Server(ip, port, type).get());
    notice->SetDword(u"dwServerIp", UtilNetWorkHelper::StringToIP(u"192.168.1.1"_s));
    notice->SetDword(u"dwServerPort", 4000);
    notice->SetDword(u"dwFileID", 77);
    notice->SetBool(u"bUserful", TRUE);
    notice->SetStr(u"strFileName", u"{abc}.jpg");
    // Ten bytes are fewer than the record's key needs, so this key must be ignored as a whole.
    CBuffer shortKey("0123456789", 10);
    notice->SetMem(u"bufKs", shortKey.GetBuffer());
    GroupPicDownload record;
    // These two values are marks set beforehand; they show which fields the call leaves alone.
    record.key[0] = 0xAA;
    record.code = u"caller"_s;
    ASSERT_TRUE(GroupUtil::GetGroupPicServer({}, notice.get(), &record));
    // Both sides go through the same conversion, so the check does not depend on the byte order of
    // the stored address.
    EXPECT_EQ(record.serverIp, UtilNetWorkHelper::StringToIP(QString::fromLatin1(c.ip)));
    EXPECT_EQ(record.serverPort, c.port);
    EXPECT_EQ(record.fileId, 77u);
    EXPECT_TRUE(record.useful);
    EXPECT_EQ(record.fileName, u"{abc}.jpg"_s);
    EXPECT_EQ(record.code, u"caller"_s);  // missing in the notice: kept
    EXPECT_EQ(record.key[0], 0xAA);       // a short key is not used
  }
  GroupPicDownload record;
  // Without a notice there is nothing to fill the record from, and the call reports failure.
  EXPECT_FALSE(GroupUtil::GetGroupPicServer({}, nullptr, &record));
}

}  // namespace
