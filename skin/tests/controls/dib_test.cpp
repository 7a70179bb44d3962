/*
 * Checks how CDib reads, recolours, masks, paints and saves bitmaps, using tiny images whose
 * results can be worked out by hand. The helpers build one-row BMP files in memory; the fixture
 * writes them to a temporary folder and loads them through CDib, as reading starts from a file
 * name. Results are then read back as single colours, as a picture painted on white, or by parsing
 * the saved bytes again. Each test gets a fresh fixture, so files and variants do not carry over.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "controls_support.h"
#include "lookkit/dib.h"
#include "lookkit/dib_format.h"

using namespace controls_test;
using lookkit::DibInfo;
using lookkit::RgbQuad;

namespace {

// A 24-bit image of width × 1 pixels with the given colours (bottom-up).
QByteArray trueColour(const std::vector<COLORREF>& colours) {
  DibInfo info;
  info.width = LONG(colours.size());
  info.height = 1;
  info.bitCount = 24;
  // Rows in a BMP are padded to four bytes: three pixels take 9 bytes, so the row is 12 long.
  // Starting from zeros keeps the padding defined.
  QByteArray bits(qsizetype(info.Stride()), '\0');
  // SetDibPixel is given red in the high byte, while a COLORREF has it in the low one: RGB(1, 2,
  // 3) is 0x030201 and is passed as 0x010203.
  for (std::size_t x = 0; x < colours.size(); ++x)
    lookkit::SetDibPixel(
        info, bits, int(x), 0,
        DWORD(GetRValue(colours[x])) << 16 | DWORD(GetGValue(colours[x])) << 8 | GetBValue(colours[x]));
  return lookkit::SerializeDib(info, {}, bits);
}

// An 8-bit image of one row using palette entries 0..n-1 in order.
QByteArray paletted(const std::vector<COLORREF>& palette) {
  DibInfo info;
  info.width = LONG(palette.size());
  info.height = 1;
  info.bitCount = 8;
  // The count has to be stated, as 0 in a BMP header stands for the full 256 colours of this
  // depth.
  info.clrUsed = DWORD(palette.size());
  std::vector<RgbQuad> entries;
  for (COLORREF c : palette) entries.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 0});
  QByteArray bits(qsizetype(info.Stride()), '\0');
  // Pixel x holds index x, so reading pixel x gives palette entry x; the byte index limits this to
  // 256 colours.
  for (std::size_t x = 0; x < palette.size(); ++x) bits[qsizetype(x)] = char(x);
  return lookkit::SerializeDib(info, entries, bits);
}

class DibFixture : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& data) {
    QFile file(pictures.path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return file.fileName();
  }
  CDib& load(const QByteArray& data) {
    // EXPECT rather than ASSERT, since an ASSERT macro returns without a value and this function
    // must return one. The file name is the same on each call, so a later load overwrites the
    // earlier picture.
    EXPECT_TRUE(dib.ReadFromFile(write(QStringLiteral("image.bmp"), data)));
    return dib;
  }
  // The image painted 1:1 on white.
  QImage painted() {
    QImage canvas(dib.Width(), dib.Height(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
      // The block ends the device context before the canvas is converted and read.
      CDC dc(&canvas);
      dib.Stretch(&dc, 0, 0, dib.Width(), dib.Height());
    }
    return canvas.convertToFormat(QImage::Format_RGB32);
  }
  Pictures pictures;
  CDib dib;
};

// The caller keeps `at` + 4 within the data. The non-const data() detaches a shared QByteArray, so
// writing to a copy leaves the original bytes as they were.
void putLe32(QByteArray& data, qsizetype at, quint32 value) { qToLittleEndian<quint32>(value, data.data() + at); }

TEST_F(DibFixture, HeaderIsReadWhenFirstNeeded) {
  EXPECT_FALSE(dib.ReadFromFile(QString()));
  load(trueColour({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}));
  EXPECT_EQ(dib.Width(), 3);
  EXPECT_EQ(dib.Height(), 1);
  // Columns count from 0 but the single row is 1, so (1, 1) is the second pixel and (3, 1) lies
  // just past the last.
  EXPECT_EQ(dib.GetColorValue(1, 1), RGB(4, 5, 6));
  EXPECT_EQ(dib.GetColorValue(3, 1), 0u);  // outside

  CDib missing;
  // A missing file is accepted here, unlike an empty name; the failure shows once the size is
  // asked for, as width 0.
  ASSERT_TRUE(missing.ReadFromFile(pictures.path(QStringLiteral("none.bmp"))));
  EXPECT_EQ(missing.Width(), 0);
  EXPECT_FALSE(missing.IsValid());
  QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&canvas);
  EXPECT_EQ(missing.Paint(&dc, RECT{0, 0, 4, 4}, RECT{0, 0, 1, 1}), 0);
}

TEST_F(DibFixture, MalformedFilesAreRefused) {
  const QByteArray good = paletted({RGB(10, 10, 10), RGB(20, 20, 20)});
  struct Case {
    const char* name;
    std::function<void(QByteArray&)> spoil;
  };
  // Offsets are the 14-byte file header plus a place in the info header that follows it. Width
  // 0xFFFFFFF0 is -16 when signed, and 0x40000000 pixels of 8 bits make 2^33 bits, more than
  // 32-bit arithmetic holds.
  const Case cases[] = {
      {"truncated header", [](QByteArray& d) { d.truncate(30); }},
      {"not a bitmap", [](QByteArray& d) { d[0] = 'X'; }},
      {"header size beyond the file", [](QByteArray& d) { putLe32(d, 14, 100000); }},
      {"palette beyond the file",
       [](QByteArray& d) {
         // 256 entries of four bytes need 1024 bytes, far more than the file has after its
         // headers.
         putLe32(d, 14 + 32, 256);
         d.truncate(14 + 40 + 20);
       }},
      {"more colours than the depth has",
       [](QByteArray& d) {
         d[14 + 14] = 1;
         // One bit per pixel can tell two colours apart, so a count of three contradicts the
         // depth.
         putLe32(d, 14 + 32, 3);
       }},
      {"rows beyond the file", [](QByteArray& d) { putLe32(d, 14 + 8, 5000); }},
      {"negative width", [](QByteArray& d) { putLe32(d, 14 + 4, 0xFFFFFFF0u); }},
      {"huge width", [](QByteArray& d) { putLe32(d, 14 + 4, 0x40000000u); }},
      {"odd depth", [](QByteArray& d) { d[14 + 14] = 7; }},
      {"compressed rows", [](QByteArray& d) { putLe32(d, 14 + 16, 1); }},
  };
  // The unspoiled bytes must parse, or the refusals below would prove nothing about the single
  // change each case makes.
  ASSERT_TRUE(lookkit::ParseDib(good).has_value());
  for (const Case& c : cases) {
    QByteArray data = good;
    c.spoil(data);
    EXPECT_FALSE(lookkit::ParseDib(data).has_value()) << c.name;
    CDib broken;
    ASSERT_TRUE(broken.ReadFromFile(write(QStringLiteral("broken.bmp"), data)));
    EXPECT_EQ(broken.Width(), 0) << c.name;
  }
}

TEST_F(DibFixture, RecolouringAndRecovering) {
  const COLORREF red = RGB(200, 100, 100);
  load(trueColour({red, RGB(0, 0, 0), RGB(255, 255, 255)}));
  dib.ChangeColor(0, 0, 255);  // toward blue
  EXPECT_EQ(dib.CurrentVariant(), 1);
  EXPECT_TRUE(dib.HasRecoloured());
  const COLORREF changed = dib.GetColorValue(0, 1);
  // Just the direction is checked: the pixel began with red 200 over blue 100, and blue must now
  // lead.
  EXPECT_GT(GetBValue(changed), GetRValue(changed));
  // Black and white are never changed.
  EXPECT_EQ(dib.GetColorValue(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(dib.GetColorValue(2, 1), RGB(255, 255, 255));

  // With -1 as the first argument the original comes back: variant 0 again, and no recoloured copy
  // left.
  dib.ChangeColor(-1, 0, 0);
  EXPECT_EQ(dib.CurrentVariant(), 0);
  EXPECT_FALSE(dib.HasRecoloured());
  EXPECT_EQ(dib.GetColorValue(0, 1), red);
  EXPECT_EQ(painted().pixel(0, 0), rgb(red));

  // The clipping colour is left alone as well.
  dib.SetClippingColor(red);
  // The same call changed this pixel earlier in the test, so its staying red now is due to the
  // clipping colour, which has to be set beforehand.
  dib.ChangeColor(0, 0, 255);
  EXPECT_EQ(dib.GetColorValue(0, 1), red);
}

TEST_F(DibFixture, LightingAndUnfocusedVariants) {
  // Value 0.7: the brightest channel is 179.
  load(trueColour({RGB(179, 89, 89), RGB(200, 100, 100)}));
  // 179 / 255 + 0.5 exceeds 1, so the value stops at 1 and red becomes 255. Green follows in
  // proportion: 255 × 89 / 179 = 126.8, rounded to 127.
  dib.LightingColor(0.5);
  EXPECT_EQ(dib.CurrentVariant(), 2);
  EXPECT_EQ(GetRValue(dib.GetColorValue(0, 1)), 255);
  EXPECT_EQ(GetGValue(dib.GetColorValue(0, 1)), 127);  // saturation 90 / 179 kept

  CDib second;
  // Reads the file that load wrote, so this object starts from the original colours and not from
  // the lightened ones.
  ASSERT_TRUE(second.ReadFromFile(pictures.path(QStringLiteral("image.bmp"))));
  second.ConvertNoFocus();
  // Saturation 0.5 becomes 0.3 at value 200/255: (200, 140, 140).
  QImage canvas(2, 1, QImage::Format_ARGB32_Premultiplied);
  {
    CDC dc(&canvas);
    second.Stretch(&dc, 0, 0, 2, 1);
  }
  EXPECT_EQ(canvas.pixel(1, 0), qRgb(200, 140, 140));
  second.ConvertFocus();
  {
    CDC dc(&canvas);
    second.Stretch(&dc, 0, 0, 2, 1);
  }
  EXPECT_EQ(canvas.pixel(1, 0), qRgb(200, 100, 100));
}

// Less saturation keeps each pixel's hue: value 200, saturation 0.5 -> 0.3 turns the lowest
// channel 100 into 140 and the middle one 150 into 170, whichever sixth of the hue circle the
// colour lies in.
TEST_F(DibFixture, UnfocusedVariantKeepsTheHueInEverySixth) {
  struct Case {
    COLORREF colour;
    QRgb unfocused;
  };
  // The six orders of the same three channel values, one per sixth. The middle channel lies
  // halfway between the others, and must still do so afterwards: halfway from 140 to 200 is 170.
  const Case cases[] = {
      {RGB(200, 150, 100), qRgb(200, 170, 140)}, {RGB(150, 200, 100), qRgb(170, 200, 140)},
      {RGB(100, 200, 150), qRgb(140, 200, 170)}, {RGB(100, 150, 200), qRgb(140, 170, 200)},
      {RGB(150, 100, 200), qRgb(170, 140, 200)}, {RGB(200, 100, 150), qRgb(200, 140, 170)},
  };
  std::vector<COLORREF> colours;
  for (const Case& c : cases) colours.push_back(c.colour);
  load(trueColour(colours));
  dib.ConvertNoFocus();
  const QImage canvas = painted();
  for (int x = 0; x < int(std::size(cases)); ++x) EXPECT_EQ(canvas.pixel(x, 0), cases[x].unfocused) << "colour " << x;
}

TEST_F(DibFixture, TransparencyMasks) {
  const COLORREF key = RGB(255, 0, 255);
  load(trueColour({key, RGB(10, 200, 10)}));
  // The result tells whether the key had to be changed, not whether a mask was made: here it is
  // false and the mask exists.
  EXPECT_FALSE(dib.SetTransparent(key, key));
  EXPECT_TRUE(dib.HasMask());
  QImage out = painted();
  EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(out.pixel(1, 0), qRgb(10, 200, 10));

  // A palette image keys the nearest entry and reports the change.
  CDib palette;
  ASSERT_TRUE(
      palette.ReadFromFile(write(QStringLiteral("p.bmp"), paletted({RGB(250, 2, 250), RGB(0, 0, 0), RGB(9, 9, 9)}))));
  // No entry equals the key (255, 0, 255), so the nearest, (250, 2, 250), takes its place and the
  // answer is true.
  EXPECT_TRUE(palette.SetTransparent(key, key));

  // 32-bit images get no mask.
  DibInfo info;
  info.width = 1;
  info.height = 1;
  info.bitCount = 32;
  // Bytes run blue, green, red, unused. The length is given because the last byte is zero and
  // would otherwise end the string early.
  const QByteArray pixel32("\x20\x40\x60\x00", 4);
  CDib deep;
  ASSERT_TRUE(deep.ReadFromFile(write(QStringLiteral("d.bmp"), lookkit::SerializeDib(info, {}, pixel32))));
  EXPECT_FALSE(deep.SetTransparent(RGB(0x60, 0x40, 0x20), RGB(0x60, 0x40, 0x20)));
  EXPECT_FALSE(deep.HasMask());
  QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
  {
    CDC dc(&canvas);
    EXPECT_EQ(deep.Stretch(&dc, 0, 0, 1, 1), 1);
  }
  // The pixel has the very colour asked to be transparent, so seeing it painted proves that no
  // mask was applied.
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(0x60, 0x40, 0x20));
}

TEST_F(DibFixture, SaveWritesTheCurrentVariantAndRangeIsMeasured) {
  load(paletted({RGB(100, 50, 50), RGB(0, 0, 0), RGB(200, 100, 100)}));
  double low = -1, high = -1;
  // The range comes from the brightest channel of each colour, 100 and 200 here. Black is left
  // out, or the low end would be 0.
  dib.GetIRange(&low, &high);
  EXPECT_DOUBLE_EQ(low, 100 / 255.0);
  EXPECT_DOUBLE_EQ(high, 200 / 255.0);

  dib.LightingColor(-0.1);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const DWORD written = dib.Save(&buffer);
  EXPECT_EQ(qsizetype(written), buffer.data().size());
  const auto saved = lookkit::ParseDib(buffer.data());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->info.width, 3);
  EXPECT_EQ(saved->palette.size(), 3u);
  const RgbQuad expected{GetBValue(dib.GetColorValue(0, 1)), GetGValue(dib.GetColorValue(0, 1)),
                         GetRValue(dib.GetColorValue(0, 1)), 0};
  EXPECT_EQ(saved->palette[0], expected);
  // Guards against saving the original palette: entry 0 had red 100 before the darkening.
  EXPECT_NE(saved->palette[0].red, 100);

  CBitmap bitmap;
  ASSERT_TRUE(dib.CreateBitmap(&bitmap));
  EXPECT_EQ(bitmap.GetImage().pixel(2, 0), rgb(dib.GetColorValue(2, 1)));
}

}  // namespace
