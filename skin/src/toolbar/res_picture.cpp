/*
 * Draws a picture file into the given rectangle; an empty path or failed load draws nothing.
 */
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"

// Declared with the library's drawing helpers.
void DrawResPictrue(const QString& path, CDC* dc, int x, int y, int width, int height) {
  if (!dc || path.isEmpty()) return;
  const QImage image = port::ui::LoadImage(path, std::nullopt);
  if (image.isNull()) return;
  dc->DrawImage(RECT{x, y, x + width, y + height}, image);
}
