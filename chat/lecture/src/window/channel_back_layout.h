// Where the group window's background pieces go: the right-hand column's pieces follow the
// right panel (hidden, holding the message records, the file page, or the member list), and a
// splitter band runs beside the panel.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/visibility.h"

namespace talkpane {

enum class BackVariant { kDefault, kShort, kLong, kList, kFile };

enum class BackPiece {
  kTopLeft,
  kBottomLeft,
  kTopRight,
  kBottomRight,
  kLeft,
  kRight,
  kTop,
  kBottom,
  kCentre,
};

ZV_TEST_API BackVariant ChooseBackVariant(bool panelHidden, bool recordPage, LONG sessionType, bool filePageVisible);

// Natural sizes of the pieces; the right-hand ones are the variant's, `defaultBottomRight` the
// default set's bottom-right corner.
struct BackSizes {
  SIZE topLeft, bottomLeft, topRight, bottomRight, defaultBottomRight, left, right, top, bottom;
};

struct PlacedPiece {
  BackPiece piece;
  CRect rect;
};

// The pieces in drawing order for a client of width w and height h.
ZV_TEST_API std::vector<PlacedPiece> LayOutBack(BackVariant variant, const BackSizes& sizes, int w, int h);

// The splitter band beside the right panel: none in the file and default variants.
ZV_TEST_API std::optional<CRect> SplitterBand(BackVariant variant, bool panelShown, const CRect& client);

// The window's background bitmaps of the skin's chat folder, each read at its first use.
struct BackBitmaps {
  const CBitmap& Get(const QString& file);
  std::map<QString, std::unique_ptr<CBitmap>> loaded;
};

}  // namespace talkpane
