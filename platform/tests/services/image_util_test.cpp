// Picture types from leading bytes, their extensions, and the probe of an open file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include "common/image_util.h"
#include "common/log.h"
#include "shared/buffer.h"
#include "testing/log_reader.h"

using namespace Qt::StringLiterals;
using namespace ImageUtil;

namespace {

// Fills up with zeros and never shortens: a head longer than the size is kept whole. The default
// of 16 lies above the 11 bytes detection needs, so a case fails on its signature and not on its
// length.
QByteArray padded(QByteArray head, qsizetype size = 16) {
  head.resize(std::max(size, head.size()), '\0');
  return head;
}

// The name becomes part of the test's name, so it has to be unique and consist of letters, digits
// and underscores.
struct TypeCase {
  const char* name;
  QByteArray bytes;
  DWORD type;
};

class ImageTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ImageTypes, FromLeadingBytes) {
  const QByteArray& bytes = GetParam().bytes;
  EXPECT_EQ(DetectImageType(reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size())),
            GetParam().type);
}

// Most signatures are paired with a near miss, such as GIF88a or a cursor, which differs from an
// icon only in its third byte. The same "BM" is unknown at 10 bytes and a bitmap at 11, which
// fixes the shortest accepted length. Heads that begin with zero bytes are given with their
// length, because a plain literal would end at the first zero.
INSTANTIATE_TEST_SUITE_P(Signatures, ImageTypes,
                         ::testing::Values(TypeCase{"bmp", padded("BM"), IMAGE_TYPE_BMP},
                                           TypeCase{"gif87", padded("GIF87a"), IMAGE_TYPE_GIF},
                                           TypeCase{"gif89", padded("GIF89a"), IMAGE_TYPE_GIF},
                                           TypeCase{"gif88", padded("GIF88a"), IMAGE_TYPE_UNKNOWN},
                                           TypeCase{"jpeg", padded("\xFF\xD8\xFF\xE0"), IMAGE_TYPE_JPG},
                                           TypeCase{"jpeg_two_bytes", padded("\xFF\xD8\x00"), IMAGE_TYPE_UNKNOWN},
                                           TypeCase{"png", padded("\x89PNG\r\n\x1A\n"), IMAGE_TYPE_PNG},
                                           TypeCase{"png_no_cr", padded("\x89PNG\n"), IMAGE_TYPE_UNKNOWN},
                                           TypeCase{"ico", padded(QByteArray("\0\0\1\0\1\0", 6)), IMAGE_TYPE_ICO},
                                           TypeCase{"cursor", padded(QByteArray("\0\0\2\0\1\0", 6)),
                                                    IMAGE_TYPE_UNKNOWN},
                                           TypeCase{"text", padded("hello world"), IMAGE_TYPE_UNKNOWN},
                                           TypeCase{"ten_bytes", padded("BM", 10), IMAGE_TYPE_UNKNOWN},
                                           TypeCase{"eleven_bytes", padded("BM", 11), IMAGE_TYPE_BMP},
                                           TypeCase{"empty", QByteArray(), IMAGE_TYPE_UNKNOWN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageExtensions, ByTypeAndByBuffer) {
  const char16_t* const expected[] = {u".bmp", u".gif", u".jpg", u".png", u".ico"};
  QString ext;
  // The types run from 1 to 5 without a gap, so the type minus one is the index into the expected
  // extensions.
  for (DWORD type = 1; type <= 5; ++type) {
    EXPECT_TRUE(GetImageExtByType(type, ext));
    EXPECT_EQ(ext, QString::fromUtf16(expected[type - 1]));
  }
  CBuffer png(padded("\x89PNG\r\n\x1A\n").constData(), 16);
  EXPECT_TRUE(GetImageExtByData(png.GetBuffer(), ext));
  EXPECT_EQ(ext, u".png"_s);
  CBuffer text("not a picture", 13);
  EXPECT_FALSE(GetImageExtByData(text.GetBuffer(), ext));
  EXPECT_TRUE(ext.isEmpty());
  // Set beforehand to show that a failed call clears the text and does not leave the old extension
  // in it.
  ext = u"x"_s;
  EXPECT_FALSE(GetImageExtByData(nullptr, ext));
  EXPECT_TRUE(ext.isEmpty());
  CBuffer empty;
  EXPECT_FALSE(GetImageExtByData(empty.GetBuffer(), ext));
}

TEST(ImageExtensions, AnUnknownTypeIsLoggedAsAnAssertion) {
  QTemporaryDir home;
  // A null value means the variable was not set, which differs from set but empty; the restore
  // below depends on that difference.
  const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  Log::Begin();
  QString ext = u".bmp"_s;
  EXPECT_FALSE(GetImageExtByType(6, ext));
  EXPECT_TRUE(ext.isEmpty());
  // Ends the log before its file is read, so that the records are in it.
  Log::End();
  if (savedHome.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", savedHome);

  QDir logs(home.filePath(u"ZV/Logs"_s));
  const QStringList files = logs.entryList({u"*.KVQ"_s});
  ASSERT_EQ(files.size(), 1);
  int assertions = 0;
  for (const auto& entry : testing_log::readLogFile(logs.filePath(files.first()))) {
    // The log holds records of its own as well, so only those with the assertion tag are counted.
    if (entry.tag != u"DORASSERT"_s) continue;
    ++assertions;
    EXPECT_EQ(entry.text, u"Unhandled Case!"_s);
    EXPECT_EQ(entry.level, 2);
  }
  EXPECT_EQ(assertions, 1);
}

// A GIF with a global colour table, an extension and `frames` images, cut after `keep`
// bytes when given.
QByteArray gif(int frames) {
  // The header takes 6 + 7 = 13 bytes and the global table 2 × 3 = 6. Each frame then takes 8 + 10
  // + 12 + 5 = 35 bytes, and the offsets in the tests below are built from these sums. The lengths
  // are given because the pieces contain zero bytes.
  QByteArray g("GIF89a", 6);
  g += QByteArray("\x02\x00\x02\x00\x80\x00\x00", 7);  // 2×2, global table of 2 colours
  g += QByteArray(6, '\x11');
  for (int i = 0; i < frames; ++i) {
    g += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);           // graphic control extension
    g += QByteArray("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x81", 10);  // descriptor, local table
    // The descriptor's last byte 0x81 announces a local table of 4 colours, so 12 bytes follow.
    g += QByteArray(12, '\x22');
    g += QByteArray("\x02\x02\x44\x01\x00", 5);  // code size, one data sub-block, end
  }
  g += '\x3B';
  return g;
}

TEST(PictureProbe, TypeAndCountsLeaveThePositionAlone) {
  struct Case {
    const char* name;
    QByteArray bytes;
    qint64 start;
    DWORD type;
    DWORD count;
  };
  const QByteArray threeFrames = gif(3);
  // The second frame starts at 13 + 6 + 35 = 54. With 20 more bytes its extension and descriptor
  // are complete and its colour table is cut, and it still counts. Twelve bytes are one short of
  // the header: the type is known, but there are no frames. The icon's count is the word at offset
  // 4.
  const Case cases[] = {
      {"gif frames", threeFrames, 0, IMAGE_TYPE_GIF, 3},
      {"gif cut in its second frame", threeFrames.left(13 + 6 + 35 + 20), 0, IMAGE_TYPE_GIF, 2},
      {"gif cut in its header", threeFrames.left(12), 0, IMAGE_TYPE_GIF, 0},
      {"icon images", padded(QByteArray("\0\0\1\0\x07\0", 6)), 0, IMAGE_TYPE_ICO, 7},
      {"jpeg", padded("\xFF\xD8\xFF"), 0, IMAGE_TYPE_JPG, 0},
      {"from the current position", QByteArray("xx") + padded("BM"), 2, IMAGE_TYPE_BMP, 0},
      {"short file", QByteArray("BM"), 0, IMAGE_TYPE_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    QByteArray bytes = c.bytes;
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(c.start));
    // Starts at 99 so that the zeros expected for other types, and for a file that is too short,
    // must have been written by the probe.
    DWORD count = 99;
    EXPECT_EQ(GetPictureType(&file, &count), c.type) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(file.pos(), c.start) << c.name;
    EXPECT_EQ(GetPictureType(&file), c.type) << c.name;
  }
  EXPECT_EQ(GetPictureType(nullptr), IMAGE_TYPE_UNKNOWN);
}

TEST(PictureProbe, AGifDecodesOnItsScreenOrAsFarAsItsFramesReach) {
  // gif(): a 2 × 2 screen, frames of 2 × 2 at (0, 0). Bytes 6-9 are the screen, 28-31 the
  // first frame's place.
  const QByteArray twoByTwo = gif(2);
  // Works on a copy of the bytes and overwrites two little-endian words: width and height of the
  // screen, or left and top of the first frame. The frame's separator is at 13 + 6 + 8 = 27, so
  // its place starts at 28.
  const auto canvas = [](QByteArray bytes, QByteArray screen, QByteArray place = {}) {
    bytes.replace(6, 4, screen);
    if (!place.isEmpty()) bytes.replace(28, 4, place);
    return GifCanvasSize(reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()));
  };
  // D0 07 is 0x07D0, or 2000: a screen larger than its frames sets the size. With a screen of zero
  // the frames' reach does, 0 + 2 each way.
  EXPECT_EQ(canvas(twoByTwo, QByteArray("\xD0\x07\xD0\x07", 4)), QSize(2000, 2000));
  EXPECT_EQ(canvas(twoByTwo, QByteArray(4, '\0')), QSize(2, 2));
  // The frame begins at 65534 and is 2 wide, so the canvas is 65536 wide, which no longer fits in
  // 16 bits; the sum has to be made in a wider type. The height is 16 + 2 = 18.
  EXPECT_EQ(canvas(twoByTwo, QByteArray("\x02\x00\x02\x00", 4), QByteArray("\xFE\xFF\x10\x00", 4)),
            QSize(0xFFFE + 2, 0x10 + 2));
  // A frame cut short still counts as far as its descriptor reaches; bytes that are no GIF
  // have no size.
  EXPECT_EQ(canvas(twoByTwo.left(13 + 6 + 8 + 10), QByteArray(4, '\0')), QSize(2, 2));
  const QByteArray bitmap = padded("BM");
  EXPECT_FALSE(GifCanvasSize(reinterpret_cast<const BYTE*>(bitmap.constData()), std::size_t(bitmap.size())).isValid());
}

}  // namespace
