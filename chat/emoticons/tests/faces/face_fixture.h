// The emoticon store over a platform core, with its folders in a temporary folder: the
// custom faces under "UserDataCustomFace:", a small system face list under "platformmisc:".
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "facestore/custom_face_mgr.h"
#include "interfaces/custom_face.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_pack.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "talkpane/messageview/rich_objects.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/ui/ui_state.h"

namespace emoticons_test {

using namespace Qt::StringLiterals;

// A system face of the fixture's list.
struct SysFace {
  // Stored as decimal text in "strFaceId"; the shortcut look-up converts it back to a number.
  int index;
  QString shortcut;
};

// A quality of -1 leaves the choice to Qt's default for the format.
inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer out(&bytes);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  EXPECT_TRUE(image.save(&out, format, quality));
  return bytes;
}

// A white 1 x 1 GIF.
inline QByteArray OnePixelGif() {
  // The length is given because the data holds zero bytes; without it the array would end at the
  // first one, after 7 bytes.
  return QByteArray(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
      35);
}

inline QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Each test gets its own temporary folder behind the two aliases, writes its system faces, and
// then calls Start. The core is not started by the constructor, so the files can be prepared
// first.
class FaceStoreTest : public ::testing::Test {
 protected:
  // The result for "OSRoot:" is ignored, and the destructor leaves that alias in place, unlike the
  // other two.
  FaceStoreTest() {
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    EXPECT_TRUE(QDir(dir.path()).mkpath(u"faces"_s));
    EXPECT_TRUE(QDir(dir.path()).mkpath(u"misc"_s));
    EXPECT_TRUE(
        StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, FacesFolder(), u"UserDataCustomFace:"_s, 0, 0));
    EXPECT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, MiscFolder(), u"platformmisc:"_s, 0, 0));
    // Clears the shared state of the fakes, so message boxes and answers of an earlier test do not
    // count in this one.
    testing_ui::ResetState();
  }
  ~FaceStoreTest() override {
    // The order matters: the store reference goes before the core that provides it, and the core
    // stops while the aliases still exist, because the store writes its file then.
    store.reset();
    core.reset();
    (void)StorageBase::FileView::DeleteFileView(u"UserDataCustomFace:"_s);
    (void)StorageBase::FileView::DeleteFileView(u"platformmisc:"_s);
  }

  QString FacesFolder() const { return dir.filePath(u"faces"_s); }
  QString MiscFolder() const { return dir.filePath(u"misc"_s); }
  QString FacePath(const QString& name) const { return dir.filePath(u"faces/"_s + name); }

  // Writes the system face list as the shipped file holds it.
  void WriteSystemFaces(const std::vector<SysFace>& faces) {
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ComPtr<IBaseData> list;
    ComPtr<IBaseArray> records;
    ASSERT_TRUE(BaseData::CreateData(list.Put()));
    ASSERT_TRUE(SUCCEEDED(list->CreateArray(u"arraySysFace", records.Put())));
    // Every record gets the system type and ".gif", so a look-up leads to the skin folder and no
    // picture file has to exist for it here.
    for (const SysFace& face : faces) {
      ComPtr<IBaseData> record;
      ASSERT_TRUE(SUCCEEDED(records->CreateData(record.Put())));
      (void)record->SetStr(u"strFaceId", BaseData::Wide(QString::number(face.index)));
      (void)record->SetStr(u"strShortCut", BaseData::Wide(face.shortcut));
      (void)record->SetInt(u"nFaceType", kFaceTypeSystem);
      (void)record->SetStr(u"strExtendName", u".gif");
    }
    (void)list->SetDword(u"dwSysFaceCount", DWORD(faces.size()));
    ComPtr<IBuffer> packed;
    ASSERT_TRUE(SUCCEEDED(list->SaveToBuffer(packed.Put())));
    // The wrapper gives access to the raw bytes of the packed buffer.
    CBuffer bytes;
    bytes = packed.get();
    // The same file as "platformmisc:emotionex.db", written with Qt directly.
    QFile file(dir.filePath(u"misc/emotionex.db"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  }

  // A file of the test's folder with the bytes.
  QString File(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file object is destroyed on return, which flushes and closes the file before the caller
    // uses the path.
    return file.fileName();
  }
  // The default 20 x 10 fits into a thumbnail without scaling. Tests that need different pictures
  // can vary the colour or size.
  QString Png(const QString& name, QColor colour = Qt::red, int width = 20, int height = 10) {
    return File(name, Encoded(Filled(width, height, colour), "PNG"));
  }

  // Starts the core with the store (and the main window manager's fake for message boxes).
  void Start() {
    // Registers the store, the system face drawing and the fake window manager as components, and
    // message packs as an object the core can create.
    core = std::make_unique<testing_core::TestCore>(
        std::vector<testing_core::CoreComponent>{
            {u"Store"_s, CLSID_CCustomFaceMgr, testing_core::kLinkedModule, {uuidof<ICustomFaceMgr>()}},
            {u"Faces"_s, CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}},
            {u"Homedeck"_s, testing_ui::CLSID_FakeHomedeck, u"libzv_ui_fakes.so"_s, {uuidof<IHomedeckMgr>()}}},
        std::vector<testing_core::CoreObject>{{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
    ASSERT_TRUE(core->started());
    store = core->service<ICustomFaceMgr>();
    ASSERT_TRUE(store);
  }
  // Stops the core (the store writes its file) and starts it again.
  void Restart() {
    // Only the core is replaced. The folder and its aliases stay, so the new store reads what the
    // old one wrote.
    store.reset();
    core.reset();
    Start();
  }

  // Passes null for the reserved output and the same name for each face. The identifier is copied
  // out whatever the result is.
  HRESULT Add(const QString& path, const QString& shortcut, DWORD flags = 0, QString* id = nullptr) {
    BStr faceId;
    const HRESULT result = store->AddCustomFace(faceId.Put(), nullptr, BStr(path).get(), BStr(shortcut).get(),
                                                BStr(u"name"_s).get(), flags);
    if (id) *id = faceId.ToQString();
    return result;
  }
  ComPtr<IBaseData> Find(const QString& id) {
    ComPtr<IBaseData> face;
    // A failed look-up gives null, so tests can check for a missing face directly.
    if (FAILED(store->FindFaceById(BStr(id).get(), nullptr, face.Put()))) return {};
    return face;
  }
  UINT CustomCount() {
    ComPtr<IBaseArray> faces;
    // Stays 0 when the list cannot be fetched.
    UINT count = 0;
    if (SUCCEEDED(store->GetCustomFaces(faces.Put())) && faces) (void)faces->GetCount(&count);
    return count;
  }

  // Declared first and therefore destroyed last, so the folder is still there while the core and
  // the store go away.
  QTemporaryDir dir;
  std::unique_ptr<testing_core::TestCore> core;
  ComPtr<ICustomFaceMgr> store;
};

}  // namespace emoticons_test
