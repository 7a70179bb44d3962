// Drawing helpers of the library: pictures from files, and the shared default font.
#pragma once

#include <memory>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CDC;
class CFont;

// Draws the picture file scaled down to fit the box (never enlarged), keeping its
// proportions, centred; nothing when the file does not load or has no size.
ZV_API void DrawPicture(const QString& path, CDC* dc, int x, int y, int width, int height);

// Draws the whole picture file scaled into the rectangle (defined with the image object).
ZV_API void DrawResPictrue(const QString& path, CDC* dc, int x, int y, int width, int height);

// A font made once and shared: escapement 0, GB2312 character set, requested by face name.
class CGlobalFont {
 public:
  CGlobalFont(int height, int orientation, int weight, BOOL italic, BOOL underline, const QString& face);
  ~CGlobalFont();
  CGlobalFont(const CGlobalFont&) = delete;
  CGlobalFont& operator=(const CGlobalFont&) = delete;
  // The font object, made on first use.
  ZV_API CFont* GetFont();

 private:
  int m_height;
  int m_orientation;
  int m_weight;
  BOOL m_italic;
  BOOL m_underline;
  QString m_face;
  std::unique_ptr<CFont> m_font;
};

// Height 12, weight 400, face "宋体".
extern ZV_API CGlobalFont g_DefaultFont;

namespace lookkit {

// The skin folder joined with a relative name written with '\' or '/'.
ZV_API QString SkinPath(const QString& relative);
// The program's numbered resource picture: "Resource/<id>.<type>" of the skin folder, the type
// "bmp" for bitmaps and "ico" for icons.
ZV_API QString ResourcePath(UINT id, const QString& type);

}  // namespace lookkit
