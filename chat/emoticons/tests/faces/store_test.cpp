// The emoticon store: adding pictures (sizes, types, duplicates, shortcut conflicts), the
// thumbnail, the store file across restarts and failures, deleting, and shortcut look-ups.
#include <gtest/gtest.h>

#include "face_fixture.h"
#include "facestore/face_pictures.h"
#include "interfaces/extension.h"
#include "shared/cs_cmd.h"
#include "shared/str_util.h"
#include "storage/file_util.h"

namespace emoticons_test {
namespace {

// The "OSRoot:" prefix turns a plain path into the aliased form that GetFileHash is given here.
// The digest is then spelled by HashToFileName, so the result can be compared directly with a
// face's id. A failed hash is reported but does not stop the test.
QString Digest(const QString& path) {
  CBuffer digest;
  DWORD size = 0;
  EXPECT_TRUE(Util::FileView::GetFileHash(u"OSRoot:"_s + path, digest, size));
  return StrUtil::HashToFileName(digest);
}

// A file that cannot be opened reads as empty. A test that compares two reads must therefore first
// make sure that one of them is not empty, or two missing files would count as equal.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PNG padded with bytes after its end to the exact size.
QByteArray PngOfSize(qsizetype size) {
  // The size must be at least that of the encoded 8 x 8 picture, as nothing is cut off. A PNG ends
  // at its own end chunk, so the zeros after it change the file's size and digest but not the
  // picture.
  QByteArray bytes = Encoded(Filled(8, 8, Qt::blue), "PNG");
  bytes.append(size - bytes.size(), '\0');
  return bytes;
}

struct AddCase {
  const char* name;
  QString file;  // name in the test folder; empty: a file that does not exist
  QByteArray bytes;
  HRESULT result;
  QString extension;  // of the stored record, for additions
};

TEST_F(FaceStoreTest, AddsPicturesByTheirContent) {
  WriteSystemFaces({});
  Start();
  const QImage red = Filled(20, 10, Qt::red);
  const AddCase cases[] = {
      {"a million bytes", u"big.png"_s, PngOfSize(1000000), kAddFaceTooLarge, {}},
      {"one byte less", u"fits.png"_s, PngOfSize(999999), S_OK, u".png"_s},
      {"missing", {}, {}, kAddFaceMissing, {}},
      {"no picture", u"text.png"_s, "just some text", kAddFaceNoPicture, {}},
      {"JPEG in capitals", u"photo.JPEG"_s, Encoded(Filled(6, 6, Qt::green), "JPEG"), S_OK, u".jpeg"_s},
      {"JPEG named otherwise", u"photo.jfif"_s, Encoded(Filled(7, 7, Qt::green), "JPEG"), S_OK, u".jpg"_s},
      {"PNG named .gif", u"fake.gif"_s, Encoded(Filled(9, 9, Qt::yellow), "PNG"), S_OK, u".png"_s},
      {"GIF", u"real.gif"_s, OnePixelGif(), S_OK, u".gif"_s},
      {"BMP", u"picture.bmp"_s, Encoded(red, "BMP"), S_OK, u".jpg"_s},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The missing case passes a path in the test folder that no case writes.
    const QString path = c.file.isEmpty() ? dir.filePath(u"nothing.png"_s) : File(c.file, c.bytes);
    QString id;
    ASSERT_EQ(Add(path, QString(), 0, &id), c.result);
    // A refused picture has no record, so the checks below apply to additions only.
    if (c.result != S_OK) continue;
    const ComPtr<IBaseData> face = Find(id);
    ASSERT_TRUE(face);
    QString extension;
    EXPECT_TRUE(BaseData::GetStr(face.get(), u"strExtendName", extension));
    EXPECT_EQ(extension, c.extension);
    EXPECT_TRUE(QFile::exists(FacePath(id + extension)));
    EXPECT_TRUE(QFile::exists(FacePath(id + u"fix.bmp"_s)));
    // Two kinds of source end as ".jpg": the .jfif file, whose bytes are kept, and the BMP, which
    // is converted. The test of the source name lets only the BMP go on to the checks below; for
    // the others the id is the digest of the source file itself.
    if (c.extension != u".jpg"_s || !c.file.endsWith(u".bmp"_s)) {
      EXPECT_EQ(id, Digest(path));
      continue;
    }
    // A BMP is stored as the JPEG of its picture at quality 91, named by that JPEG's digest.
    const QByteArray jpeg = Encoded(red.convertToFormat(QImage::Format_RGB888), "JPEG", facestore::kBmpToJpegQuality);
    EXPECT_EQ(Bytes(FacePath(id + extension)), jpeg);
    EXPECT_NE(id, Digest(path));
    // The expected JPEG is written out and hashed in the same way as the sources. Together with
    // the line above, this shows that the id comes from the stored bytes and not from the BMP.
    EXPECT_EQ(id, Digest(File(u"expected.jpg"_s, jpeg)));
  }
  DWORD count = 0;
  EXPECT_EQ(store->GetCustomFaceCount(&count), S_OK);
  // Six of the nine cases succeed; the too large, the missing and the text file leave no record.
  EXPECT_EQ(count, 6u);
}

// Two reasons for refusal are kept apart here. The first half adds one picture repeatedly under
// free shortcuts, the second half adds a new picture under shortcuts that are taken.
TEST_F(FaceStoreTest, RefusesTheSamePictureOrATakenShortcut) {
  WriteSystemFaces({{3, u"/wx"_s}});
  Start();
  const QString picture = Png(u"a.png"_s);
  QString first;
  ASSERT_EQ(Add(picture, u"aa"_s, kAddFaceRefuseSame, &first), S_OK);
  // Starts empty, so its equality with the first id shows that a refusal hands back the id of the
  // face already stored.
  QString second;
  EXPECT_EQ(Add(picture, u"bb"_s, kAddFaceRefuseSame, &second), kAddFaceExists);
  EXPECT_EQ(second, first);
  // Without the flag the same picture gets a second record.
  EXPECT_EQ(Add(picture, u"bb"_s), S_OK);
  EXPECT_EQ(CustomCount(), 2u);

  // Another colour gives another digest, so the shortcut is the only reason left to refuse this
  // picture, even with kAddFaceRefuseSame set.
  const QString other = Png(u"b.png"_s, Qt::green);
  const struct {
    QString shortcut;
    DWORD flags;
    HRESULT result;
  } conflicts[] = {
      {u"/wx"_s, kAddFaceTellShortcutOwner, kAddFaceShortcutOfSystemFace},
      {u"wx"_s, kAddFaceTellShortcutOwner, kAddFaceShortcutOfSystemFace},
      {u"aa"_s, kAddFaceTellShortcutOwner, kAddFaceShortcutOfCustomFace},
      {u"/wx"_s, 0, kAddFaceShortcutTaken},
      {u"aa"_s, kAddFaceRefuseSame, kAddFaceShortcutTaken},
  };
  // The system shortcut "/wx" also blocks "wx", so the slash does not make a shortcut different.
  // With kAddFaceTellShortcutOwner the result says which kind of face owns the shortcut; without
  // it the answer is the general kAddFaceShortcutTaken.
  for (const auto& c : conflicts) {
    SCOPED_TRACE(c.shortcut.toStdString());
    EXPECT_EQ(Add(other, c.shortcut, c.flags), c.result);
  }
  EXPECT_EQ(CustomCount(), 2u);
}

// The longer side is brought down to 48 and the ratio is kept, but a smaller picture is not
// enlarged: 30 x 20 stays as it is. Fractions are cut, not rounded: 49 x 7 gives 7 * 48 / 49 =
// 6.86, so the height is 6.
TEST_F(FaceStoreTest, ThumbnailFitsThePictureOnWhite) {
  const struct {
    QSize picture, fitted;
  } sizes[] = {
      {{200, 100}, {48, 24}}, {{100, 300}, {16, 48}}, {{30, 20}, {30, 20}}, {{48, 48}, {48, 48}}, {{49, 7}, {48, 6}}};
  for (const auto& s : sizes) EXPECT_EQ(facestore::ThumbnailSize(s.picture), s.fitted) << s.picture.width();

  WriteSystemFaces({});
  Start();
  QString id;
  ASSERT_EQ(Add(Png(u"wide.png"_s, Qt::red, 200, 100), QString(), 0, &id), S_OK);
  QImage thumbnail(FacePath(id + u"fix.bmp"_s), "BMP");
  // The file is a full 48 x 48 square whatever the picture's shape. A 48 x 24 picture leaves (48 -
  // 24) / 2 = 12 white rows above and below.
  ASSERT_EQ(thumbnail.size(), QSize(48, 48));
  // Drawn at (0, 12), 48 x 24.
  for (const int y : {0, 11, 36, 47}) EXPECT_EQ(thumbnail.pixelColor(24, y), QColor(Qt::white)) << y;
  // Rows 12 and 35 are the first and last of the picture, next to the white rows 11 and 36 checked
  // above. Columns 0 and 47 show that it fills the whole width.
  for (const int y : {12, 24, 35}) {
    EXPECT_EQ(thumbnail.pixelColor(0, y), QColor(Qt::red)) << y;
    EXPECT_EQ(thumbnail.pixelColor(47, y), QColor(Qt::red)) << y;
  }
}

// One face is added and kept, another is added and deleted, so the store file must carry over both
// kinds of change.
TEST_F(FaceStoreTest, KeepsItsFacesAcrossRestarts) {
  WriteSystemFaces({{0, u"/f00"_s}});
  Start();
  QString kept;
  QString dropped;
  ASSERT_EQ(Add(Png(u"a.png"_s), u"aa"_s, 0, &kept), S_OK);
  ASSERT_EQ(Add(Png(u"b.png"_s, Qt::green), u"bb"_s, 0, &dropped), S_OK);
  EXPECT_EQ(store->DeleteCustomFace(BStr(dropped).get()), S_OK);
  // Both files of a deleted face, the picture and its thumbnail, are gone at once, before any
  // restart.
  EXPECT_FALSE(QFile::exists(FacePath(dropped + u".png"_s)));
  EXPECT_FALSE(QFile::exists(FacePath(dropped + u"fix.bmp"_s)));
  Restart();
  EXPECT_EQ(CustomCount(), 1u);
  EXPECT_TRUE(Find(kept));
  EXPECT_FALSE(Find(dropped));
  // One custom and one system face remain, and each count leaves out the other kind.
  DWORD count = 0;
  EXPECT_EQ(store->GetCustomFaceCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(store->GetSysFaceCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  // The temporary file used for writing must not stay behind after a good write.
  EXPECT_FALSE(QFile::exists(FacePath(u"face2.tmp"_s)));
}

TEST_F(FaceStoreTest, SetsAnUnreadableStoreAsideAndStartsAfresh) {
  WriteSystemFaces({});
  const QByteArray garbage("not a packed object");
  // Must be written before Start, so that the store finds it when it first loads.
  File(u"faces/emotion.db"_s, garbage);
  Start();
  EXPECT_EQ(CustomCount(), 0u);
  EXPECT_EQ(Bytes(FacePath(u"emotion.db.bad"_s)), garbage);
  // A face that survives the next restart shows that the fresh store can write a file and read it
  // back.
  EXPECT_EQ(Add(Png(u"a.png"_s), u"aa"_s), S_OK);
  Restart();
  EXPECT_EQ(CustomCount(), 1u);
}

// A failed write shows neither in the result of Add nor in the old file; the face must still be
// there after a later write.
TEST_F(FaceStoreTest, AFailedWriteLeavesTheOldFileWhole) {
  WriteSystemFaces({});
  Start();
  ASSERT_EQ(Add(Png(u"a.png"_s), u"aa"_s), S_OK);
  const QByteArray before = Bytes(FacePath(u"emotion.db"_s));
  // Bytes gives an empty array for a missing file, so without this check the comparison below
  // could pass with no store file at all.
  ASSERT_FALSE(before.isEmpty());
  // The temporary file cannot be made where a folder has its name.
  ASSERT_TRUE(QDir(FacesFolder()).mkdir(u"face2.tmp"_s));
  EXPECT_EQ(Add(Png(u"b.png"_s, Qt::green), u"bb"_s), S_OK);
  EXPECT_EQ(Bytes(FacePath(u"emotion.db"_s)), before);
  // The change is kept in memory and written once the file can be written.
  ASSERT_TRUE(QDir(FacesFolder()).rmdir(u"face2.tmp"_s));
  // No other store call comes after the folder is removed, so the second face can be found
  // afterwards only if the restart itself brings the pending change into the file.
  Restart();
  EXPECT_EQ(CustomCount(), 2u);
}

TEST_F(FaceStoreTest, DeletesOnlyCustomFacesAndTellsListeners) {
  WriteSystemFaces({{5, u"/f05"_s}});
  Start();
  // A listener registered at run time, as the picker registers.
  class Listener final : public ComObject<Listener, SingleThreadCount, ICustomFaceEvent> {
   public:
    HRESULT OnCustomFaceChanged() override {
      ++changes;
      return S_OK;
    }
    int changes = 0;

   private:
    // The reference count ends the object's life, so the private destructor keeps it off the stack
    // and out of reach of a direct delete.
    ~Listener() = default;
  };
  const ComPtr<Listener> listener = Listener::Make();
  ASSERT_TRUE(CsCmd::RegisterExtension(uuidof<ICustomFaceEvent>(), nullptr, listener.get()));
  // The id of a system face is its index as text. Deleting it must fail and leave it findable.
  EXPECT_EQ(store->DeleteCustomFace(BStr(u"5"_s).get()), E_FAIL);
  EXPECT_TRUE(Find(u"5"_s));
  QString id;
  ASSERT_EQ(Add(Png(u"a.png"_s), u"aa"_s, 0, &id), S_OK);
  EXPECT_EQ(store->DeleteCustomFace(BStr(id).get()), S_OK);
  EXPECT_EQ(store->DeleteCustomFace(BStr(id).get()), E_FAIL);
  // One call for the addition and one for the first delete. The two failed deletes change nothing
  // and so tell nobody.
  EXPECT_EQ(listener->changes, 2);
  // Taken back here so that changes made after this test no longer reach the listener.
  EXPECT_TRUE(CsCmd::UnregisterExtension(uuidof<ICustomFaceEvent>(), listener.get()));
}

TEST_F(FaceStoreTest, MatchesTheLongestShortcutAtTheEnd) {
  WriteSystemFaces({});
  Start();
  QString custom;
  // Added while no system face exists. With "/hi" already in the list the store would refuse "hi"
  // as taken, so the shared shortcut can only arise from a later list and a restart.
  ASSERT_EQ(Add(Png(u"a.png"_s), u"hi"_s, 0, &custom), S_OK);
  // A later list of system faces shares the custom face's shortcut.
  WriteSystemFaces({{3, u"/wx"_s}, {4, u"ok"_s}, {7, u"/hi"_s}});
  Restart();
  const struct {
    QString text;
    HRESULT result;
    LONG length;
    LONG sysIndex;
    QString path;  // relative to the skin folder or the custom folder
  } cases[] = {
      {u"hello/wx"_s, S_OK, 3, 3, u"Face/3.gif"_s},    // the slash with the letters
      {u"hellowx"_s, S_OK, 2, 3, u"Face/3.gif"_s},     // the letters of "/wx"
      {u"see/ok"_s, S_OK, 2, 4, u"Face/4.gif"_s},      // "ok" only: the slash is not part of it
      {u"say hi"_s, S_OK, 2, -1, custom + u".png"_s},  // the custom face before the system face
      {u"hello"_s, E_FAIL, 0, -1, {}},
      {QString(), E_FAIL, 0, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    BStr path;
    LONG length = 0;
    // No case expects 99, so a -1 after a failed match proves that the call sets the index even
    // when it finds nothing.
    LONG sysIndex = 99;
    ASSERT_EQ(store->MatchShortcutSuffix(BStr(c.text).get(), path.Put(), &length, &sysIndex), c.result);
    EXPECT_EQ(sysIndex, c.sysIndex);
    if (c.result != S_OK) continue;
    EXPECT_EQ(length, c.length);
    // Only the end is compared, because the folder in front depends on where the test runs.
    EXPECT_TRUE(path.ToQString().endsWith(c.path)) << path.ToQString().toStdString();
  }
}

// The alias is pointed at the data folder beside the program's own folder. This has to come before
// Start, since the store takes its system faces from there.
TEST_F(FaceStoreTest, ReadsTheShippedSystemFaces) {
  ASSERT_TRUE(StorageBase::FileView::DeleteFileView(u"platformmisc:"_s));
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(
      FILESYSTEM_WINDOWS, QCoreApplication::applicationDirPath() + u"/../Data"_s, u"platformmisc:"_s, 0, 0));
  Start();
  ComPtr<IBaseArray> faces;
  ASSERT_EQ(store->GetSysFaces(faces.Put()), S_OK);
  UINT count = 0;
  (void)faces->GetCount(&count);
  EXPECT_EQ(count, 96u);
  BStr path;
  LONG length = 0;
  LONG sysIndex = -1;
  ASSERT_EQ(store->MatchShortcutSuffix(BStr(u"look /f42"_s).get(), path.Put(), &length, &sysIndex), S_OK);
  EXPECT_EQ(sysIndex, 42);
  // The slash belongs to the match: "/f42" has four characters.
  EXPECT_EQ(length, 4);
  EXPECT_TRUE(QImage(path.ToQString()).width() > 0) << path.ToQString().toStdString();
}

}  // namespace
}  // namespace emoticons_test
