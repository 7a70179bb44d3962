// A Windows bitmap (BMP) held as a device-independent bitmap and painted stretched, with an
// optional colour-keyed transparency mask and three colour variants derived in HSV space:
// recoloured (1), lit (2) and unfocused (3, less saturated). Windows load one and lend it
// to controls (toolbar skins). Palette images (1, 4, 8 bits) vary their palette, 24-bit
// images their pixels; 16- and 32-bit images are painted but not varied.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "lookkit/dib_format.h"
#include "port/types.h"
#include "port/visibility.h"

class CBitmap;
class CDC;
class QIODevice;

class ZV_TEST_API CDib {
 public:
  CDib() = default;

  // Forgets everything held and remembers the file, read when the image is first needed;
  // FALSE for an empty path.
  BOOL ReadFromFile(const QString& path);
  // Whether an image is available (reads the file if not yet read).
  BOOL IsValid() const;
  // Width and absolute height in pixels; 0 without an image.
  int Width() const;
  int Height() const;
  bool IsNull() const { return !IsValid(); }

  // Draws `src` of the image (focused: the current variant; unfocused: variant 3) stretched
  // into `dest`, leaving out masked pixels; 0 without an image or with an empty source.
  int Paint(CDC* dc, const RECT& dest, const RECT& src) const;
  int Stretch(CDC* dc, int x, int y, int width, int height) const;

  // Builds the mask: palette images key the entry nearest `low` (within a squared distance
  // of 128), 24-bit images every pixel between `low` and `high`. 1 when a palette image
  // changed, else 0.
  BOOL SetTransparent(COLORREF low, COLORREF high);
  void SetTransparencyColor(COLORREF colour) { m_transparencyColour = colour; }
  // A colour the colour operations never change.
  void SetClippingColor(COLORREF colour) { m_clippingColour = colour; }
  void SetIRange(double low, double high);
  // The brightness range of the changeable colours in use; nothing is written for depths
  // without variants.
  void GetIRange(double* low, double* high);
  void SetHRange(int, int) {}

  // COLORREF of column x, row y counted from 1 at the top, in the current variant; 0 for
  // 16- and 32-bit images or without an image.
  DWORD GetColorValue(int x, int y) const;

  // (a, b, c) a colour, or (hue × 255, value × 255, -1); a = -1 returns to the colours read.
  void ChangeColor(int a, int b, int c);
  void RecoverColor();
  void LightingColor(double delta, COLORREF unused = 0);
  BOOL ConvertNoFocus();
  BOOL ConvertFocus();

  // A bitmap of the image's size with the current variant's colours; FALSE without an image.
  BOOL CreateBitmap(CBitmap* bitmap) const;
  // Writes a BMP file of the current variant; the number of bytes written, 0 without an image.
  DWORD Save(QIODevice* file) const;

  int CurrentVariant() const { return m_variantFlags & 3; }
  bool HasRecoloured() const { return (m_variantFlags & 4) != 0; }
  bool HasMask() const { return m_mask.has_value(); }

 private:
  // A variant's own palette (palette images) or own pixels (24-bit images).
  struct Variant {
    std::optional<std::vector<lookkit::RgbQuad>> palette;
    std::optional<QByteArray> bits;
  };

  bool Prepare() const;
  void release();
  bool PaletteImage() const;
  bool Variable() const;
  const std::vector<lookkit::RgbQuad>& PaletteOf(int variant) const;
  const QByteArray& BitsOf(int variant) const;
  bool Changeable(const lookkit::RgbQuad& colour, int index) const;
  bool Changeable(COLORREF colour) const;
  template <typename Change>
  Variant Derive(int from, Change change) const;
  void RebuildUnfocused();
  void Invalidate() const { m_painted.reset(); }
  QImage ToImage(int variant) const;

  QString m_path;
  mutable std::optional<lookkit::DibImage> m_image;  // variant 0 as read
  mutable bool m_readFailed = false;
  std::array<Variant, 4> m_variants;        // entry 0 unused: variant 0 is m_image
  std::optional<std::vector<bool>> m_mask;  // true: the pixel is left out (top-down rows)
  double m_low = 0.0;
  double m_high = 1.0;
  COLORREF m_clippingColour = 0xFFFFFFFF;
  COLORREF m_transparencyColour = 0xFFFFFFFF;
  int m_whiteIndex = -1;
  int m_blackIndex = -1;
  int m_variantFlags = 0;
  int m_focus = 1;
  mutable std::optional<QImage> m_painted;
};
