// Image lists: a row of equally sized images cut from bitmaps, a mask colour turned into
// alpha as they are added, drawn by index.
#pragma once

#include <vector>

#include <QImage>

#include "port/types.h"
#include "port/visibility.h"

class CBitmap;
class CDC;
struct HICON__;
using HICON = HICON__*;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILC_COLORDDB = 0x00FE;
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;

struct IMAGEINFO {
  RECT rcImage{};
};

class ZV_API CImageList {
 public:
  // Image size and growth; the flags and counts are kept for the caller's sake only.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  void DeleteImageList();
  bool IsNull() const { return !m_created; }

  // Cuts the bitmap into images of the list's width (left to right); pixels of `mask`
  // become transparent. Returns the index of the first new image, -1 on failure.
  int Add(const CBitmap* bitmap, COLORREF mask);
  int Add(const QImage& image, COLORREF mask);
  // One icon, scaled to the list's size.
  int Add(HICON icon);

  int GetImageCount() const { return int(m_images.size()); }
  // The image's place in the list's strip: (index * cx, 0, (index + 1) * cx, cy).
  BOOL GetImageInfo(int index, IMAGEINFO* info) const;
  BOOL GetIconSize(int* cx, int* cy) const;
  CSize GetImageSize() const { return {m_cx, m_cy}; }
  // The image with its mask as alpha; a null image for a bad index.
  QImage GetImage(int index) const;
  // A new icon of the image (the caller destroys it); null for a bad index.
  HICON ExtractIcon(int index) const;

  // Draws the image with its top-left at `point`; masked pixels stay transparent.
  BOOL Draw(CDC* dc, int index, POINT point, UINT style = ILD_TRANSPARENT) const;

 private:
  int m_cx = 0;
  int m_cy = 0;
  bool m_created = false;
  std::vector<QImage> m_images;
};
