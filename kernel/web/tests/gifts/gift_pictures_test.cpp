// The gift catalogue applied against a local HTTP server: pictures named by the digest of
// their bytes, changed and removed gifts, failing pictures, the version kept in the settings,
// and the exported gift name and picture helpers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "gift_core.h"
#include "kernel/web/misc_util_kernel.h"
#include "port/module.h"
#include "services/service_source.h"

namespace {

using namespace gifts_test;

// Ends in a backslash because file names are appended to it directly.
const QString kFolder = QString::fromUtf16(u"GlobalDataMisc:GiftPic\\");

// A file that cannot be opened reads as empty, so comparing it with real picture bytes fails the
// test instead of stopping it.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Brings separators and redundant path parts to one form, so that only the place a path names is
// compared and not its spelling.
QString Plain(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

TEST(GiftPicturesTest, CatalogueReplacesChangedGiftsAndRemovesDroppedOnes) {
  GiftCore core;
  ASSERT_TRUE(core.ready());
  for (const char* name : {"old5.png", "old7.png", "old9.png"})
    ASSERT_TRUE(core.writeFile(core.pictureFile(QString::fromLatin1(name)), Picture(qRgb(1, 1, 1), "PNG")));
  // Lies outside the picture folder and stands for a file that no catalogue or stored record may
  // get deleted.
  ASSERT_TRUE(core.writeFile(core.miscFile(u"keep.txt"_s), "not a gift picture"));
  core.storeGift(5, {{u"ver"_s, u"1"_s}, {u"PicPath"_s, kFolder + u"old5.png"_s}});
  // A stored path outside the picture folder names no file the manager may delete.
  core.storeGift(6, {{u"ver"_s, u"1"_s}, {u"PicPath"_s, u"GlobalDataMisc:keep.txt"_s}});
  // Gift 7 has the older version 1 and a path without the prefix; gift 9 already has version 2,
  // the one in the catalogue, and so must stay untouched.
  core.storeGift(7, {{u"ver"_s, u"1"_s}, {u"name"_s, u"Bud"_s}, {u"PicPath"_s, u"GiftPic\\old7.png"_s}});
  core.storeGift(9, {{u"ver"_s, u"2"_s}, {u"name"_s, u"Star"_s}, {u"PicPath"_s, kFolder + u"old9.png"_s}});
  ASSERT_EQ(core.settings()->SetGiftXmlFileVersion(20), S_OK);

  // Different colours give different bytes and so different digest names; the second format shows
  // that the file suffix follows the picture.
  const QByteArray rose = Picture(qRgb(200, 0, 0), "PNG");
  const QByteArray ring = Picture(qRgb(0, 0, 200), "BMP");
  // Gifts 5 and 6 are missing and so count as dropped. Gift 11 brings a PicPath of its own, which
  // must not reach its record: the path stored there has to be the one of the fetched picture.
  const QByteArray catalogue =
      u"<gifts-config>"
      "<gift id=\"7\" ver=\"2\" name=\"Rose\" url=\"%1\"/>"
      "<gift id=\"9\" ver=\"2\" name=\"Star\" url=\"%2\"/>"
      "<gift id=\"11\" ver=\"1\" name=\"Ring\" url=\"%3\" PicPath=\"GlobalDataMisc:keep.txt\"/>"
      "</gifts-config>"_s.arg(core.url(u"/7.png"_s), core.url(u"/9.png"_s), core.url(u"/11.bmp"_s))
          .toUtf8();
  core.serve("/GiftConfig.xml", catalogue);
  core.serve("/7.png", rose);
  core.serve("/11.bmp", ring);
  core.answerCatalogueAddress(true, 21, core.url(u"/GiftConfig.xml"_s));

  EXPECT_EQ(core.refresh(), std::vector<LONG>{CallbackResult::Success});
  // The request carries the stored version, 20; the 21 from the answer is stored once the
  // catalogue has been applied.
  EXPECT_EQ(core.askedVersions(), std::vector<DWORD>{20});
  // Only the changed and the new gift's pictures are fetched.
  EXPECT_EQ(core.hits("/7.png"), 1);
  EXPECT_EQ(core.hits("/11.bmp"), 1);
  EXPECT_EQ(core.hits("/9.png"), 0);
  EXPECT_EQ(core.storedVersion(), 21u);
  EXPECT_EQ(ReadFile(core.pictureFile(u"GiftConfig.xml"_s)), catalogue);

  const auto rose7 = core.storedGift(7);
  ASSERT_TRUE(rose7);
  EXPECT_EQ(Str(rose7.get(), u"name"), u"Rose"_s);
  EXPECT_EQ(Str(rose7.get(), u"ver"), u"2"_s);
  // The name comes from the digest of the bytes and not from the address, so 7.png is not the name
  // on disk.
  EXPECT_EQ(Str(rose7.get(), u"PicPath"), kFolder + DigestName(rose, u".png"_s));
  EXPECT_EQ(ReadFile(core.pictureFile(DigestName(rose, u".png"_s))), rose);
  // A replaced gift leaves its former picture behind; only dropped gifts have theirs deleted.
  EXPECT_TRUE(QFileInfo::exists(core.pictureFile(u"old7.png"_s)));

  const auto ring11 = core.storedGift(11);
  ASSERT_TRUE(ring11);
  EXPECT_EQ(Str(ring11.get(), u"name"), u"Ring"_s);
  EXPECT_EQ(Str(ring11.get(), u"PicPath"), kFolder + DigestName(ring, u".bmp"_s));
  EXPECT_EQ(ReadFile(core.pictureFile(DigestName(ring, u".bmp"_s))), ring);
  ASSERT_TRUE(core.storedGift(9));
  // The version is unchanged, so the record keeps its old picture path.
  EXPECT_EQ(Str(core.storedGift(9).get(), u"PicPath"), kFolder + u"old9.png"_s);

  // Dropped gifts lose their records; only a picture inside the folder is deleted.
  EXPECT_FALSE(core.storedGift(5));
  EXPECT_FALSE(core.storedGift(6));
  EXPECT_FALSE(QFileInfo::exists(core.pictureFile(u"old5.png"_s)));
  EXPECT_TRUE(QFileInfo::exists(core.miscFile(u"keep.txt"_s)));

  EXPECT_EQ(MiscUtilKernel::GetGiftName(kernel::PlatformService, 7), u"Rose"_s);
  EXPECT_EQ(Plain(MiscUtilKernel::GetGiftPicFilePath(kernel::PlatformService, 11)),
            Plain(core.pictureFile(DigestName(ring, u".bmp"_s))));
}

struct PictureCase {
  const char* name;
  std::vector<FakeHttpServer::Response> first;  // answers for the first gift's picture
  qsizetype firstHits;
  // Also the expectation for the second gift's record: it has a picture exactly when this is 1.
  qsizetype secondHits;
  // 0 means that the batch stops without storing a version, and so tells the loop not to wait for
  // one.
  DWORD version;  // the stored catalogue version at the end
  bool firstStored;
};

FakeHttpServer::Response Ok(const QByteArray& body) {
  FakeHttpServer::Response response;
  response.body = body;
  return response;
}

TEST(GiftPicturesTest, FailingPicturesAreTriedThreeTimesThenSkipped) {
  const QByteArray first = Picture(qRgb(10, 20, 30), "PNG");
  // In the second case the first try fails and the second brings the picture: 2 hits, then 1 for
  // the next gift, and version 30 with both stored. In the first case version 30 is stored
  // although gift 3 has no picture, so a skipped picture does not hold the catalogue back.
  const PictureCase cases[] = {
      {"never found: three tries, then the next gift", {GiftCore::NotFound()}, 3, 1, 30, false},
      {"found on the second try", {GiftCore::NotFound(), Ok(first)}, 2, 1, 30, true},
      // A body that is no picture stops the batch; nothing is applied.
      {"not a picture", {Ok("GIF89a, but only in name")}, 1, 0, 0, false},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new core for each case, so hits, records and the stored version start from nothing.
    GiftCore core;
    ASSERT_TRUE(core.ready());
    core.serve(
        "/GiftConfig.xml",
        u"<gifts-config><gift id=\"3\" ver=\"1\" url=\"%1\"/>"
        "<gift id=\"4\" ver=\"1\" url=\"%2\"/></gifts-config>"_s.arg(core.url(u"/3.png"_s), core.url(u"/4.png"_s))
            .toUtf8());
    core.serve("/3.png", c.first);
    core.serve("/4.png", Picture(qRgb(40, 50, 60), "PNG"));
    core.answerCatalogueAddress(true, 30, core.url(u"/GiftConfig.xml"_s));

    // The first failure is reported at once; retries go on in the background.
    EXPECT_EQ(core.refresh(), std::vector<LONG>{CallbackResult::Failed});
    // The version marks the end of the background work, so the hits and records below are read
    // only after it has appeared.
    if (c.version != 0) {
      ASSERT_TRUE(testing_support::runUntil([&] { return core.storedVersion() == c.version; }));
    }
    EXPECT_EQ(core.hits("/3.png"), c.firstHits);
    EXPECT_EQ(core.hits("/4.png"), c.secondHits);
    EXPECT_EQ(core.storedVersion(), c.version);
    // A missing record and a record without a picture both read as an empty path, so one check
    // covers both.
    EXPECT_EQ(!Str(core.storedGift(3).get(), u"PicPath").isEmpty(), c.firstStored);
    EXPECT_EQ(!Str(core.storedGift(4).get(), u"PicPath").isEmpty(), c.secondHits == 1);
  }
}

TEST(GiftPicturesTest, CatalogueWithoutNewPicturesIsAppliedAtOnce) {
  GiftCore core;
  ASSERT_TRUE(core.ready());
  for (const char* name : {"five.png", "six.png"})
    ASSERT_TRUE(core.writeFile(core.pictureFile(QString::fromLatin1(name)), Picture(qRgb(1, 2, 3), "PNG")));
  core.storeGift(5, {{u"ver"_s, u"1"_s}, {u"PicPath"_s, kFolder + u"five.png"_s}});
  core.storeGift(6, {{u"ver"_s, u"1"_s}, {u"PicPath"_s, kFolder + u"six.png"_s}});
  ASSERT_EQ(core.settings()->SetGiftXmlFileVersion(40), S_OK);
  // The picture address is never served. Gift 5 has the version already stored, so the catalogue
  // itself is the only HTTP request.
  core.serve("/GiftConfig.xml", "<gifts-config><gift id=\"5\" ver=\"1\" url=\"/5.png\"/></gifts-config>");
  core.answerCatalogueAddress(true, 41, core.url(u"/GiftConfig.xml"_s));

  EXPECT_EQ(core.refresh(), std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(core.httpRequests(), 1);
  EXPECT_EQ(core.storedVersion(), 41u);
  EXPECT_TRUE(core.storedGift(5));
  // Gift 6 is not in the catalogue, so its record and its picture go even though there is nothing
  // to download.
  EXPECT_FALSE(core.storedGift(6));
  EXPECT_TRUE(QFileInfo::exists(core.pictureFile(u"five.png"_s)));
  EXPECT_FALSE(QFileInfo::exists(core.pictureFile(u"six.png"_s)));
}

TEST(GiftPicturesTest, CatalogueNamingNoGiftKeepsTheStoredOnes) {
  // One catalogue is empty and the other has a gift without an id, which counts as no gift;
  // otherwise every stored gift would be seen as dropped.
  const QByteArray catalogues[] = {
      "<gifts-config></gifts-config>",
      "<gifts-config><gift name=\"no id\" url=\"/x.png\"/></gifts-config>",
  };
  for (const QByteArray& catalogue : catalogues) {
    SCOPED_TRACE(catalogue.toStdString());
    GiftCore core;
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(core.writeFile(core.pictureFile(u"five.png"_s), Picture(qRgb(1, 2, 3), "PNG")));
    core.storeGift(5, {{u"ver"_s, u"1"_s}, {u"PicPath"_s, kFolder + u"five.png"_s}});
    ASSERT_EQ(core.settings()->SetGiftXmlFileVersion(40), S_OK);
    core.serve("/GiftConfig.xml", catalogue);
    core.answerCatalogueAddress(true, 41, core.url(u"/GiftConfig.xml"_s));

    EXPECT_EQ(core.refresh(), std::vector<LONG>{CallbackResult::Success});
    EXPECT_EQ(core.httpRequests(), 1);
    // The refresh reports success but the version stays at 40 and not 41, so the next refresh
    // still asks as one that lacks this catalogue.
    EXPECT_EQ(core.storedVersion(), 40u);
    EXPECT_EQ(Str(core.storedGift(5).get(), u"PicPath"), kFolder + u"five.png"_s);
    EXPECT_TRUE(QFileInfo::exists(core.pictureFile(u"five.png"_s)));
  }
}

TEST(GiftPicturesTest, MissingStoredPictureResetsTheVersionAtStart) {
  struct Case {
    const char* name;
    QString picPath;
    bool onDisk;
    // The version the address request must carry: the stored 20 when the picture is there, 0 when
    // it is not, so that the server is asked as if no catalogue were held.
    DWORD asked;
  };
  const Case cases[] = {
      {"picture present", kFolder + u"a.png"_s, true, 20},
      {"relative path, present", u"GiftPic\\a.png"_s, true, 20},
      {"picture missing", kFolder + u"a.png"_s, false, 0},
      {"no picture recorded", QString(), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GiftCore core;
    ASSERT_TRUE(core.ready());
    if (c.onDisk) {
      ASSERT_TRUE(core.writeFile(core.pictureFile(u"a.png"_s), Picture(qRgb(9, 9, 9), "PNG")));
    }
    core.storeGift(5, {{u"ver"_s, u"1"_s}, {u"PicPath"_s, c.picPath}});
    ASSERT_EQ(core.settings()->SetGiftXmlFileVersion(20), S_OK);
    // No download is offered, so nothing but the version asked with can differ between the cases.
    core.answerCatalogueAddress(false, 20, core.url(u"/GiftConfig.xml"_s));
    EXPECT_EQ(core.refresh(), std::vector<LONG>{CallbackResult::Success});
    EXPECT_EQ(core.askedVersions(), std::vector<DWORD>{c.asked});
  }
}

TEST(GiftPicturesTest, GiftBoxAddressIsKeptInTheSettings) {
  GiftCore core;
  ASSERT_TRUE(core.ready());
  ASSERT_EQ(core.settings()->SetPresentGiftUrl(BStr(u"http://gifts.example/box"_s).get()), S_OK);
  QString url;
  // No page request has been made yet, so the address can only come from the settings.
  ASSERT_EQ(core.gifts()->GetGiftBoxUrl(&url), S_OK);
  EXPECT_EQ(url, u"http://gifts.example/box"_s);

  QByteArray reply = FakeScriptedService::Result(0);
  FakeScriptedService::PutText(reply, u"http://gifts.example/box2"_s);
  core.fake().queue(GiftWire::kCommand, GiftWire::kPageUrl, reply);
  // Nobody waits for this update, so its effect is seen by polling the settings.
  ASSERT_EQ(core.gifts()->UpdateGiftBoxUrl(nullptr), S_OK);
  BStr stored;
  ASSERT_TRUE(testing_support::runUntil([&] {
    // Each poll starts with an empty holder, so the text of an earlier round cannot satisfy the
    // check.
    stored = BStr();
    return SUCCEEDED(core.settings()->GetPresentGiftUrl(stored.Put())) && stored.get() &&
           QString::fromUtf16(stored.get()) == u"http://gifts.example/box2"_s;
  }));
}

TEST(GiftPicturesTest, GiftNameAndPictureFileComeFromTheStoredRecord) {
  GiftCore core;
  ASSERT_TRUE(core.ready());
  ASSERT_TRUE(core.writeFile(core.pictureFile(u"rose.png"_s), Picture(qRgb(9, 0, 0), "PNG")));
  core.storeGift(7, {{u"name"_s, u"Rose"_s}, {u"PicPath"_s, kFolder + u"rose.png"_s}});
  core.storeGift(8, {{u"name"_s, u"Lily"_s}, {u"PicPath"_s, kFolder + u"gone.png"_s}});

  EXPECT_EQ(MiscUtilKernel::GetGiftName(kernel::PlatformService, 7), u"Rose"_s);
  // An unknown gift gives an empty name, not an error.
  EXPECT_EQ(MiscUtilKernel::GetGiftName(kernel::PlatformService, 12), QString());
  EXPECT_EQ(Plain(MiscUtilKernel::GetGiftPicFilePath(kernel::PlatformService, 7)),
            Plain(core.pictureFile(u"rose.png"_s)));
  // Checked before gift 8 is looked up: a picture that is on disk asks for no refresh.
  EXPECT_EQ(core.fake().count(GiftWire::kCommand, GiftWire::kConfigUrl), 0);
  // A picture gone from disk still gives its path, and asks for a forced refresh.
  EXPECT_EQ(Plain(MiscUtilKernel::GetGiftPicFilePath(kernel::PlatformService, 8)),
            Plain(core.pictureFile(u"gone.png"_s)));
  ASSERT_TRUE(
      testing_support::runUntil([&] { return core.fake().count(GiftWire::kCommand, GiftWire::kConfigUrl) == 1; }));
  EXPECT_EQ(core.askedVersions(), std::vector<DWORD>{0});
  // Without a record: "<id>.jpg" in Skin/GiftPic above the program's folder.
  const QString programParent = QFileInfo(port::ProgramFolder()).absolutePath();
  EXPECT_EQ(Plain(MiscUtilKernel::GetGiftPicFilePath(kernel::PlatformService, 12)),
            Plain(programParent + u"/Skin/GiftPic/12.jpg"_s));
}

}  // namespace
