/*
 * Loads a device-independent bitmap on first use and offers recoloured versions of it for skins.
 * ReadFromFile only notes the path; Prepare reads and parses the file when some other call needs
 * the pixels. The image as read stays beside derived variants: 1 is recoloured, 2 is lightened and
 * 3 is the desaturated look without focus. For palette images a variant replaces the palette, for
 * 24-bit images the pixels, and other depths have none. Paint converts the chosen variant to a
 * QImage, keeps that in m_painted, and applies the transparency mask.
 */
#include "lookkit/dib.h"

#include <cmath>

#include <QFile>
#include <QIODevice>

#include "dib_colour.h"
#include "port/ui/gdi.h"

using lookkit::RgbQuad;

namespace {

COLORREF ColourOf(const RgbQuad& q) { return RGB(q.red, q.green, q.blue); }
// The stored order is blue, green, red; `reserved` lets Derive carry over a palette entry's fourth
// byte.
RgbQuad QuadOf(COLORREF c, BYTE reserved = 0) { return {GetBValue(c), GetGValue(c), GetRValue(c), reserved}; }
// 24-bit pixel values are 0x00RRGGBB.
COLORREF ColourOfPixel(DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
DWORD PixelOf(COLORREF c) { return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); }

int SquaredDistance(const RgbQuad& q, COLORREF c) {
  const int r = q.red - GetRValue(c), g = q.green - GetGValue(c), b = q.blue - GetBValue(c);
  return r * r + g * g + b * b;
}

// The palette entry nearest `c` within a squared distance of 128, else -1.
int NearestEntry(const std::vector<RgbQuad>& palette, COLORREF c) {
  int best = -1;
  // One above the limit, since the comparison is strict: entry (8, 8, 0) against black has
  // distance 128 and still counts. On a tie the earlier entry wins.
  int bestDistance = 129;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int d = SquaredDistance(palette[i], c);
    if (d < bestDistance) best = int(i), bestDistance = d;
  }
  return best;
}

}  // namespace

// TRUE only means that a path was given; whether the file can be read shows in IsValid. The
// release must come first because it clears m_path.
BOOL CDib::ReadFromFile(const QString& path) {
  if (path.isEmpty()) return FALSE;
  release();
  m_path = path;
  return TRUE;
}

void CDib::release() {
  m_path.clear();
  m_image.reset();
  m_readFailed = false;
  m_variants = {};
  m_mask.reset();
  m_whiteIndex = m_blackIndex = -1;
  m_variantFlags = 0;
  Invalidate();
}

// Reads the file at most once. A failure is remembered in m_readFailed, so later calls do not
// touch the disk again until release resets it. It is const because loading only fills cached
// state.
bool CDib::Prepare() const {
  if (m_image) return true;
  if (m_readFailed || m_path.isEmpty()) return false;
  QString name = m_path;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QFile file(name);
  if (file.open(QIODevice::ReadOnly)) m_image = lookkit::ParseDib(file.readAll());
  m_readFailed = !m_image;
  return m_image.has_value();
}

BOOL CDib::IsValid() const { return Prepare() ? TRUE : FALSE; }

int CDib::Width() const { return Prepare() ? int(m_image->info.width) : 0; }

int CDib::Height() const { return Prepare() ? m_image->info.Rows() : 0; }

bool CDib::PaletteImage() const { return m_image && m_image->info.HasPalette(); }

bool CDib::Variable() const { return m_image && (PaletteImage() || m_image->info.bitCount == 24); }

// Falls back to the palette as read when the variant has none of its own. Needs a loaded image, as
// does BitsOf.
const std::vector<RgbQuad>& CDib::PaletteOf(int variant) const {
  if (variant > 0 && m_variants[variant].palette) return *m_variants[variant].palette;
  return m_image->palette;
}

const QByteArray& CDib::BitsOf(int variant) const {
  if (variant > 0 && m_variants[variant].bits) return *m_variants[variant].bits;
  return m_image->bits;
}

// Black, white and the clipping colour keep their value in every recolouring.
bool CDib::Changeable(COLORREF colour) const {
  return colour != RGB(0, 0, 0) && colour != RGB(255, 255, 255) && colour != m_clippingColour;
}

// Also protects the palette entries SetTransparent picked as black and white, which may be only
// near those colours. Until then both indexes are -1 and match nothing.
bool CDib::Changeable(const RgbQuad& colour, int index) const {
  return Changeable(ColourOf(colour)) && index != m_whiteIndex && index != m_blackIndex;
}

// A new palette or pixel copy of variant `from` in which every changeable colour went
// through `change`.
template <typename Change>
CDib::Variant CDib::Derive(int from, Change change) const {
  Variant variant;
  if (PaletteImage()) {
    std::vector<RgbQuad> palette = PaletteOf(from);
    // Changing the palette is enough here: the pixels hold indexes and are shared by all variants.
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (Changeable(palette[i], int(i))) palette[i] = QuadOf(change(ColourOf(palette[i])), palette[i].reserved);
    variant.palette = std::move(palette);
  } else if (m_image->info.bitCount == 24) {
    QByteArray bits = BitsOf(from);
    const lookkit::DibInfo& info = m_image->info;
    for (int y = 0; y < info.Rows(); ++y)
      for (int x = 0; x < info.width; ++x) {
        const COLORREF c = ColourOfPixel(lookkit::DibPixel(info, bits, x, y));
        if (Changeable(c)) lookkit::SetDibPixel(info, bits, x, y, PixelOf(change(c)));
      }
    variant.bits = std::move(bits);
  }
  return variant;
}

void CDib::RebuildUnfocused() {
  m_variants[3] = {};
  Invalidate();
  if (!Prepare() || !Variable()) return;
  // The source is the recoloured variant or the image as read, not the lightened one.
  const int from = HasRecoloured() ? 1 : 0;
  m_variants[3] = Derive(from, [](COLORREF c) {
    lookkit::Hsv hsv = lookkit::ToHsv(c);
    // Saturation drops by a fixed 0.2, so 0.5 becomes 0.3 and 0.15 becomes 0.
    hsv.s = std::clamp(hsv.s - 0.2, 0.0, 1.0);
    return lookkit::FromHsv(hsv);
  });
}

// The range is used by ChangeColor when it maps intensities; existing variants are not rebuilt.
void CDib::SetIRange(double low, double high) {
  m_low = low;
  m_high = high;
}

void CDib::GetIRange(double* low, double* high) {
  if (!Prepare() || !Variable()) return;
  // Starts inverted so that the first colour sets both ends. If no colour counts, the caller gets
  // low 1 and high 0. Without a variable image the outputs are not written at all.
  double lo = 1.0, hi = 0.0;
  const auto take = [&](COLORREF c) {
    const double v = lookkit::ToHsv(c).v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  const lookkit::DibInfo& info = m_image->info;
  if (PaletteImage()) {
    // Palette entries that no pixel uses must not widen the range.
    std::vector<bool> used(m_image->palette.size(), false);
    for (int y = 0; y < info.Rows(); ++y)
      for (int x = 0; x < info.width; ++x)
        if (const DWORD i = lookkit::DibPixel(info, m_image->bits, x, y); i < used.size()) used[i] = true;
    for (std::size_t i = 0; i < used.size(); ++i)
      if (used[i] && Changeable(m_image->palette[i], int(i))) take(ColourOf(m_image->palette[i]));
  } else {
    for (int y = 0; y < info.Rows(); ++y)
      for (int x = 0; x < info.width; ++x) {
        if (m_mask && (*m_mask)[std::size_t(y) * info.width + x]) continue;
        const COLORREF c = ColourOfPixel(lookkit::DibPixel(info, m_image->bits, x, y));
        if (Changeable(c)) take(c);
      }
  }
  if (low) *low = lo;
  if (high) *high = hi;
}

// Returns a COLORREF from the current variant. Rows count from 1 here, hence y - 1, and
// CreateBitmap passes y + 1 to match. Depths without variants give 0.
DWORD CDib::GetColorValue(int x, int y) const {
  if (!Prepare()) return 0;
  const lookkit::DibInfo& info = m_image->info;
  const int variant = CurrentVariant();
  if (PaletteImage()) {
    const DWORD index = lookkit::DibPixel(info, m_image->bits, x, y - 1);
    const auto& palette = PaletteOf(variant);
    return index < palette.size() ? ColourOf(palette[index]) : 0;
  }
  if (info.bitCount == 24) return ColourOfPixel(lookkit::DibPixel(info, BitsOf(variant), x, y - 1));
  return 0;
}

void CDib::RecoverColor() {
  m_variantFlags &= ~4;
  // Only a recoloured view falls back to the image as read; a lightened one stays current.
  if (CurrentVariant() == 1) m_variantFlags &= ~3;
  Invalidate();
}

// Gives the image a new hue and intensity while each colour keeps its saturation. With c at -1, a
// and b are hue and intensity in 0 to 255, so a = 85 means hue 1/3; otherwise a, b and c are red,
// green and blue. An a of -1 brings the old colours back.
void CDib::ChangeColor(int a, int b, int c) {
  Prepare();
  m_variants[1] = {};
  if (CurrentVariant() == 1) m_variantFlags &= ~3;
  Invalidate();
  if (!m_image) {
    RecoverColor();
    return;
  }
  if (a == -1) {
    RecoverColor();
  } else if (Variable()) {
    double hue, value;
    if (c == -1) {
      hue = a / 255.0;
      value = b / 255.0;
    } else {
      const lookkit::Hsv target = lookkit::ToHsv(RGB(a, b, c));
      hue = target.h;
      value = target.v;
    }
    // Derived from variant 0, so repeated calls replace each other and do not add up.
    m_variants[1] = Derive(0, [&](COLORREF colour) {
      const lookkit::Hsv hsv = lookkit::ToHsv(colour);
      return lookkit::FromHsv({hue, hsv.s, lookkit::MapIntensity(hsv.v, m_low, m_high, value)});
    });
    m_variantFlags = (m_variantFlags & ~3) | 1 | 4;
  }
  // Comes last because the unfocused variant picks its source by the flags set above.
  RebuildUnfocused();
}

void CDib::LightingColor(double delta, COLORREF) {
  Prepare();
  m_variants[2] = {};
  Invalidate();
  if (!Variable()) return;
  // Starts from the recoloured variant or the image as read, so calling twice with 0.1 still
  // brightens by 0.1. Values stop at 1: 0.95 becomes 1.
  m_variants[2] = Derive(HasRecoloured() ? 1 : 0, [delta](COLORREF colour) {
    lookkit::Hsv hsv = lookkit::ToHsv(colour);
    hsv.v = std::clamp(hsv.v + delta, 0.0, 1.0);
    return lookkit::FromHsv(hsv);
  });
  m_variantFlags = (m_variantFlags & ~3) | 2;
  RebuildUnfocused();
}

BOOL CDib::ConvertNoFocus() {
  RebuildUnfocused();
  m_focus = 0;
  Invalidate();
  return TRUE;
}

BOOL CDib::ConvertFocus() {
  // Variant 3 is kept; Paint just stops choosing it.
  m_focus = 1;
  Invalidate();
  return TRUE;
}

// Builds the mask of transparent pixels and blackens them in the image as read, so their colours
// are gone until the file is loaded again. A palette image uses only `low`, matched to its nearest
// entry; a 24-bit image takes the range from `low` to `high`. A `low` of 0xFFFFFFFF just drops the
// mask.
BOOL CDib::SetTransparent(COLORREF low, COLORREF high) {
  m_mask.reset();
  Invalidate();
  if (!Prepare() || low == 0xFFFFFFFF) return FALSE;
  const lookkit::DibInfo& info = m_image->info;
  if (info.bitCount == 16 || info.bitCount == 32) return FALSE;
  std::vector<bool> mask(std::size_t(info.Rows()) * std::size_t(info.width), false);
  if (PaletteImage()) {
    const int key = NearestEntry(m_image->palette, low);
    if (m_blackIndex < 0) m_blackIndex = NearestEntry(m_image->palette, RGB(0, 0, 0));
    if (m_whiteIndex < 0) m_whiteIndex = NearestEntry(m_image->palette, RGB(255, 255, 255));
    if (key < 0) return FALSE;
    bool changed = false;
    for (int y = 0; y < info.Rows(); ++y)
      for (int x = 0; x < info.width; ++x) {
        if (lookkit::DibPixel(info, m_image->bits, x, y) != DWORD(key)) continue;
        mask[std::size_t(y) * info.width + x] = true;
        changed = true;
        if (m_blackIndex >= 0) lookkit::SetDibPixel(info, m_image->bits, x, y, DWORD(m_blackIndex));
      }
    m_mask = std::move(mask);
    return changed ? TRUE : FALSE;
  }
  // Each channel is tested separately, ends included: (252, 3, 255) lies within (250, 0, 250) to
  // (255, 5, 255).
  const auto within = [&](COLORREF c) {
    return GetRValue(c) >= GetRValue(low) && GetRValue(c) <= GetRValue(high) && GetGValue(c) >= GetGValue(low) &&
           GetGValue(c) <= GetGValue(high) && GetBValue(c) >= GetBValue(low) && GetBValue(c) <= GetBValue(high);
  };
  for (int y = 0; y < info.Rows(); ++y)
    for (int x = 0; x < info.width; ++x)
      if (within(ColourOfPixel(lookkit::DibPixel(info, m_image->bits, x, y)))) {
        mask[std::size_t(y) * info.width + x] = true;
        // Black is also a colour that Derive leaves alone.
        lookkit::SetDibPixel(info, m_image->bits, x, y, 0);
      }
  m_mask = std::move(mask);
  return FALSE;
}

QImage CDib::ToImage(int variant) const {
  const lookkit::DibInfo& info = m_image->info;
  const auto& palette = PaletteOf(variant);
  const QByteArray& bits = BitsOf(variant);
  QImage image(int(info.width), info.Rows(), QImage::Format_ARGB32);
  for (int y = 0; y < info.Rows(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < info.width; ++x) {
      const DWORD v = lookkit::DibPixel(info, bits, x, y);
      QRgb rgb = qRgb(0, 0, 0);
      if (info.HasPalette()) {
        // An index beyond the palette stays black.
        if (v < palette.size()) rgb = qRgb(palette[v].red, palette[v].green, palette[v].blue);
      } else if (info.bitCount == 16) {
        // Read as five bits per channel and stretched to 0 to 255: 31 becomes 255 and 16 becomes
        // 131.
        rgb = qRgb(int((v >> 10) & 0x1F) * 255 / 31, int((v >> 5) & 0x1F) * 255 / 31, int(v & 0x1F) * 255 / 31);
      } else {
        rgb = qRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
      }
      if (m_mask && (*m_mask)[std::size_t(y) * info.width + x]) rgb = qRgba(0, 0, 0, 0);
      line[x] = rgb;
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int CDib::Paint(CDC* dc, const RECT& dest, const RECT& src) const {
  // Also covers Stretch on an unreadable image, whose width and height of 0 make the source empty.
  if (!Prepare() || !dc || CRect(src).IsRectEmpty()) return 0;
  if (!m_painted) {
    // The unfocused variant exists only for depths that vary; others paint as read.
    const int variant = m_focus == 0 && (m_variants[3].palette || m_variants[3].bits) ? 3 : CurrentVariant();
    m_painted = ToImage(variant);
  }
  dc->DrawImage(dest, *m_painted, src);
  return 1;
}

int CDib::Stretch(CDC* dc, int x, int y, int width, int height) const {
  return Paint(dc, RECT{x, y, x + width, y + height}, RECT{0, 0, Width(), Height()});
}

BOOL CDib::CreateBitmap(CBitmap* bitmap) const {
  if (!bitmap || !Prepare()) return FALSE;
  QImage image(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const COLORREF c = GetColorValue(x, y + 1);
      image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  bitmap->Attach(std::move(image));
  return TRUE;
}

DWORD CDib::Save(QIODevice* file) const {
  if (!file || !Prepare()) return 0;
  const int variant = CurrentVariant();
  // Saves the current variant's palette and pixels; the mask is not part of the data. A short
  // write is reported as 0.
  const QByteArray data = lookkit::SerializeDib(m_image->info, PaletteOf(variant), BitsOf(variant));
  return file->write(data) == data.size() ? DWORD(data.size()) : 0;
}
