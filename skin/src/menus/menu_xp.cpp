/*
 * Implements menus whose rows are drawn by the library from item objects. Appending stores an
 * item's address as the menu's item data, and the measure, draw and keyboard handlers turn that
 * data back into an object through a registry of live items, ignoring whatever is not in it.
 * DrawItem then picks the parts to paint by item kind and menu style. A menu owns what was
 * appended: Clear deletes the items and the CMenuXP submenus, and an item in turn destroys its
 * icon.
 */
#include "lookkit/menu_xp.h"

#include <unordered_set>

#include <QFontDatabase>
#include <QPainter>

#include "port/ui/winuser.h"

namespace {

constexpr COLORREF kSeparatorColour = 0xE8B392;
constexpr COLORREF kCheckKey = 0xE400FF;

// Every item object alive, so that item data is recognised without reading memory that
// belongs to another owner (which may be anything, even a plain number). Menus live on the
// main thread only.
std::unordered_set<const CMenuXPItem*>& LiveItems() {
  static std::unordered_set<const CMenuXPItem*> items;
  return items;
}

// The item object behind item data, or null when the data is not one of ours.
CMenuXPItem* ItemOf(std::uintptr_t data) {
  auto* item = reinterpret_cast<CMenuXPItem*>(data);
  // The lookup has to come first: it compares addresses only, so IsMyData never runs on a pointer
  // that is not a live item.
  return LiveItems().contains(item) && item->IsMyData() ? item : nullptr;
}

// The check mark pictures (10 × 9), drawn on the key colour.
CBitmap CheckMark(bool selected) {
  CBitmap bitmap;
  bitmap.CreateBitmap(10, 9, kCheckKey);
  const COLORREF ink = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
  static constexpr int kTick[][2] = {{1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 2}, {8, 1}};
  CDC dc(&bitmap.GetImage());
  // Each point is a stroke 1 wide and 2 high, so the tick runs down to (3, 6) and up to (8, 1).
  for (const auto& p : kTick) dc.FillSolidRect(p[0], p[1], 1, 2, ink);
  return bitmap;
}

}  // namespace

CMenuXPItem::CMenuXPItem() { LiveItems().insert(this); }

CMenuXPItem::~CMenuXPItem() {
  LiveItems().erase(this);
  if (m_hIcon) DestroyIcon(m_hIcon);
}

// The icon is copied because each object destroys its own handle; sharing one would destroy it
// twice. The copy must also register itself, or ItemOf would not recognise it.
CMenuXPItem::CMenuXPItem(const CMenuXPItem& other)
    : m_dwMagicNum(other.m_dwMagicNum),
      m_dwID(other.m_dwID),
      m_bSeparator(other.m_bSeparator),
      m_bSideBar(other.m_bSideBar),
      m_bButtonOnly(other.m_bButtonOnly),
      m_strText(other.m_strText),
      m_hIcon(CopyIcon(other.m_hIcon)),
      m_nSize(other.m_nSize) {
  LiveItems().insert(this);
}

// Takes over the icon, which the base destructor destroys, so the caller must not destroy it or
// hand it to a second item.
CMenuXPText::CMenuXPText(DWORD id, const QString& text, HICON icon) {
  m_dwID = id;
  m_strText = text;
  m_hIcon = icon;
}

CMenuXPSeparator::CMenuXPSeparator() { m_bSeparator = true; }

CMenuXPSideBar::CMenuXPSideBar(int width, const QString& title, HICON icon, DWORD id) {
  m_bSideBar = true;
  m_nSize = width;
  m_strText = title;
  m_hIcon = icon;
  m_dwID = id;
}

CMenuXPButton::CMenuXPButton(DWORD id, HICON icon) {
  m_bButtonOnly = true;
  m_dwID = id;
  m_hIcon = icon;
}

CMenuXP::CMenuXP()
    : m_clrText(GetSysColor(COLOR_MENUTEXT)),
      m_clrSelectedText(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_clrDisabledText(GetSysColor(COLOR_GRAYTEXT)) {
  const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The negative height asks for characters 12 units high, not for a line cell of that height.
  m_fontMenu.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, system.family());
  // The icon strip picture: 25 × 3, light at the left fading to the background.
  m_bmpIconArea = CreateGradientBMP(RGB(233, 238, 248), RGB(255, 255, 255), 25, 3, 2, 25);
}

CMenuXP::~CMenuXP() {
  Clear();
  DestroyMenu();
}

// A deleted item leaves the registry, so its stale address in the menu no longer resolves to an
// object. The count is UINT(-1) when the menu cannot be read, which would otherwise run the loop
// over billions of positions.
void CMenuXP::Clear() {
  const UINT count = GetMenuItemCount();
  if (count == UINT(-1)) return;
  for (UINT i = 0; i < count; ++i) {
    if (GetMenuState(i, MF_BYPOSITION) & MF_OWNERDRAW) delete ItemOf(GetMenuItemData(i, MF_BYPOSITION));
    delete dynamic_cast<CMenuXP*>(GetSubMenu(int(i)));
  }
}

BOOL CMenuXP::SetMenuFont(LOGFONTW font) {
  m_fontMenu.DeleteObject();
  return m_fontMenu.CreateFontIndirect(&font);
}

// The item's own text is changed: the shortcut goes behind a tab, where DrawMenuText finds it and
// aligns it right. Appending the same item twice with an accelerator would therefore add the
// shortcut twice.
BOOL CMenuXP::AppendODMenu(UINT flags, CMenuXPItem* item, ACCEL* accelerator) {
  if (!item) return FALSE;
  flags |= MF_OWNERDRAW;
  if (m_bBreak) flags |= MF_MENUBREAK;
  if (m_bBreakBar) flags |= MF_MENUBARBREAK;
  // A break is good for one item only, so it is cleared once it has gone into the flags.
  m_bBreak = m_bBreakBar = FALSE;
  if (accelerator) {
    QString text;
    if (accelerator->fVirt & FCONTROL) text += QStringLiteral("Ctrl+");
    if (accelerator->fVirt & FSHIFT) text += QStringLiteral("Shift+");
    if (accelerator->fVirt & FALT) text += QStringLiteral("Alt+");
    if (accelerator->fVirt & FVIRTKEY)
      text += GetKeyName(accelerator->key);
    else if (accelerator->key != VK_ESCAPE)
      text += QChar(accelerator->key);
    if (!text.isEmpty()) item->m_strText += QLatin1Char('\t') + text;
  }
  return AppendMenu(flags, item->m_dwID, reinterpret_cast<std::uintptr_t>(item));
}

BOOL CMenuXP::AppendODPopup(UINT flags, CMenuXP* popup, CMenuXPItem* item) {
  if (!popup || !item) return FALSE;
  flags |= MF_POPUP | MF_OWNERDRAW;
  if (m_bBreak) flags |= MF_MENUBREAK;
  if (m_bBreakBar) flags |= MF_MENUBARBREAK;
  m_bBreak = m_bBreakBar = FALSE;
  // For a popup the id argument carries the submenu's handle, so the item's own id is not used.
  return AppendMenu(flags, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), reinterpret_cast<std::uintptr_t>(item));
}

BOOL CMenuXP::AppendSeparator() {
  m_bBreak = m_bBreakBar = FALSE;
  return AppendMenu(MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<std::uintptr_t>(new CMenuXPSeparator));
}

BOOL CMenuXP::AddSideBar(CMenuXPSideBar* sideBar) {
  if (!sideBar) return FALSE;
  // Makes the next item appended start a new column, which leaves the bar alone in its own.
  m_bBreak = TRUE;
  m_bBreakBar = FALSE;
  return AppendMenu(MF_OWNERDRAW, sideBar->m_dwID, reinterpret_cast<std::uintptr_t>(sideBar));
}

// Returns the menu that directly contains the id, not a submenu the id opens. This level is
// searched in full before any submenu, so the shallower match wins along a branch.
CMenuXP* CMenuXP::FindSubMenuFromID(DWORD id) {
  const UINT count = GetMenuItemCount();
  if (count == UINT(-1)) return nullptr;
  for (UINT i = 0; i < count; ++i)
    if (GetMenuItemID(int(i)) == id) return this;
  for (UINT i = 0; i < count; ++i)
    if (auto* sub = dynamic_cast<CMenuXP*>(GetSubMenu(int(i))))
      if (CMenuXP* found = sub->FindSubMenuFromID(id)) return found;
  return nullptr;
}

// The high word of the result tells the system what to do with the position in the low word: 2
// runs the item, 3 only selects it, and a plain 0 means no match. A single match runs at once,
// while several are stepped through.
LRESULT CMenuXP::OnMenuChar(UINT character, UINT, CMenu* menu) {
  if (!menu) return 0;
  const QChar typed = QChar(char16_t(character)).toUpper();
  std::vector<UINT> matches;
  int highlighted = -1;
  const UINT count = menu->GetMenuItemCount();
  for (UINT i = 0; i < count && count != UINT(-1); ++i) {
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    // Recorded before the filters below, so a highlighted row counts even if it is not one of the
    // library's items.
    if (state & MF_HILITE) highlighted = int(i);
    if (!(state & MF_OWNERDRAW)) continue;
    const CMenuXPItem* item = ItemOf(menu->GetMenuItemData(i, MF_BYPOSITION));
    if (!item) continue;
    const qsizetype amp = item->m_strText.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < item->m_strText.size() && item->m_strText.at(amp + 1).toUpper() == typed)
      matches.push_back(i);
  }
  if (matches.empty()) return 0;
  if (matches.size() == 1) return LRESULT(matches.front()) + 0x20000;
  // With matches at 1, 4 and 6 and the highlight on 4, this returns 6. With the highlight on 6
  // nothing follows, and the line after the loop goes back to 1.
  for (UINT position : matches)
    if (int(position) > highlighted) return LRESULT(position) + 0x30000;
  return LRESULT(matches.front()) + 0x30000;
}

void CMenuXP::MeasureItem(MEASUREITEMSTRUCT* measure) {
  if (!measure || measure->CtlType != ODT_MENU) return;
  const CMenuXPItem* item = ItemOf(measure->itemData);
  if (!item) return;
  if (item->m_bSideBar) {
    measure->itemWidth = UINT(item->m_nSize);
    // The height is not measured, because DrawItem stretches the bar over the clip box.
    measure->itemHeight = 0;
  } else if (item->m_bSeparator) {
    measure->itemHeight = UINT(GetSystemMetrics(SM_CYMENUCHECK) >> 1);
    measure->itemWidth = 0;
  } else {
    CDC dc;
    dc.SelectObject(&m_fontMenu);
    CRect text;
    dc.DrawText(item->m_strText, &text, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    // With m_nSize 20 and text 60 × 16, the height is 24 and the width 40 + 60 + 12 = 112. A
    // button-only item is square and ignores the fixed width and height; for the others -1 means
    // no fixed value.
    int height = std::max<int>(item->m_nSize + 4, text.Height());
    int width =
        item->m_bButtonOnly ? height : (m_nItemWidth != -1 ? m_nItemWidth : 2 * item->m_nSize + text.Width() + 12);
    if (!item->m_bButtonOnly && m_nItemHeight != -1) height = m_nItemHeight;
    measure->itemWidth = UINT(width);
    measure->itemHeight = UINT(height);
  }
  // Takes back the room the system adds for check marks.
  measure->itemWidth += UINT(1 - GetSystemMetrics(SM_CXMENUCHECK));
}

void CMenuXP::DrawItem(DRAWITEMSTRUCT* draw) {
  if (!draw || draw->CtlType != ODT_MENU || !draw->hDC) return;
  // Only item objects of this library are drawn; data of another owner is left alone.
  const CMenuXPItem* item = ItemOf(draw->itemData);
  if (!item) return;
  CDC* dc = draw->hDC;
  const CRect rect(draw->rcItem);
  const BOOL selected = (draw->itemState & ODS_SELECTED) ? TRUE : FALSE;
  const BOOL disabled = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) ? TRUE : FALSE;
  const BOOL checked = (draw->itemState & ODS_CHECKED) ? TRUE : FALSE;
  const BOOL isDefault = (draw->itemState & ODS_DEFAULT) ? TRUE : FALSE;

  if (item->m_bSideBar) {
    // The item's own rectangle gives only the bar's left and right; top and bottom come from the
    // clip box.
    CRect clip;
    dc->GetClipBox(&clip);
    DrawSideBar(dc, CRect(rect.left, clip.top, rect.right, clip.bottom), item->m_hIcon, item->m_strText);
    return;
  }
  if (item->m_bSeparator) {
    DrawBackGround(dc, rect, FALSE, FALSE);
    const int y = rect.top + (rect.bottom - rect.top) / 2;
    dc->FillSolidRect(rect.left + 1, y, rect.right - rect.left - 1, 1, kSeparatorColour);
    if (m_Style == MenuStyleIconArea)
      DrawIconArea(dc, CRect(rect.left, rect.top, rect.left + 23, rect.top + item->m_nSize + 4), FALSE, FALSE, FALSE);
    return;
  }
  // The order matters from here on, as each step paints over the one before: background, icon
  // strip, button, then picture and text.
  DrawBackGround(dc, rect, selected, disabled);
  if (m_Style == MenuStyleIconArea)
    DrawIconArea(dc, CRect(rect.left, rect.top, rect.left + 23, rect.bottom), selected, disabled, checked);
  // The button is a square as wide as the row is high, at the left; a button-only item uses its
  // whole rectangle.
  CRect button(rect.left, rect.top, rect.left + rect.Height(), rect.bottom);
  if (item->m_bButtonOnly) button = rect;
  if (item->m_hIcon || checked) DrawButton(dc, button, selected, disabled, checked);
  CRect inner = button;
  inner.DeflateRect(2, 2);
  // An icon takes the place of the check mark, so a checked item with an icon shows its state only
  // through the button's frame.
  if (item->m_hIcon)
    DrawIcon(dc, inner, item->m_hIcon, selected, disabled);
  else if (checked)
    DrawCheckMark(dc, inner, selected);
  if (!item->m_bButtonOnly)
    DrawTextW(dc, CRect(25, rect.top, rect.right - item->m_nSize, rect.bottom), item->m_strText, selected, disabled,
              isDefault);
}

void CMenuXP::FillRect(CDC* dc, const CRect& rect, COLORREF colour) { dc->FillSolidRect(rect, colour); }

void CMenuXP::DrawBackGround(CDC* dc, CRect rect, BOOL selected, BOOL disabled) {
  if (selected) {
    rect.left += 1;
    rect.top += 1;
    // In the icon strip style a selected but disabled row keeps the normal background, matching
    // DrawIconArea, which still draws the strip there.
    FillRect(dc, rect, disabled && m_Style == MenuStyleIconArea ? m_clrBackGround : m_clrSelectedBar);
  } else {
    FillRect(dc, rect, m_clrBackGround);
  }
}

void CMenuXP::DrawButton(CDC* dc, CRect rect, BOOL selected, BOOL disabled, BOOL checked) {
  if (m_Style != MenuStyleButton) return;
  FillRect(dc, rect, checked && !selected ? COLORREF(m_clrBackGround + 0x020202) : m_clrBackGround);
  if (!disabled && (selected || checked)) {
    // Swapping the two colours turns the edge around: checked looks pressed in, merely selected
    // looks raised.
    if (checked)
      dc->Draw3dRect(rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else
      dc->Draw3dRect(rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  }
}

void CMenuXP::DrawIconArea(CDC* dc, CRect rect, BOOL selected, BOOL disabled, BOOL) {
  // A selected, enabled row gets no strip, because it would cover the selection bar.
  if (m_Style != MenuStyleIconArea || (selected && !disabled)) return;
  const int y = rect.top == 0 ? 1 : rect.top;
  dc->DrawBitmap(CRect(rect.left + 1, y, rect.left + 1 + rect.Width(), rect.bottom), m_bmpIconArea);
}

void CMenuXP::DrawIcon(CDC* dc, CRect rect, HICON icon, BOOL selected, BOOL disabled) {
  if (disabled) {
    DrawEmbossed(dc, icon, rect, FALSE);
    return;
  }
  // Moving up and left by a pixel makes the selected icon seem to lift. The picture is 18 high and
  // centred, so an inner height of 20 leaves 1 above it.
  if (selected) rect.OffsetRect(-1, -1);
  dc->DrawIconEx(rect.left + 2, rect.top + (rect.Height() - 18) / 2, icon, 18, 18);
}

void CMenuXP::DrawEmbossed(CDC* dc, HICON icon, CRect rect, BOOL) {
  const QImage image = IconImage(icon);
  if (image.isNull()) return;
  const QImage scaled = image.scaled(rect.Width(), rect.Height()).convertToFormat(QImage::Format_ARGB32);
  // The icon's shape, once light one pixel right and down, then in the shadow colour.
  const auto shape = [&](COLORREF colour) {
    QImage mask(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    const QRgb ink = ToQColor(colour).rgba();
    for (int y = 0; y < scaled.height(); ++y)
      for (int x = 0; x < scaled.width(); ++x)
        if (qAlpha(scaled.pixel(x, y)) > 127) mask.setPixel(x, y, ink);
    return mask;
  };
  // The light copy must go first: the shadow copy then covers it except for a rim at the right and
  // bottom.
  dc->DrawImage(CRect(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1),
                shape(GetSysColor(COLOR_BTNHIGHLIGHT)));
  dc->DrawImage(rect, shape(GetSysColor(COLOR_BTNSHADOW)));
}

void CMenuXP::DrawCheckMark(CDC* dc, CRect rect, BOOL selected) {
  const CBitmap mark = CheckMark(selected);
  CRect target = rect;
  // A rectangle wider than the mark centres it: 20 × 20 puts the 10 × 9 picture at offset (5, 5).
  // A narrower one scales it to fit.
  if (rect.Width() > mark.Width()) {
    const int x = rect.left + (rect.Width() - mark.Width()) / 2;
    const int y = rect.top + (rect.Height() - mark.Height()) / 2;
    target = CRect(x, y, x + mark.Width(), y + mark.Height());
  }
  dc->DrawBitmapKeyed(target, mark, CRect(0, 0, mark.Width(), mark.Height()), kCheckKey);
}

void CMenuXP::DrawTextW(CDC* dc, CRect rect, const QString& text, BOOL selected, BOOL disabled, BOOL isDefault) {
  rect.OffsetRect(5, 0);
  // Declared outside the `if` because the font has to outlive its selection; the old font is
  // selected back before this one is destroyed.
  CFont bold;
  CFont* font = &m_fontMenu;
  if (isDefault) {
    LOGFONTW log;
    m_fontMenu.GetLogFont(&log);
    log.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&log);
    font = &bold;
  }
  CFont* old = dc->SelectObject(font);
  dc->SetBkMode(TRANSPARENT);
  COLORREF colour = selected ? m_clrSelectedText : m_clrText;
  // The disabled colour wins over the selected one.
  if (disabled) {
    colour = m_clrDisabledText;
    if (selected) rect.OffsetRect(-1, -1);
  }
  DrawMenuText(dc, rect, text, colour);
  dc->SelectObject(old);
}

void CMenuXP::DrawMenuText(CDC* dc, CRect rect, const QString& text, COLORREF colour) {
  dc->SetTextColor(colour);
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  if (tab < 0) {
    dc->DrawText(text, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // "Open", a tab and "Ctrl+O" draw as "Open" at the left and "Ctrl+O" at the right of the same
  // rectangle.
  dc->DrawText(text.left(tab), &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (tab > 0) dc->DrawText(text.mid(tab + 1), &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

void CMenuXP::DrawSideBar(CDC* dc, CRect rect, HICON, const QString& title) {
  const int width = rect.Width() + 3;
  const int height = rect.Height();
  if (width <= 0 || height <= 0) return;
  // Direction 0 counts rows from the bottom, so the start colour lies at the foot of the bar.
  const CBitmap gradient = CreateGradientBMP(m_clrSideBarStart, m_clrSideBarEnd, width, height, 0, 256);
  dc->DrawBitmap(CRect(rect.left, rect.top, rect.left + width, rect.top + height), gradient);
  CFont font;
  // The angles are in tenths of a degree: 900 turns the title by 90 degrees, so it runs upwards
  // from its starting point near the bottom.
  font.CreateFont(16, 0, 900, 900, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("Arial"));
  CFont* old = dc->SelectObject(&font);
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  dc->TextOut(rect.left + 2, rect.bottom - 4, title);
  dc->SelectObject(old);
}

CBitmap CreateGradientBMP(COLORREF c1, COLORREF c2, int width, int height, int direction, int steps) {
  CBitmap bitmap;
  if (width <= 0 || height <= 0) return bitmap;
  // At least two steps are needed, since `mix` divides by steps - 1.
  steps = std::clamp(steps, 2, 256);
  std::vector<QRgb> table(static_cast<std::size_t>(steps));
  // Both ends come out exact. From 233 to 255 in 25 steps, entry 12 is 233 + 22 * 12 / 24 = 244.
  const auto mix = [steps](int a, int b, int i) { return a + (b - a) * i / (steps - 1); };
  for (int i = 0; i < steps; ++i)
    table[std::size_t(i)] = qRgb(mix(GetRValue(c1), GetRValue(c2), i), mix(GetGValue(c1), GetGValue(c2), i),
                                 mix(GetBValue(c1), GetBValue(c2), i));
  bitmap.CreateBitmap(width, height);
  QImage& image = bitmap.GetImage();
  for (int r = 0; r < height; ++r) {  // r counts rows from the bottom
    for (int c = 0; c < width; ++c) {
      int index = 0;
      switch (direction) {
        case 0:
          index = steps * r / height;
          break;
        case 2:
          // Multiplying before dividing keeps the integer result fine-grained: 25 steps over 25
          // columns give every column its own colour.
          index = steps * c / width;
          break;
        case 1:
          // Row and column each supply about half of the range, so the colours run from bottom
          // left to top right. The default case subtracts the column part and runs from bottom
          // right to top left.
          index = (steps / 2) * r / height + (steps / 2 - 1) * c / width;
          break;
        default:
          index = steps / 2 - 1 + (steps / 2) * r / height + (1 - steps / 2) * c / width;
          break;
      }
      // Image rows count from the top, so `r` is turned round here.
      image.setPixel(c, height - 1 - r, table[std::size_t(std::clamp(index, 0, steps - 1))]);
    }
  }
  return bitmap;
}
