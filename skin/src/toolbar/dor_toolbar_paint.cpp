/*
 * Draws the toolbar into an off-screen bitmap and copies the finished picture to the target in one
 * step. Background, gripper, buttons and item number are painted in that order, each over the
 * last, and the steps are called through m_bar rather than directly. For each button other than a
 * separator, DrawItem has the flags, styles and colours turned into one tagButtonPaintInfo, which
 * the background and foreground steps then share. Button rectangles and overflow bits are only
 * read here, so the layout must have run before painting.
 */
#include "toolbar/dor_toolbar_paint.h"

#include <algorithm>

#include "lookkit/dib.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"

BOOL CDORToolBarCtrl::Painter::PaintAll(CDC* dc, const RECT& rectIn) {
  const CRect rect(rectIn);
  if (!dc || rect.IsRectEmpty()) return 0;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(dc, rect.Width(), rect.Height())) return 0;
  {
    // The inner scope ends the memory DC first, so the bitmap is no longer selected when it is
    // drawn to the target.
    CDC memory;
    if (!memory.CreateCompatibleDC(dc)) return 0;
    memory.SelectObject(&bitmap);
    m_bar.PaintBackground(&memory, CRect(0, 0, rect.Width(), rect.Height()));
    m_bar.PaintGripper(&memory);
    m_bar.PaintButtons(&memory);
    m_bar.PaintItemNumber(&memory);
  }
  dc->DrawBitmap(rect, bitmap);
  return 1;
}

void CDORToolBarCtrl::Painter::PaintBackground(CDC* dc, const RECT& rectIn) {
  const CRect rect(rectIn);
  CDib* skin = m_bar.m_skins[0];
  // A skin replaces the whole background: the return skips the colours and the edge lines below.
  // Mode 0 stretches the picture and mode 1 tiles it, as in PaintTiles.
  if ((m_bar.m_dwStyle & DTBS_SKINBACKGROUND) && skin) {
    const int mode = (m_bar.IsVertical() || (m_bar.m_dwStyle & DTBS_SKINSTRETCH)) ? 0 : 1;
    if (m_bar.m_bReStretch)
      m_bar.PaintTileButtonEx2(dc, skin, rect, mode, m_bar.m_nReStretchFirst, m_bar.m_nReStretchLast, 5, 0);
    else
      m_bar.PaintTileButtonEx(dc, skin, rect, mode, 5, 0);
    return;
  }
  if ((m_bar.m_dwStyle & DTBS_TRANSPARENT) && m_bar.GetParent()) {
    CPoint origin(0, 0);
    m_bar.ClientToScreen(&origin);
    m_bar.GetParent()->ScreenToClient(&origin);
    // The parent draws in its own coordinates. With the toolbar at (10,40) in the parent, the
    // shift of (-10,-40) brings that point to the bitmap's corner.
    const CPoint saved = dc->OffsetViewportOrg(-origin.x, -origin.y);
    // Both messages carry the CDC pointer in WPARAM, not a raw handle. WM_ERASEBKGND goes out only
    // when the parent answers 0 to the first.
    if (!m_bar.GetParent()->SendMessage(WM_DOR_TRANSPARENT, reinterpret_cast<WPARAM>(dc), 0))
      m_bar.GetParent()->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    dc->SetViewportOrg(saved.x, saved.y);
  } else if (m_bar.m_backMode == BackMode::Bitmap && m_bar.m_backBitmap && !m_bar.m_backBitmap->IsNull()) {
    const int bw = m_bar.m_backBitmap->Width();
    const int bh = m_bar.m_backBitmap->Height();
    if (m_bar.m_dwStyle & DTBS_STRETCHBITMAP) {
      dc->DrawBitmap(rect, *m_bar.m_backBitmap);
    } else if (bw > 0) {
      for (int x = rect.left; x < rect.right; x += bw)
        dc->DrawBitmap(RECT{x, rect.top, x + bw, rect.top + bh}, *m_bar.m_backBitmap);
    }
  } else {
    dc->FillSolidRect(rect, m_bar.m_backMode == BackMode::Colour ? m_bar.m_colours[kBack] : GetSysColor(COLOR_BTNFACE));
  }
  if (!(m_bar.m_dwStyle & DTBS_NOEDGE)) {
    dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, m_bar.m_colours[kEdgeLight]);
    dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, m_bar.m_colours[kEdgeDark]);
    if (m_bar.m_dwStyle & DTBS_SIDEEDGES) {
      dc->FillSolidRect(rect.left, rect.top, 1, rect.Height(), m_bar.m_colours[kEdgeLight]);
      dc->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), m_bar.m_colours[kEdgeDark]);
    }
  }
}

void CDORToolBarCtrl::Painter::PaintGripper(CDC* dc) {
  CRect gripper;
  if (!(m_bar.m_dwStyle & DTBS_GRIPPER) || !m_bar.GetGripperRect(&gripper)) return;
  gripper.top += 1;
  gripper.right -= 1;
  gripper.bottom -= 1;
  dc->FillSolidRect(gripper, m_bar.m_colours[kBack]);
  dc->Draw3dRect(gripper, m_bar.m_colours[kSeparatorLight], m_bar.m_colours[kSeparatorDark]);
}

void CDORToolBarCtrl::Painter::PaintButtons(CDC* dc) {
  CFont* previous = dc->SelectObject(g_DefaultFont.GetFont());
  for (auto& b : m_bar.m_buttons)
    if (!m_bar.IsButtonHided(b.get())) m_bar.DrawItem(dc, b.get());
  if ((m_bar.m_dwStyle & DTBS_OVERFLOW) && !m_bar.IsButtonHided(&m_bar.ExtendButton()))
    m_bar.DrawItem(dc, &m_bar.ExtendButton());
  if (previous) dc->SelectObject(previous);
}

void CDORToolBarCtrl::Painter::PaintSeparator(CDC* dc, const tagDORButtonInfo& b) {
  CRect client;
  m_bar.GetClientRect(&client);
  const CRect r(b.rect);
  if (m_bar.IsVertical()) {
    const int y = r.top + (r.Height() - 1) / 2;
    const int x = client.left + (client.Width() - r.Width()) / 2;
    dc->FillSolidRect(x, y, r.Width(), 1, m_bar.m_colours[kSeparatorDark]);
    dc->FillSolidRect(x, y + 1, r.Width(), 1, m_bar.m_colours[kSeparatorLight]);
  } else {
    // A separator 6 wide at left 20 gets its dark line at 22 and the light one at 23, which reads
    // as a groove.
    const int x = r.left + (r.Width() - 1) / 2;
    const int y = client.top + (client.Height() - r.Height()) / 2;
    dc->FillSolidRect(x, y, 1, r.Height(), m_bar.m_colours[kSeparatorDark]);
    dc->FillSolidRect(x + 1, y, 1, r.Height(), m_bar.m_colours[kSeparatorLight]);
  }
}

void CDORToolBarCtrl::Painter::DrawItem(CDC* dc, tagDORButtonInfo* button) {
  if (!dc || !button) return;
  // Font, background mode and text colour change below; both ways out must restore this state so
  // that nothing carries over to the next button.
  const int saved = dc->SaveDC();
  dc->SelectObject(g_DefaultFont.GetFont());
  dc->SetBkMode(TRANSPARENT);
  if (button->dwFlags & DTBB_SEPARATOR) {
    PaintSeparator(dc, *button);
    dc->RestoreDC(saved);
    return;
  }
  tagButtonPaintInfo info;
  m_bar.PrepareButtonState(button, &info);
  m_bar.DrawButtonBk(dc, &info);
  m_bar.DrawButtonFore(dc, &info);
  if (button->dwFlags & DTBB_SPLIT) {
    CRect arrow;
    m_bar.GetDropDownSubButtonRect(button->nIndex, &arrow);
    // The same record is used again for the arrow part, so it takes the body's look unless the
    // arrow is pressed. The overrides are needed because PrepareButtonState can leave the body
    // merely hot while its arrow is pressed.
    info.rect = arrow;
    if (button->dwFlags & DTBB_ARROWPRESSED) {
      info.crFill = m_bar.m_colours[kPressedFill];
      info.crTopLeft = m_bar.m_colours[kPressedTopLeft];
      info.crBottomRight = m_bar.m_colours[kPressedBottomRight];
      info.nState = BRD_PRESSED;
      info.pSkin = (m_bar.m_dwStyle & DTBS_SKINBUTTONS) ? m_bar.m_skins[3] : nullptr;
    }
    m_bar.DrawButtonBk(dc, &info);
    CRect body(button->rect);
    body.right -= m_bar.m_nDropWidth;
    m_bar.PaintDropDownArrow(dc, arrow, body, info.crText, info.nState);
  }
  dc->RestoreDC(saved);
}

BOOL CDORToolBarCtrl::Painter::PrepareButtonState(tagDORButtonInfo* b, tagButtonPaintInfo* info) {
  if (!b || !info) return 0;
  const DWORD f = b->dwFlags;
  info->pImageList =
      (b->nIndex == -1 && m_bar.m_extendImageList) ? m_bar.m_extendImageList : m_bar.SelectImageList(b, FALSE);
  const bool split = (f & DTBB_SPLIT) != 0;
  const auto look = [&](int state, int textColour, Colour fill, Colour topLeft, Colour bottomRight, CDib* skin,
                        DWORD noBorderStyle) {
    info->nState = state;
    // crText holds the normal, hot, pressed or checked, and disabled colours, in that order.
    info->crText = b->crText[std::size_t(textColour)];
    info->crFill = m_bar.m_colours[fill];
    info->crTopLeft = m_bar.m_colours[topLeft];
    info->crBottomRight = m_bar.m_colours[bottomRight];
    info->pSkin = skin;
    info->bDrawBorder = !(m_bar.m_dwStyle & noBorderStyle);
  };
  // The order sets the priority: disabled, checked, pressed, hot. A checked button under the
  // pointer therefore keeps its checked look.
  if (f & DTBB_DISABLED) {
    look(BRD_DISABLED, 3, kNormalFill, kNormalTopLeft, kNormalBottomRight, nullptr, DTBS_FLAT);
  } else if (f & DTBB_CHECKED) {
    look(BRD_CHECKED, 2, kPressedFill, kPressedTopLeft, kPressedBottomRight, m_bar.m_skins[4], DTBS_NOHOTBORDER);
  } else if ((f & DTBB_PRESSED) || ((f & DTBB_ARROWPRESSED) && ((f & DTBB_DROPDOWN) || !split))) {
    // DTBB_ARROWPRESSED counts as a full press unless the button is split without DTBB_DROPDOWN;
    // that one falls to the hot case.
    look(BRD_PRESSED, 2, kPressedFill, kPressedTopLeft, kPressedBottomRight, m_bar.m_skins[3], DTBS_NOHOTBORDER);
  } else if ((f & DTBB_HOT) || ((f & DTBB_ARROWPRESSED) && split)) {
    look(BRD_HOT, 1, kHotFill, kHotTopLeft, kHotBottomRight, m_bar.m_skins[2], DTBS_NOHOTBORDER);
  } else {
    look(BRD_NORMAL, 0, kNormalFill, kNormalTopLeft, kNormalBottomRight, m_bar.m_skins[1], DTBS_FLAT);
  }
  if (info->nState != BRD_DISABLED) info->pSkinAlt = m_bar.m_skins[5];
  if (f & DTBB_NOSKIN) info->pSkin = nullptr;
  info->rect = b->rect;
  // The body runs one pixel into the arrow part, so their borders share a column: with right 100
  // and a drop width of 12, the body ends at 89 and the arrow starts at 88.
  if (split) info->rect.right = b->rect.right - m_bar.m_nDropWidth + 1;
  info->bSkin = (m_bar.m_dwStyle & DTBS_SKINBUTTONS) != 0;
  info->bStyle1000 = (m_bar.m_dwStyle & DTBS_SUBCLASS2) != 0;
  info->bStyle80 = (m_bar.m_dwStyle & DTBS_SUBCLASS1) != 0;
  info->bTextRight = (m_bar.m_dwStyle & DTBS_TEXTRIGHT) != 0;
  info->bDropArrow = (f & DTBB_DROPDOWN) != 0;
  info->bRoundBorder = (m_bar.m_dwStyle & DTBS_ROUNDBORDER) != 0;
  info->bNoPressShift = (m_bar.m_dwStyle & DTBS_NOPRESSSHIFT) != 0;
  // Must match the test in CalcButtonSize, or text would be drawn in a button sized without it.
  info->bHideText = (m_bar.m_dwStyle & DTBS_NOTEXT) && !(f & DTBB_ALWAYSTEXT);
  // With DTBS_FLAT, buttons are filled only when hot, pressed, checked or blinking.
  info->bFillBk = (m_bar.m_dwStyle & DTBS_FILLBUTTONS) &&
                  (!(m_bar.m_dwStyle & DTBS_FLAT) || (info->nState != BRD_NORMAL && info->nState != BRD_DISABLED) ||
                   (f & DTBB_BLINK));
  // A blinking button in phase -1 gets no image; DrawButtonBk also takes the negative index as its
  // sign to change the background.
  info->nImage = ((f & DTBB_BLINK) && b->nBlinkPhase == -1) ? -1 : b->nImage;
  info->bBlinkBk = (f & DTBB_BLINKBACK) != 0;
  info->strText.clear();
  if (b->nStringIndex >= 0 && b->nStringIndex < m_bar.m_strings.size())
    info->strText = m_bar.m_strings[b->nStringIndex];
  if (!(m_bar.m_dwStyle & DTBS_SKINBUTTONS)) info->pSkin = info->pSkinAlt = nullptr;
  return 1;
}

void CDORToolBarCtrl::Painter::DrawButtonBk(CDC* dc, tagButtonPaintInfo* info) {
  const bool blinkDark = info->nImage < 0 && info->bBlinkBk;
  if (info->bSkin && info->pSkin) {
    CDib* skin = (blinkDark && info->pSkinAlt) ? info->pSkinAlt : info->pSkin;
    m_bar.PaintTileButtonEx(dc, skin, info->rect, 1, 5, 0);
  }
  if (info->bFillBk) {
    COLORREF fill = info->crFill;
    if (blinkDark) {
      // Lightens each channel by 20. Without the cap, 250 + 20 = 270 would wrap to 14 in a BYTE.
      const auto up = [](BYTE c) { return BYTE(std::min(int(c) + 20, 255)); };
      fill = RGB(up(GetRValue(fill)), up(GetGValue(fill)), up(GetBValue(fill)));
    }
    dc->FillSolidRect(info->rect, fill);
  }
  if (info->bDrawBorder) {
    if (info->bRoundBorder)
      m_bar.DrawButtonBorder(dc, info, m_bar.m_colours[kRoundBorder]);
    else
      dc->Draw3dRect(info->rect, info->crTopLeft, info->crBottomRight);
  }
}

void CDORToolBarCtrl::Painter::DrawButtonBorder(CDC* dc, const tagButtonPaintInfo* info, COLORREF colour) {
  CPen pen(PS_SOLID, 1, colour);
  CPen* previous = dc->SelectObject(&pen);
  const int l = info->rect.left;
  const int t = info->rect.top;
  // right and bottom lie just outside the rectangle, hence the -1. The corners are cut by two
  // pixels, and the last point repeats the first since LineTo leaves out its end pixel.
  const int r = info->rect.right - 1;
  const int b = info->rect.bottom - 1;
  const POINT outline[] = {{l + 2, t}, {r - 2, t}, {r, t + 2}, {r, b - 2}, {r - 2, b},
                           {l + 2, b}, {l, b - 2}, {l, t + 2}, {l + 2, t}};
  dc->MoveTo(outline[0].x, outline[0].y);
  for (std::size_t i = 1; i < std::size(outline); ++i) dc->LineTo(outline[i].x, outline[i].y);
  dc->SelectObject(previous);
}

void CDORToolBarCtrl::Painter::DrawButtonFore(CDC* dc, tagButtonPaintInfo* info) {
  const CRect rect(info->rect);
  int iw = 0;
  int ih = 0;
  CImageList* list = info->pImageList;
  // An index out of range leaves iw and ih at 0, so the text is placed as if there were no image.
  const bool hasImage = list && info->nImage >= 0 && info->nImage < list->GetImageCount();
  if (hasImage) {
    const CSize size = list->GetImageSize();
    iw = size.cx;
    ih = size.cy;
  }
  const CSize text = info->strText.isEmpty() ? CSize(0, 0) : dc->GetTextExtent(info->strText);
  CRect imageRect;
  CRect textRect;
  if (info->bTextRight) {
    // With left 10 and a 16-pixel image, the image spans 12 to 28 and the text starts at 32, or at
    // 42 when the drop arrow needs its place between them.
    imageRect = CRect(rect.left + 2, rect.top + (rect.Height() - ih - 2) / 2, 0, 0);
    imageRect.right = imageRect.left + iw;
    imageRect.bottom = imageRect.top + ih;
    const int textLeft = imageRect.right + 4 + (info->bDropArrow ? 10 : 0);
    const int textTop = rect.top + (rect.Height() - text.cy) / 2;
    textRect = CRect(textLeft, textTop, textLeft + text.cx, textTop + text.cy);
  } else {
    CRect measure(rect.left, 0, rect.right, 0);
    const int textHeight = info->strText.isEmpty() ? 0 : dc->DrawText(info->strText, &measure, DT_CENTER | DT_CALCRECT);
    imageRect.left = rect.left + (rect.Width() - iw) / 2;
    // The image, a gap of 2 and the text are centred as one block. At height 40 with a 16-pixel
    // image and 13 pixels of text, the image starts 4 down and the text 22.
    imageRect.top = rect.top + (rect.Height() - textHeight - ih - 2) / 2;
    imageRect.right = imageRect.left + iw;
    imageRect.bottom = imageRect.top + ih;
    textRect = CRect(rect.left, imageRect.bottom + 2, rect.right, imageRect.bottom + 2 + textHeight);
  }
  if (info->nState == BRD_PRESSED && !info->bNoPressShift) {
    imageRect.OffsetRect(1, 1);
    textRect.OffsetRect(1, 1);
  }
  if (hasImage) {
    HICON icon = m_bar.m_bAlphaIcons ? m_bar.GetBtnIcon(info->nImage, BRD_NORMAL) : nullptr;
    if (icon && m_bar.m_nIconSize > 0)
      dc->DrawIconEx(imageRect.left, imageRect.top, icon, m_bar.m_nIconSize, m_bar.m_nIconSize);
    else
      list->Draw(dc, info->nImage, imageRect.TopLeft(), ILD_TRANSPARENT);
  }
  if (!info->bHideText && !info->strText.isEmpty()) {
    dc->SetTextColor(info->crText);
    dc->DrawText(info->strText, textRect, DT_CENTER);
  }
  if (info->bDropArrow) {
    // The arrow sits in the 10 pixels the size step reserved: between image and text when
    // the text is beside the image, else at the button's right end.
    const int left = info->bTextRight ? imageRect.right + 2 : rect.right - 11;
    m_bar.PaintDropDownArrow(dc, CRect(left, rect.top, left + 10, rect.bottom), rect, info->crText, BRD_NORMAL);
  }
}

void CDORToolBarCtrl::Painter::PaintDropDownArrow(CDC* dc, const RECT& area, const RECT& button, COLORREF colour,
                                                  int state) {
  if (!m_bar.m_strDropIconPath.isEmpty()) {
    // The state picks the picture file, which is loaded anew on each call; states outside this
    // range draw no arrow.
    if (state < BRD_NORMAL || state > BRD_PRESSED) return;
    // Like every toolbar picture, the arrows leave their magenta pixels transparent.
    const QImage picture =
        port::ui::LoadImage(m_bar.m_strDropIconPath + QString::number(state) + QStringLiteral(".bmp"));
    if (picture.isNull()) return;
    const int left = area.left - 2;
    const int top = button.top + 1;
    dc->DrawImage(RECT{left, top, left + m_bar.m_dropIconSize.cx, top + m_bar.m_dropIconSize.cy}, picture);
    return;
  }
  // Three rows of 5, 3 and 1 pixels form the triangle. For a button 22 high it starts 9 pixels
  // down.
  const int y = button.top + (button.bottom - button.top - 4) / 2;
  dc->FillSolidRect(area.left + 2, y, 5, 1, colour);
  dc->FillSolidRect(area.left + 3, y + 1, 3, 1, colour);
  dc->FillSolidRect(area.left + 4, y + 2, 1, 1, colour);
}

void CDORToolBarCtrl::Painter::PaintTiles(CDC* dc, const CDib* image, const RECT& rectIn, int mode, int first, int last,
                                          int edge, int cut) {
  if (!dc || !image || image->IsNull()) return;
  const CRect rect(rectIn);
  const int w = image->Width();
  const int sourceHeight = image->Height() - cut;
  if (mode == 0) {
    image->Paint(dc, rect, CRect(0, 0, w, image->Height()));
    return;
  }
  // The two ends are copied from the picture's sides at their own width, limited to half the
  // target. A 200-pixel bar with a 40-pixel image keeps 20 pixels at each side.
  const int half = std::min(rect.Width() / 2, w / 2);
  image->Paint(dc, CRect(rect.left, rect.top, rect.left + half, rect.bottom), CRect(0, 0, half, sourceHeight));
  image->Paint(dc, CRect(rect.right - half, rect.top, rect.right, rect.bottom), CRect(w - half, 0, w, sourceHeight));
  // Each tile takes the columns from first to last and stretches them to twice edge. With edge 5,
  // the 160 pixels between the ends take 16 tiles. The minimum of 1 keeps the loop moving when
  // edge is 0.
  const int tile = std::max(2 * edge, 1);
  const int middle = std::max(last - first, 1);
  for (int x = rect.left + half; x < rect.right - half; x += tile)
    image->Paint(dc, CRect(x, rect.top, x + tile, rect.bottom), CRect(first, 0, first + middle, sourceHeight));
}
