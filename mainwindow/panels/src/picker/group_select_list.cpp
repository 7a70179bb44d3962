// The picker list: folders and items, selection by mouse and keys, messages to the parent,
// scrolling and drawing.
#include "picker/group_select_list.h"

#include <algorithm>

#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include "kernel/contacts/contact_order.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "picker/picker_services.h"
#include "port/ui/commctrl.h"
#include "port/ui/scroll_action.h"
#include "shared/path_util.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;

namespace {

// Shows folders of people as a scrolling list and tracks which rows are selected. Layout writes
// the row rectangles in content coordinates, and hit testing and painting read them together with
// m_scrollOffset, so Layout has to run after a change and before either. A selection entry is a
// (folder, item) pair of indexes in which item -1 stands for the header. Mouse input changes the
// selection and reports to the parent window through SendParent; m_sourceList decides whether the
// messages are those of the source side or the chosen side.
constexpr COLORREF kArrowMask = 0xE400FF;
constexpr COLORREF kFrameColour = 0xB2A596;
constexpr COLORREF kItemSelectedFrom = 0xD6A460;
constexpr COLORREF kItemSelectedTo = 0xC69450;
constexpr COLORREF kHeaderSelectedFrom = 0xECE9E4;
constexpr COLORREF kHeaderSelectedTo = 0xF9F8F6;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// A COLORREF keeps blue in the high byte and red in the low one, so this is pure red.
constexpr COLORREF kMarkedText = 0x0000FF;
constexpr int kOverlaySize = 9;

}  // namespace

// The negative font height asks for characters 12 units high, not for a line cell of that height.
CGroupSelectList::CGroupSelectList(std::shared_ptr<homedeck::picker::PickerServices> services)
    : m_services(std::move(services)) {
  (void)m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// Takes the window down while the members its messages use still exist.
CGroupSelectList::~CGroupSelectList() {
  if (m_hWnd) DestroyWindow();
}

BOOL CGroupSelectList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"CGroupSelectList"_s, {}, style, rect, parent, id);
}

// Runs on WM_CREATE, since the scroll bar needs the widget as its parent. The image list holds 12
// by 12 frames that DrawHeader picks by the collapsed flag; if the bitmap does not load, it stays
// empty.
void CGroupSelectList::OnCreate() {
  (void)m_arrows.Create(12, 12, ILC_COLOR24 | ILC_MASK, 2, 1);
  CBitmap arrows;
  if (arrows.LoadFromFile(PathUtil::GetSkinDir() + u"Main/Arrows.bmp"_s, std::nullopt))
    (void)m_arrows.Add(&arrows, kArrowMask);
  m_bar = widgetry::CreateSkinBar(Widget());
  // Qt emits actionTriggered after moving sliderPosition but before setting the value. Writing the
  // list's own offset there makes the bar land where the list really scrolled. m_bar is tested
  // again because handling the scroll message comes in between.
  QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int action) {
    if (port::ui::SendScrollAction(*this, *m_bar, action) && m_bar) m_bar->setSliderPosition(m_scrollOffset);
  });
}

// isHidden is used because isVisible would also be false while the parent window is not shown yet,
// and the width would then ignore the bar.
int CGroupSelectList::ClientWidth() const {
  if (!Widget()) return 0;
  const int bar = m_bar && !m_bar->isHidden() ? m_bar->width() : 0;
  return std::max(0, Widget()->width() - bar);
}

int CGroupSelectList::ClientHeight() const { return Widget() ? Widget()->height() : 0; }

// --- Folders and items --------------------------------------------------------------------

int CGroupSelectList::AddFolder(const QString& name, int folderId, int collapsed, int buddyFolder, int hasHeader) {
  tagSelectFolder folder;
  folder.folderId = folderId;
  folder.collapsed = collapsed;
  folder.name = name;
  folder.buddyFolder = buddyFolder;
  folder.hasHeader = hasHeader;
  m_folders.push_back(std::move(folder));
  Invalidate();
  return int(m_folders.size()) - 1;
}

// Puts the item into the first folder with this id and returns -1 when there is none. The returned
// index is the place at insertion; a sort that follows may move the item.
int CGroupSelectList::AddItem(int folderId, const QString& text, int ownerValue1, int kind, int ownerValue2, BOOL sort,
                              DWORD uin) {
  const auto folder = std::find_if(m_folders.begin(), m_folders.end(),
                                   [&](const tagSelectFolder& f) { return f.folderId == folderId; });
  if (folder == m_folders.end()) return -1;
  tagSelectItem item;
  item.uin = uin;
  item.text = text;
  item.ownerValue1 = ownerValue1;
  // An unknown status becomes 255. Such a person sorts with those whose status is not 0 and is
  // drawn with the plain head and no overlay.
  item.status = m_services->ContactStatus(uin).value_or(255);
  item.sourceId = folderId;
  item.kind = kind;
  item.ownerValue2 = ownerValue2;
  folder->items.push_back(std::move(item));
  const int index = int(folder->items.size()) - 1;
  if (sort) SortFolder(*folder);
  return index;
}

// The user comes first, then people with a nonzero status, then those with status 0, each group in
// name order. So the user with status 0 still stands above a contact with status 1. Selection
// entries are indexes and are not adjusted here, so sorting belongs to the filling stage.
void CGroupSelectList::SortFolder(tagSelectFolder& folder) {
  const DWORD self = m_services->SelfUin();
  std::stable_sort(folder.items.begin(), folder.items.end(), [self](const tagSelectItem& a, const tagSelectItem& b) {
    if ((a.uin == self) != (b.uin == self)) return a.uin == self;
    if ((a.status == 0) != (b.status == 0)) return b.status == 0;
    return ContactUtil::NameLess(a.text, a.uin, b.text, b.uin);
  });
}

// Appends to the Uins already known; it does not replace them.
void CGroupSelectList::SetInitialUins(const std::vector<DWORD>& uins) {
  m_initialUins.insert(m_initialUins.end(), uins.begin(), uins.end());
}

bool CGroupSelectList::IsInitialUin(DWORD uin) const {
  return std::find(m_initialUins.begin(), m_initialUins.end(), uin) != m_initialUins.end();
}

// A selected header stands for all the items in its folder, collapsed or not. Each Uin is added
// once, and the copy met first in selection order wins: if someone is in folders 0 and 2 and
// folder 2 was selected first, the result carries folder 2 as sourceId. Items the caller already
// has in the vector are kept and count as met.
void CGroupSelectList::GetSelectedItems(std::vector<tagSelectItem>& items) const {
  const auto add = [&items](const tagSelectItem& item) {
    if (std::none_of(items.begin(), items.end(), [&](const tagSelectItem& i) { return i.uin == item.uin; }))
      items.push_back(item);
  };
  for (const auto& [folder, item] : m_selection) {
    // Entries that no longer match a folder or an item are passed over.
    if (folder < 0 || folder >= int(m_folders.size())) continue;
    const tagSelectFolder& f = m_folders[folder];
    if (item == -1) {
      for (const tagSelectItem& i : f.items) add(i);
    } else if (item >= 0 && item < int(f.items.size())) {
      add(f.items[item]);
    }
  }
}

// Copies whole items, so sourceId still names the folder they came from in the other list. A Uin
// already present is not added again, and without a folder nothing happens.
void CGroupSelectList::AddItemsToFirstFolder(const std::vector<tagSelectItem>& items) {
  if (m_folders.empty()) return;
  auto& first = m_folders.front().items;
  for (const tagSelectItem& item : items) {
    if (std::none_of(first.begin(), first.end(), [&](const tagSelectItem& i) { return i.uin == item.uin; }))
      first.push_back(item);
  }
  Invalidate();
}

// Selected headers are ignored here; only single items are removed. The parent is not notified, so
// the caller updates its own buttons.
void CGroupSelectList::RemoveSelected() {
  std::vector<DWORD> uins;
  for (const auto& [folder, item] : m_selection) {
    if (item < 0 || folder < 0 || folder >= int(m_folders.size()) || item >= int(m_folders[folder].items.size()))
      continue;
    // Uins are collected before anything is erased, because erasing shifts the indexes. With items
    // 1 and 2 selected, removing 1 would leave index 2 pointing at the former item 3.
    uins.push_back(m_folders[folder].items[item].uin);
  }
  for (DWORD uin : uins) {
    for (tagSelectFolder& folder : m_folders) {
      const auto found = std::find_if(folder.items.begin(), folder.items.end(),
                                      [uin](const tagSelectItem& i) { return i.uin == uin; });
      if (found == folder.items.end()) continue;
      // A kept entry stays, and the search for this Uin ends with it all the same.
      if (found->kind != kKeptEntry) folder.items.erase(found);
      break;
    }
  }
  // The old pairs would now name other rows. With the anchor at -1, the next Shift click acts as a
  // plain click.
  m_selection.clear();
  m_anchorFolder = m_anchorItem = -1;
  Invalidate();
}

// --- Geometry -----------------------------------------------------------------------------

void CGroupSelectList::UpdateScrollRange() {
  int total = m_showHeaders ? int(m_folders.size()) * kHeaderHeight : 0;
  for (const tagSelectFolder& folder : m_folders)
    if (!folder.collapsed) total += int(folder.items.size()) * m_rowHeight;
  const int client = ClientHeight();
  // Content is at least as high as the window, so the upper limit of the clamp below cannot fall
  // under 0.
  m_contentHeight = std::max(total, client);
  if (!m_bar) return;
  // Blocks the bar's signals so that setting it from here does not come back as a scroll.
  const QSignalBlocker block(m_bar);
  const bool shown = widgetry::FitSkinBar(*m_bar, m_contentHeight, client, m_rowHeight);
  if (shown) m_bar->setValue(std::clamp(m_scrollOffset, 0, m_contentHeight - client));
  m_scrollOffset = shown ? m_bar->value() : 0;
}

// A collapsed folder's items keep their old rectangles, so the collapsed flag has to be checked
// before an item's rectangle is used, as HitTest and DrawFolder do.
void CGroupSelectList::Layout() {
  // This may show or hide the bar, and ClientWidth depends on that, so the width has to be read
  // afterwards.
  UpdateScrollRange();
  const int right = ClientWidth();
  int y = kFirstRowTop;
  for (tagSelectFolder& folder : m_folders) {
    if (m_showHeaders && folder.hasHeader) {
      folder.headerRect = CRect(m_leftMargin, y, right, y + kHeaderHeight);
      y += kHeaderHeight;
    } else {
      // The empty rectangle keeps a folder without a header from being hit by an old position.
      folder.headerRect = CRect();
    }
    if (folder.collapsed) continue;
    for (tagSelectItem& item : folder.items) {
      item.rowRect = CRect(kItemLeft, y, right + 1, y + m_rowHeight);
      y += m_rowHeight;
    }
  }
}

// Returns (folder, item) for an item, (folder, -1) for a header and (-1, -1) for empty space.
// Since -1 as item occurs in both of the last two, callers must look at the folder to know whether
// anything was hit.
std::pair<int, int> CGroupSelectList::HitTest(POINT point) const {
  const CPoint content(point.x, point.y + 4 + m_scrollOffset);
  for (int f = 0; f < int(m_folders.size()); ++f) {
    const tagSelectFolder& folder = m_folders[f];
    if (m_showHeaders && folder.hasHeader && folder.headerRect.PtInRect(content)) return {f, -1};
    if (folder.collapsed) continue;
    for (int i = 0; i < int(folder.items.size()); ++i)
      if (folder.items[i].rowRect.PtInRect(content)) return {f, i};
  }
  return {-1, -1};
}

// Tells whether a row overlaps the visible band. With offset 100 and height 50, a row from 140 to
// 160 does, while one from 150 to 170 only touches the edge and does not.
bool CGroupSelectList::BandMeets(const CRect& rect) const {
  return rect.top < m_scrollOffset + ClientHeight() && rect.bottom > m_scrollOffset;
}

// --- Selection ----------------------------------------------------------------------------

bool CGroupSelectList::IsSelected(int folder, int item) const {
  return std::find(m_selection.begin(), m_selection.end(), std::pair{folder, item}) != m_selection.end();
}

// Overlapping Ctrl and Shift selections would otherwise list a row twice.
void CGroupSelectList::Select(int folder, int item) {
  if (!IsSelected(folder, item)) m_selection.emplace_back(folder, item);
}

LRESULT CGroupSelectList::SendParent(UINT message, WPARAM wParam) {
  CWnd* parent = GetParent();
  return parent ? parent->SendMessage(message, wParam, 0) : 0;
}

void CGroupSelectList::NotifySelection() {
  if (m_sourceList) {
    // The message carries a pointer to this local vector, which is enough because SendParent
    // returns after the parent has handled it.
    std::vector<tagSelectItem> items;
    GetSelectedItems(items);
    std::vector<DWORD> uins;
    uins.reserve(items.size());
    for (const tagSelectItem& item : items) uins.push_back(item.uin);
    (void)SendParent(kSourceSelected, reinterpret_cast<WPARAM>(&uins));
    return;
  }
  if (m_selection.empty()) {
    (void)SendParent(kChosenSelected, 0);
    return;
  }
  // Looks for at least one selected person who was not there from the start; headers do not count.
  // The indexes are used unchecked, which relies on RemoveSelected clearing the selection whenever
  // rows go away.
  const bool newcomer = std::any_of(m_selection.begin(), m_selection.end(), [this](const std::pair<int, int>& pair) {
    const auto [folder, item] = pair;
    return item >= 0 && !IsInitialUin(m_folders[folder].items[item].uin);
  });
  if (newcomer) (void)SendParent(kChosenSelected, m_selection.size());
}

void CGroupSelectList::OnLButtonDown(WPARAM keys, POINT point) {
  // The dialog forwards keys only to the list that has the focus.
  SetFocus();
  Layout();
  const auto [folder, item] = HitTest(point);
  const bool hit = folder >= 0;
  if (keys & MK_CONTROL) {
    // Ctrl on a header in another folder starts afresh after an item was clicked. With the last
    // click on item 2 of folder 0, the header of folder 1 clears the selection, while the header
    // of folder 0 is added to it.
    if (hit && item == -1 && folder != m_anchorFolder && m_anchorItem != -1) m_selection.clear();
    if (hit) Select(folder, item);
  } else if (keys & MK_SHIFT) {
    // Shift extends either over items of one folder or over headers. Other combinations act as a
    // plain click.
    const bool items = hit && folder == m_anchorFolder && item != -1 && m_anchorItem != -1;
    const bool headers = hit && item == -1 && m_anchorFolder >= 0 && m_anchorItem == -1;
    if (items) {
      const int step = item > m_anchorItem ? 1 : -1;
      // Starts next to the anchor and ends on the clicked row. From 2 to 5 it adds 3, 4 and 5;
      // from 5 to 2 it adds 4, 3 and 2. Clicking the anchor itself gives the step -1 with start
      // and end equal, so nothing is added.
      for (int i = m_anchorItem + step; i != item + step; i += step) Select(folder, i);
    } else if (headers) {
      const int step = folder > m_anchorFolder ? 1 : -1;
      for (int f = m_anchorFolder + step; f != folder + step; f += step) Select(f, -1);
    } else {
      m_selection.clear();
      if (hit) m_selection.emplace_back(folder, item);
    }
  } else {
    m_selection.clear();
    if (hit) m_selection.emplace_back(folder, item);
  }
  // The anchor follows each click, so the next Shift range begins at this row. A click on empty
  // space sets both parts to -1.
  m_anchorFolder = folder;
  m_anchorItem = item;
  NotifySelection();
  Invalidate();
}

// Folders open and close on release over a header, while the press has already selected it.
void CGroupSelectList::OnLButtonUp(POINT point) {
  Layout();
  const auto [folder, item] = HitTest(point);
  if (folder < 0 || item != -1) return;
  tagSelectFolder& row = m_folders[folder];
  row.collapsed = row.collapsed ? 0 : 1;
  // Moves the view up by the height of the rows that just vanished. ScrollBy stops at 0 if that is
  // more than the current offset.
  if (row.collapsed) ScrollBy(-int(row.items.size()) * m_rowHeight);
  Invalidate();
}

// Selects just the item under the pointer; over a header or empty space nothing stays selected.
void CGroupSelectList::OnRButtonUp(POINT point) {
  Layout();
  m_selection.clear();
  const auto [folder, item] = HitTest(point);
  if (folder >= 0 && item >= 0) m_selection.emplace_back(folder, item);
  Invalidate();
}

void CGroupSelectList::OnDoubleClick(POINT point) {
  Layout();
  const auto [folder, item] = HitTest(point);
  if (folder < 0 || item < 0) return;
  m_activated = 1;
  // The parent answers by reading this list's selection, so it has to be reduced to the clicked
  // item before the message goes out. The chosen list may lose that item during the call, so the
  // two indexes must not be used afterwards.
  m_selection.assign(1, {folder, item});
  (void)SendParent(m_sourceList ? kSourceActivated : kChosenActivated, 0);
  Invalidate();
}

// --- Keys and scrolling -------------------------------------------------------------------

void CGroupSelectList::OnKey(UINT key) {
  // Keys act on the first selected row, so without a selection there is nothing to start from.
  if (m_selection.empty()) return;
  if (key == VK_UP || key == VK_DOWN) {
    MoveSelection(key == VK_DOWN);
    return;
  }
  if (key != VK_RETURN && key != VK_LEFT && key != VK_RIGHT) return;
  const auto [folder, item] = m_selection.front();
  if (folder < 0 || folder >= int(m_folders.size())) return;
  if (item >= 0)
    m_activated = 1;
  else
    m_folders[folder].collapsed = m_folders[folder].collapsed ? 0 : 1;
  Invalidate();
}

// Steps through headers and the items of open folders as one sequence. With two items in open
// folder 0 and folder 1 collapsed, Down goes from (0, -1) to (0, 0), (0, 1) and (1, -1), and Up
// from (1, -1) returns to (0, 1). At either end the selection stays as it is.
void CGroupSelectList::MoveSelection(bool down) {
  auto [folder, item] = m_selection.front();
  if (folder < 0 || folder >= int(m_folders.size())) return;
  const auto expandedItems = [this](int f) { return m_folders[f].collapsed ? 0 : int(m_folders[f].items.size()); };
  if (down) {
    if (item == -1 && expandedItems(folder) > 0) {
      item = 0;
    } else if (item >= 0 && item + 1 < expandedItems(folder)) {
      ++item;
    } else if (folder + 1 < int(m_folders.size())) {
      ++folder;
      item = -1;
    } else {
      return;
    }
  } else {
    if (item > 0) {
      --item;
    } else if (item == 0) {
      // The chosen list's first folder has no header to move to, so its first item is the top.
      if (!m_sourceList && folder == 0) return;
      item = -1;
    } else if (folder > 0) {
      --folder;
      item = expandedItems(folder) > 0 ? expandedItems(folder) - 1 : -1;
    } else {
      return;
    }
  }
  m_selection.assign(1, {folder, item});
  m_anchorFolder = folder;
  m_anchorItem = item;
  // The rectangles must be current before one of them is used as the scroll target.
  Layout();
  ScrollIntoView(item == -1 ? m_folders[folder].headerRect : m_folders[folder].items[item].rowRect);
  Invalidate();
}

// Moves the view no further than needed. With offset 100 and height 50, a row from 160 to 180
// gives offset 130 and a row from 80 to 100 gives 80; a row already in view changes nothing.
void CGroupSelectList::ScrollIntoView(const CRect& rect) {
  if (rect.top < m_scrollOffset)
    m_scrollOffset = rect.top;
  else if (rect.bottom > m_scrollOffset + ClientHeight())
    m_scrollOffset = rect.bottom - ClientHeight();
  if (m_bar) {
    const QSignalBlocker block(m_bar);
    m_bar->setValue(m_scrollOffset);
  }
}

// The range is refreshed first, because the clamp needs the current content height. For example,
// with content 300 and height 200 the offset stays between 0 and 100.
void CGroupSelectList::ScrollBy(int delta) {
  UpdateScrollRange();
  const int limit = std::max(0, m_contentHeight - ClientHeight());
  m_scrollOffset = std::clamp(m_scrollOffset + delta, 0, limit);
  if (m_bar) {
    const QSignalBlocker block(m_bar);
    m_bar->setValue(m_scrollOffset);
  }
  Invalidate();
}

void CGroupSelectList::OnVScroll(UINT code, int position) {
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      ScrollBy(-m_rowHeight);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      ScrollBy(m_rowHeight);
      break;
    case SB_THUMBTRACK:
      // The thumb reports an absolute position. Turning it into a difference sends it through the
      // same clamp: position 90 at offset 60 becomes a move of 30.
      ScrollBy(position - m_scrollOffset);
      break;
    default:
      break;
  }
}

// --- Drawing ------------------------------------------------------------------------------

void CGroupSelectList::OnPaint(CDC* dc) {
  Layout();
  const CRect client(0, 0, ClientWidth(), ClientHeight());
  dc->FillSolidRect(client, kWhite);
  // The saved state lets RestoreDC undo the clipping and the shifted origin, so that the frame
  // below is drawn in window coordinates.
  dc->SaveDC();
  dc->IntersectClipRect(client);
  // With the origin moved up by the offset, rows can be drawn straight from their content
  // rectangles.
  dc->SetViewportOrg(0, -m_scrollOffset);
  CFont* previous = dc->SelectObject(&m_font);
  for (int f = 0; f < int(m_folders.size()); ++f) DrawFolder(m_folders[f], dc, f);
  if (previous) dc->SelectObject(previous);
  dc->RestoreDC(-1);
  // Drawn last so that the rows cannot cover the frame.
  dc->Draw3dRect(CRect(0, 0, ClientWidth(), ClientHeight()), kFrameColour, kFrameColour);
}

void CGroupSelectList::DrawFolder(tagSelectFolder& folder, CDC* dc, int index) {
  if (!folder.collapsed) {
    for (int i = 0; i < int(folder.items.size()); ++i) {
      tagSelectItem& item = folder.items[i];
      // The highlight has to come before DrawItem, which paints the head and text over it.
      if (IsSelected(index, i))
        dc->FillGradient(CRect(1, item.rowRect.top + 1, item.rowRect.right - 2, item.rowRect.bottom - 1),
                         kItemSelectedFrom, kItemSelectedTo, true);
      if (BandMeets(item.rowRect)) DrawItem(item, dc);
    }
  }
  if (m_showHeaders && folder.hasHeader && BandMeets(folder.headerRect)) DrawHeader(folder, dc, index);
}

void CGroupSelectList::DrawHeader(tagSelectFolder& folder, CDC* dc, int index) {
  const CRect& header = folder.headerRect;
  if (IsSelected(index, -1))
    dc->FillGradient(header, kHeaderSelectedFrom, kHeaderSelectedTo, true);
  else if (folder.collapsed)
    dc->FillSolidRect(header, kWhite);
  const int x = m_leftMargin + header.left;
  // Buddy folders show an arrow, the others a group head picture. The arrow frame number is the
  // collapsed flag itself, so that flag must stay 0 or 1.
  if (folder.buddyFolder) {
    (void)m_arrows.Draw(dc, folder.collapsed, CPoint(x, header.top + (header.Height() - 12) / 2));
  } else {
    const int y = header.top + (header.Height() - m_headSize) / 2;
    const QString head = m_services->GroupHeadFile(DWORD(folder.folderId));
    // The file given for number 0 serves as the comparison: a group whose head is that same file
    // is drawn with transparency, and other heads are drawn as ordinary pictures.
    if (head == m_services->GroupHeadFile(0))
      DrawTransparentBmp(head, dc, x, y, m_headSize, m_headSize);
    else
      DrawPicture(head, dc, x, y, m_headSize, m_headSize);
  }
  const int textLeft = x + (folder.buddyFolder ? 12 + 4 : m_headSize + 8);
  const CRect text(textLeft, header.top + (folder.buddyFolder ? 3 : 5), header.right - 10, header.bottom - 6);
  dc->SetTextColor(m_headerTextColour);
  dc->SetBkMode(TRANSPARENT);
  // The number in brackets counts all the folder's items, also while it is collapsed.
  dc->DrawText(folder.name + u'(' + QString::number(folder.items.size()) + u')', text,
               DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
}

void CGroupSelectList::DrawItem(tagSelectItem& item, CDC* dc) {
  const CRect& row = item.rowRect;
  const int headX = row.left;
  const int headY = row.top + 2;
  const QString head = m_services->HeadFile(item.uin);
  // Status 0 gets the glow drawing and no overlay. Of the other values, only 2 and 3 add a small
  // picture.
  if (item.status == 0) {
    DrawGlowPictureEx(head, dc, headX, headY, m_headSize, m_headSize);
  } else {
    DrawPicture(head, dc, headX, headY, m_headSize, m_headSize);
    const QString overlay = item.status == 2   ? u"Status/busy-s.png"_s
                            : item.status == 3 ? u"Status/away-s.png"_s
                                               : QString();
    // The overlay sits in the lower right corner of the head: with a head 20 pixels wide at x 10,
    // the 9 pixel picture starts at 21.
    if (!overlay.isEmpty())
      DrawPicture(PathUtil::GetSkinDir() + overlay, dc, headX + m_headSize - kOverlaySize,
                  headY + m_headSize - kOverlaySize, kOverlaySize, kOverlaySize);
  }
  QString text = item.text;
  const QString remark = m_services->Remark(item.uin);
  if (!remark.isEmpty()) text += u'(' + remark + u')';
  dc->SetTextColor(item.uin == kMarkedUin ? kMarkedText : 0);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, CRect(row.left + 21, row.top + 4, row.right, row.bottom),
               DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_END_ELLIPSIS);
  // In the chosen list a star to the left of the row marks people who were not there from the
  // start.
  if (!m_sourceList && !IsInitialUin(item.uin))
    dc->DrawText(u"*"_s, CRect(row.left - 10, row.top, row.left, row.bottom),
                 DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
}

// --- Messages -----------------------------------------------------------------------------

LRESULT CGroupSelectList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    // OnPaint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      // The device context arrives in wParam; without one nothing is drawn.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) OnPaint(dc);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(wParam, point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(point);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(point);
      return 0;
    case WM_MOUSEWHEEL:
      // The cast to SHORT keeps the sign: 0xFF88 is -120 and scrolls down, but would read as 65416
      // without it. Only the direction counts, so a larger turn still moves one row per message.
      ScrollBy(SHORT(HIWORD(DWORD(wParam))) > 0 ? -m_rowHeight : m_rowHeight);
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), int(HIWORD(DWORD(wParam))));
      return 0;
    // Sent by the dialog, which takes these keys out of the normal key handling before they reach
    // this window.
    case kForwardedKey:
      OnKey(UINT(wParam));
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
