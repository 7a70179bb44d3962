/*
 * Checks textures together with the process-wide image cache that decodes and shares their
 * pictures. A texture is set up through its put methods, loads its image when its size is asked
 * for or it is drawn, and is then compared by pixels on a white canvas or by its reported
 * rectangles. The cache is shared state: textures with equal keys use one image, and released
 * images stay idle until they are wanted again or pushed out. Properties that form the key
 * therefore have to be put before the image is loaded.
 */
#include <gtest/gtest.h>

#include "controls_support.h"
#include "lookkit/image_cache.h"
#include "lookkit/texture.h"

using namespace controls_test;

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr QRgb kMagenta = qRgb(255, 0, 255);

// The cache outlives a single test, so it is cleared on both sides; the image and idle counts
// would otherwise depend on which tests ran before.
class TextureFixture : public ::testing::Test {
 protected:
  void SetUp() override { lookkit::SharedImageCache().Clear(); }
  void TearDown() override { lookkit::SharedImageCache().Clear(); }
  // Draws the texture into a white canvas.
  static QImage draw(CTexture& texture, CRect target, QSize size = {40, 40}, HRESULT* result = nullptr) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
      // The device context ends with this block, before the canvas is read.
      CDC dc(&canvas);
      const HRESULT hr = texture.Draw(&dc, target);
      if (result) *result = hr;
    }
    // The format without alpha lets the pixels be compared directly with opaque qRgb values.
    return canvas.convertToFormat(QImage::Format_RGB32);
  }
  Pictures pictures;
};

TEST_F(TextureFixture, CacheSharesImagesPerKeyAndRevivesIdleOnes) {
  const QString file = pictures.solid(QStringLiteral("a.bmp"), 4, 4, kRed);
  auto first = std::make_unique<CTexture>();
  auto second = std::make_unique<CTexture>();
  CTexture grey;
  for (CTexture* t : {first.get(), second.get(), &grey}) t->put_file(file);
  // The grey setting is part of the key, so this texture needs its own image: three textures, two
  // cached images.
  grey.put_gray(TRUE);
  SIZE size{};
  // Asking for the size is what makes each texture load its image and enter the cache.
  for (CTexture* t : {first.get(), second.get(), &grey}) ASSERT_EQ(t->GetNaturalSize(&size), S_OK);
  EXPECT_EQ(lookkit::SharedImageCache().ImageCount(), 2u);
  EXPECT_EQ(first->CacheKey(), QStringLiteral("Ig:%1:0:0:0:").arg(file));
  EXPECT_EQ(grey.CacheKey(), QStringLiteral("Ig:%1:0:1:ff00ff:").arg(file));

  // Both holders of the plain image must go before it turns idle. The grey texture is still alive,
  // so its image isn't counted.
  first.reset();
  second.reset();
  // Nobody holds the plain image: it stays decoded, idle.
  EXPECT_EQ(lookkit::SharedImageCache().IdleCount(), 1u);
  bool created = true;
  auto revived = lookkit::SharedImageCache().Acquire(QStringLiteral("Ig:%1:0:0:0:").arg(file), &created);
  // False means the idle image was found and handed out again without a new one being made, which
  // also takes it off the idle count.
  EXPECT_FALSE(created);
  EXPECT_FALSE(revived->GetImage().isNull());
  EXPECT_EQ(lookkit::SharedImageCache().IdleCount(), 0u);
}

TEST_F(TextureFixture, At102IdleImagesTheOldestIsDestroyed) {
  auto& cache = lookkit::SharedImageCache();
  for (int i = 0; i < 102; ++i) {
    bool created = false;
    auto image = cache.Acquire(QStringLiteral("key%1").arg(i), &created);
    EXPECT_TRUE(created);
    // The added reference is the one that Release gives back; Release also sets the caller's
    // pointer to null.
    image->AddRef();
    cache.Release(image);
    EXPECT_EQ(image, nullptr);
  }
  // The 102nd release would make 102 idle images, so the oldest, key0, is dropped and 101 remain,
  // beginning with key1.
  EXPECT_EQ(cache.IdleCount(), 101u);
  EXPECT_FALSE(cache.Contains(QStringLiteral("key0")));
  EXPECT_TRUE(cache.Contains(QStringLiteral("key1")));
  bool created = false;
  cache.Acquire(QStringLiteral("key0"), &created);
  EXPECT_TRUE(created);
}

TEST_F(TextureFixture, KeyColourAndMissingFiles) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(rgb(kRed));
  picture.setPixel(0, 0, kMagenta);
  const QString file = pictures.save(QStringLiteral("keyed.bmp"), picture);

  CTexture keyed;
  keyed.put_file(file);
  // No key colour is put here; magenta is the default, as the ff00ff in the grey texture's key
  // also shows.
  keyed.put_trans(TRUE);
  QImage out = draw(keyed, CRect(0, 0, 4, 4));
  EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));  // left out
  EXPECT_EQ(out.pixel(1, 1), rgb(kRed));

  CTexture plain;
  plain.put_file(file);
  out = draw(plain, CRect(0, 0, 4, 4));
  EXPECT_EQ(out.pixel(0, 0), kMagenta);

  // A missing file (and an empty path) gets an empty cached image: nothing drawn, success.
  for (const QString& path : {pictures.path(QStringLiteral("none.bmp")), QString()}) {
    CTexture missing;
    missing.put_file(path);
    // Starts as a failure, so S_OK can only have been written by the draw call.
    HRESULT result = E_FAIL;
    out = draw(missing, CRect(0, 0, 4, 4), {40, 40}, &result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(out.pixel(1, 1), qRgb(255, 255, 255));
    SIZE size{};
    EXPECT_EQ(missing.GetNaturalSize(&size), E_FAIL);
    // The failed load is cached under its key as well, although the natural size reports E_FAIL.
    EXPECT_TRUE(lookkit::SharedImageCache().Contains(missing.CacheKey()));
  }
}

// Texture coordinates and inner margins not put default by the coordinate mode: the whole
// 4 x 8 image and its middle half when absolute, the unit square and no margins when
// relative, nothing in the absolute mode without a loaded image. Put ones stand in any mode.
TEST_F(TextureFixture, RectanglePropertiesDefaultByCoordinateMode) {
  const QString file = pictures.solid(QStringLiteral("r.bmp"), 4, 8, kRed);
  struct Case {
    const char* name;
    bool withImage;
    EGFTextureCoordMode mode;
    HRESULT result;
    CRect coord;
    CRect margins;
  };
  const Case cases[] = {
      {"absolute", true, TextureCoordAbsolute, S_OK, CRect(0, 0, 4, 8), CRect(1, 2, 3, 6)},
      {"relative", true, TextureCoordRelative, S_OK, CRect(0, 0, 1, 1), CRect()},
      {"absolute, no image", false, TextureCoordAbsolute, E_FAIL, CRect(), CRect()},
  };
  for (const Case& c : cases) {
    CTexture texture;
    texture.put_coordMode(c.mode);
    if (c.withImage) {
      texture.put_file(file);
      SIZE size{};
      // The absolute defaults are derived from the image size, so the image has to be loaded
      // before the rectangles are read.
      ASSERT_EQ(texture.GetNaturalSize(&size), S_OK) << "loads the image";
    }
    RECT coord{}, margins{};
    EXPECT_EQ(texture.get_texCoord(&coord), c.result) << c.name;
    EXPECT_EQ(texture.get_internalMargins(&margins), c.result) << c.name;
    // After a failure the rectangles carry no meaning and aren't compared.
    if (c.result != S_OK) continue;
    EXPECT_EQ(CRect(coord), c.coord) << c.name;
    EXPECT_EQ(CRect(margins), c.margins) << c.name;
  }

  CTexture put;
  put.put_coordMode(TextureCoordAbsolute);
  put.put_texCoord(RECT{1, 1, 3, 3});
  put.put_internalMargins(2, 2, 2, 2);
  RECT coord{}, margins{};
  EXPECT_EQ(put.get_texCoord(&coord), S_OK) << "a put rectangle needs no image";
  EXPECT_EQ(put.get_internalMargins(&margins), S_OK);
  EXPECT_EQ(CRect(coord), CRect(1, 1, 3, 3));
  EXPECT_EQ(CRect(margins), CRect(2, 2, 2, 2));
  EXPECT_EQ(put.get_texCoord(nullptr), E_POINTER);
  EXPECT_EQ(put.get_internalMargins(nullptr), E_POINTER);
}

TEST_F(TextureFixture, DrawModes) {
  // A 4 × 4 picture: red with a blue left column.
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(rgb(kRed));
  for (int y = 0; y < 4; ++y) picture.setPixel(0, y, qRgb(0, 0, 255));
  const QString file = pictures.save(QStringLiteral("p.bmp"), picture);
  CTexture texture;
  texture.put_file(file);

  RECT coord{};
  ASSERT_EQ(texture.get_texCoord(&coord), S_OK);
  EXPECT_EQ(CRect(coord), CRect(0, 0, 1, 1));  // relative: the whole image

  // Stretch: the blue column becomes 5 pixels wide in a 20-wide target.
  QImage out = draw(texture, CRect(0, 0, 20, 20));
  // Each of the 4 source pixels covers 20 / 4 = 5 target pixels, so blue fills x = 0 to 4 and red
  // starts at 5.
  EXPECT_EQ(out.pixel(4, 10), qRgb(0, 0, 255));
  EXPECT_EQ(out.pixel(5, 10), rgb(kRed));

  // Tile: the column repeats every 4 pixels.
  texture.put_drawMode(TextureDrawTile);
  out = draw(texture, CRect(0, 0, 20, 20));
  // x = 8 is source column 8 mod 4 = 0, the blue one. x = 20 is just past the target and must stay
  // white.
  EXPECT_EQ(out.pixel(8, 3), qRgb(0, 0, 255));
  EXPECT_EQ(out.pixel(9, 3), rgb(kRed));
  EXPECT_EQ(out.pixel(19, 19), rgb(kRed));
  EXPECT_EQ(out.pixel(20, 19), qRgb(255, 255, 255));

  // Nine-grid into the source's own size is a plain copy; larger keeps the 1-pixel border.
  texture.put_drawMode(TextureDrawNinePart);
  texture.put_coordMode(TextureCoordAbsolute);
  // These are pixel edges, hence the absolute mode. In a 4 x 4 image the inner part from 1 to 3
  // leaves a border of one pixel on each side.
  texture.put_internalMargins(1, 1, 3, 3);
  out = draw(texture, CRect(2, 2, 6, 6));
  EXPECT_EQ(out.pixel(2, 2), qRgb(0, 0, 255));
  EXPECT_EQ(out.pixel(3, 2), rgb(kRed));
  out = draw(texture, CRect(0, 0, 30, 30));
  // Plain stretching to 30 would make the blue column about 7 pixels wide; here it stays one pixel
  // wide, and x = 1 is already red.
  EXPECT_EQ(out.pixel(0, 15), qRgb(0, 0, 255));
  EXPECT_EQ(out.pixel(1, 15), rgb(kRed));

  // Modes without a drawing succeed and draw nothing.
  for (int mode : {3, 4}) {
    texture.put_drawMode(EGFTextureDrawMode(mode));
    HRESULT result = E_FAIL;
    out = draw(texture, CRect(0, 0, 20, 20), {40, 40}, &result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(out.pixel(5, 5), qRgb(255, 255, 255));
  }
}

}  // namespace
