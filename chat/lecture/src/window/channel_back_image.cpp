// The group window's background.
#include "window/channel_back_image.h"

#include <array>

#include "kernel/web/display_files.h"
#include "lookkit/drawing.h"
#include "rightpanel/channel_right_dlg.h"
#include "sidebar/chat_side_bar.h"
#include "window/channel_dlg_parts.h"

using namespace Qt::StringLiterals;

namespace {

QString ChatSkin(const QString& name) { return lookkit::SkinPath(u"chat\\"_s + name); }

// The variant's right-hand file names: top-right, bottom-right, right edge.
std::array<QString, 3> RightFiles(talkpane::BackVariant variant) {
  using talkpane::BackVariant;
  // The default variant, and any value outside the enum, falls through to the return after the
  // switch.
  switch (variant) {
    case BackVariant::kShort:
      return {u"righttop_short.bmp"_s, u"rightbottom_short.bmp"_s, u"right_short.bmp"_s};
    case BackVariant::kLong:
      return {u"righttop_long.bmp"_s, u"rightbottom_long.bmp"_s, u"right_long.bmp"_s};
    case BackVariant::kList:
      return {u"righttop_list.bmp"_s, u"rightbottom_list.bmp"_s, u"right_list.bmp"_s};
    case BackVariant::kFile:
      return {u"righttop_file.bmp"_s, u"rightbottom_file.bmp"_s, u"right_file.bmp"_s};
    case BackVariant::kDefault:
      break;
  }
  return {u"BackgroundRT.bmp"_s, u"BackgroundRB.bmp"_s, u"BackgroundR.bmp"_s};
}

}  // namespace

namespace talkpane {

// The entry is made before the load and stays when the load fails, so a missing file is tried once
// and then keeps giving the same empty bitmap. Each bitmap has its own allocation, so references
// handed out earlier stay valid while later calls add entries; Draw relies on this when it
// collects its pointers.
const CBitmap& BackBitmaps::Get(const QString& file) {
  auto found = loaded.find(file);
  if (found == loaded.end()) {
    found = loaded.emplace(file, std::make_unique<CBitmap>()).first;
    (void)found->second->LoadFromFile(ChatSkin(file), std::nullopt);
  }
  return *found->second;
}

// Both references are kept, not copied: the window and its parts must outlive this object, and
// Draw sees the parts as they are at the time of painting.
ChannelBackImage::ChannelBackImage(CChannelDlg& window, const CChannelDlg::Parts& parts)
    : m_window(window), m_parts(parts) {}

void ChannelBackImage::Draw(CDC* dc, CRect rc) {
  const CChannelDlg::Parts& p = m_parts;
  BackBitmaps& b = m_bitmaps;
  const CBitmap& topLeft = b.Get(u"BackgroundLT.bmp"_s);
  // Without the top-left corner nothing is drawn at all, neither the splitter band nor the head
  // picture.
  if (topLeft.IsNull()) return;
  CChatSideBar* bar = p.rightPanelWindow ? p.rightPanelWindow->SideBar() : nullptr;
  CWnd* filePage = bar ? bar->Page(kSidePageFiles) : nullptr;
  // The record page counts as soon as it exists, while the file page must also be visible.
  const BackVariant variant = ChooseBackVariant(!p.panelShown, bar && bar->Page(kSidePageRecords), p.kind,
                                                filePage && filePage->IsWindowVisible());
  const auto [topRightFile, bottomRightFile, rightFile] = RightFiles(variant);
  const auto size = [](const CBitmap& bitmap) { return SIZE{bitmap.Width(), bitmap.Height()}; };
  // The order must be that of the BackPiece enumerators, because the loop below uses the piece's
  // value as the index into this array.
  const CBitmap* pieces[] = {&topLeft,
                             &b.Get(u"BackgroundLB.bmp"_s),
                             &b.Get(topRightFile),
                             &b.Get(bottomRightFile),
                             &b.Get(u"BackgroundL.bmp"_s),
                             &b.Get(rightFile),
                             &b.Get(u"BackgroundT.bmp"_s),
                             &b.Get(u"BackgroundB.bmp"_s),
                             &b.Get(u"BackgroundC.bmp"_s)};
  // The order follows the fields of BackSizes. The default set's bottom-right corner comes fifth,
  // between the variant's corner and the left edge, so the later entries are one place off from
  // the pieces. The centre has no size here, as it fills what the others leave.
  const BackSizes sizes{
      size(*pieces[0]), size(*pieces[1]), size(*pieces[2]), size(*pieces[3]), size(b.Get(u"BackgroundRB.bmp"_s)),
      size(*pieces[4]), size(*pieces[5]), size(*pieces[6]), size(*pieces[7])};
  for (const PlacedPiece& placed : LayOutBack(variant, sizes, rc.Width(), rc.Height())) {
    const CBitmap& bitmap = *pieces[int(placed.piece)];
    CRect target = placed.rect;
    // LayOutBack works from a corner at 0, 0; this moves the piece to where the drawing area
    // starts.
    target.OffsetRect(rc.left, rc.top);
    // Holds only while the four corners are the first enumerators of BackPiece.
    const bool corner = placed.piece <= BackPiece::kBottomRight;
    // In a small window the edges between two corners can shrink to nothing or turn inside out;
    // those are left out.
    if (bitmap.IsNull() || target.IsRectEmpty()) continue;
    if (corner)
      m_window.DrawCornerImage(&bitmap, dc, target);
    else
      dc->DrawBitmap(target, bitmap);
  }
  if (const auto band = SplitterBand(variant, p.panelShown, rc)) {
    const CBitmap& split = b.Get(u"Split_Bk.bmp"_s);
    if (!split.IsNull()) dc->DrawBitmap(*band, split);
  }
  if (variant != BackVariant::kList) return;
  const QString own = ContactUtil::GetGroupHeadFile(m_window.Services(), p.key);
  // The head file of group 0 stands for having no picture: when the group's own path is the same,
  // the skin's picture is drawn at the full 36 by 36 without a frame.
  if (own == ContactUtil::GetGroupHeadFile(m_window.Services(), 0)) {
    DrawPicture(lookkit::SkinPath(u"Chat\\group_head.bmp"_s), dc, rc.left + 9, rc.top + 7, 36, 36);
    return;
  }
  DrawPicture(lookkit::SkinPath(u"Chat\\HeadFrame.bmp"_s), dc, 9, 7, 36, 36);
  DrawPicture(own, dc, rc.left + 12, rc.top + 10, 31, 31);
}

}  // namespace talkpane
