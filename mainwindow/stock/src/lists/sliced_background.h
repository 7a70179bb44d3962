// A background picture fitted to a strip's width: its ends kept as they are, its columns 5 to
// 14 stretched between them.
#pragma once

class CBitmap;
class CDC;
struct CRect;

namespace homedeck::stock {

// Draws over the whole height of `client`; nothing when the picture is empty.
void DrawSlicedBackground(CDC* dc, const CRect& client, const CBitmap& picture);

}  // namespace homedeck::stock
