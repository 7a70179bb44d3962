/*
 * A tree control that paints itself completely. WM_PAINT fills the background and then walks the
 * visible items, drawing for each the selection band, an expand mark or icon, and the text.
 * Erasing is suppressed because the paint covers the whole client area.
 */
#include "lookkit/vivid_tree.h"

#include <QWidget>

#include "lookkit/drawing.h"
#include "port/ui/image_list.h"

namespace {

constexpr COLORREF kBackground = RGB(240, 250, 252);
constexpr COLORREF kSelectionBand = RGB(69, 164, 212);

}  // namespace

void VividTree::SetImage(CBitmap& bitmap, const QString& path) {
  CBitmap loaded;
  // A failed load leaves the caller's bitmap as it was.
  if (loaded.LoadFromFile(path, std::nullopt)) bitmap = loaded;
}

// The extracted icon belongs to the caller, who must destroy it as DrawItems does. Null means no
// image list or no image data.
HICON VividTree::GetItemIcon(HTREEITEM item) {
  CImageList* images = GetImageList(TVSIL_NORMAL);
  if (!images) return nullptr;
  int image = 0;
  int selected = 0;
  if (!GetItemImage(item, image, selected)) return nullptr;
  return images->ExtractIcon(image);
}

bool VividTree::ItemIsVisible(HTREEITEM item) {
  for (HTREEITEM visible = GetFirstVisibleItem(); visible; visible = GetNextVisibleItem(visible))
    if (visible == item) return true;
  return false;
}

void VividTree::DrawBackGround(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kBackground);
}

void VividTree::DrawItems(CDC* dc) {
  const bool focus = Widget() && Widget()->hasFocus();
  for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
    // A root item counts as a group even without children, so it gets the expand mark instead of
    // an icon.
    const bool group = ItemHasChildren(item) || !GetParentItem(item);
    const UINT state = GetItemState(item, TVIS_SELECTED | TVIS_EXPANDED);
    // Without focus the band shows only if the tree's style asks for a lasting selection.
    const bool selected = (state & TVIS_SELECTED) && (focus || (GetStyle() & TVS_SHOWSELALWAYS));
    CRect text;
    if (!GetItemRect(item, &text, TRUE)) continue;
    // For a group with text from 40 to 100 the band starts at 26 and is 60 + 14 + 18 = 92 wide,
    // ending 18 pixels past the text.
    if (selected)
      dc->FillSolidRect(text.left - (group ? 14 : 12), text.top, text.Width() + (group ? 14 : 12) + 18, text.Height(),
                        kSelectionBand);
    if (group) {
      const QString picture =
          (state & TVIS_EXPANDED) ? QStringLiteral("Chat\\expend.png") : QStringLiteral("Chat\\close.png");
      DrawPicture(lookkit::SkinPath(picture), dc, text.left - 29, text.top + 3, 9, 9);
    } else if (HICON icon = GetItemIcon(item)) {
      dc->DrawIconEx(text.left - 29, text.top, icon, 16, 16);
      DestroyIcon(icon);
    }
    CRect area = text;
    area.left -= 10;
    area.top += 1;
    area.bottom -= 1;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(GetItemText(item), area, DT_LEFT | DT_TOP);
  }
}

BOOL VividTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && header->code == TVN_ITEMEXPANDINGW) {
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
    // Only the bitmap background mode repaints here, and only for an item in view.
    if (m_bkMode == BK_MODE_BMP && ItemIsVisible(nm->itemNew.hItem)) Invalidate();
    *result = 0;
    // The zero result lets the expansion go ahead, while TRUE marks the notification as handled.
    return TRUE;
  }
  return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT VividTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      // Stays null when the tree has no font of its own, so nothing is restored afterwards.
      CFont* old = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
      dc->SetBkMode(TRANSPARENT);
      DrawBackGround(dc);
      DrawItems(dc);
      if (old) dc->SelectObject(old);
      return 0;
    }
    default:
      return CTreeCtrl::WindowProc(message, wParam, lParam);
  }
}
