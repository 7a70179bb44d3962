// The owner-drawn contact list: its rows and items (adding, merging, renaming, removing,
// flashing, sorting), creation, scroll range, layout, painting and hit-testing, and its window
// messages; the mouse and keyboard are the list's input's.
#include "homedeck/contact_list_ctrl.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include "kernel/web/display_files.h"
#include "kernel/web/group_util.h"
#include "list/contact_list_input.h"
#include "list/head_files.h"
#include "list/header_text.h"
#include "list/list_order.h"
#include "list/list_services.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "lookkit/scroll_skin.h"
#include "manager/homedeck_service.h"
#include "panels/font_flags.h"
#include "port/main_thread.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/scroll_action.h"
#include "port/ui/tooltip.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "storage/file_view.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;
namespace services = homedeck::list;

namespace {

// COLORREF values read 0x00BBGGRR: 0xCDF5FF is red FF, green F5, blue CD.
constexpr COLORREF kHeaderHighlight = 0xF9F5E1;
constexpr COLORREF kHoverFrom = 0xFDE6AB;
constexpr COLORREF kHoverTo = 0xFFD174;
constexpr COLORREF kSelectedFrom = 0xCDF5FF;
constexpr COLORREF kSelectedTo = 0x8CDAFE;
// Pixels of this colour in the arrow picture become transparent when it is added to the image
// list.
constexpr COLORREF kArrowMask = 0xE400FF;
constexpr int kBlinkSpaces = 17;

int WindowClientHeight(CWnd* window) {
  RECT client{};
  window->GetClientRect(&client);
  return client.bottom - client.top;
}

// The rectangle that belongs to the given window of the row. A window that is neither the first
// nor the second gets the third slot, so callers pass one of the row's own windows.
CRect& SlotRect(tagListFolder& row, CWnd* window) {
  if (window == row.window1) return row.window1Rect;
  if (window == row.window2) return row.window2Rect;
  return row.window3Rect;
}

constexpr COLORREF kNameColour = 0;
constexpr COLORREF kOwnNameColour = 0x2A0FA;
constexpr COLORREF kGreyText = 0x595959;
constexpr int kOverlaySize = 13;

QString SkinFile(const QString& relative) { return PathUtil::GetSkinDir() + relative; }

// A skin picture stretched over the box; a missing file draws nothing.
void DrawScaled(CDC* dc, const QString& relative, const CRect& box) {
  const QImage image = port::ui::LoadImage(SkinFile(relative));
  if (!image.isNull()) dc->DrawImage(box, image);
}

void DrawOverlay(CDC* dc, const QString& relative, int x, int y) {
  DrawScaled(dc, relative, CRect(x, y, x + kOverlaySize, y + kOverlaySize));
}

// The common setting is looked at first: 7 and 9 block every group, and 5 leaves the decision to
// the group's own setting, where 3 and 4 block. With any other common value the group's own
// setting is not even read.
bool GroupBlocked(const ServiceSource& services, DWORD group) {
  const BYTE common = GroupUtil::GetCommonPriorRecvMsgType(services);
  if (common == 7 || common == 9) return true;
  if (common != 5) return false;
  const BYTE own = GroupUtil::GetGroupRecvMsgType(services, group);
  return own == 3 || own == 4;
}

// The square with its corners cut, the clip of a head picture.
QRegion RoundedSquare(int x, int y, int size) {
  // The far corner pixels lie at size - 1: a square of 20 at (0, 0) loses (0, 0), (19, 0), (0, 19)
  // and (19, 19).
  QRegion region(x, y, size, size);
  for (const QPoint corner :
       {QPoint(x, y), QPoint(x + size - 1, y), QPoint(x, y + size - 1), QPoint(x + size - 1, y + size - 1)})
    region -= QRegion(corner.x(), corner.y(), 1, 1);
  return region;
}

// The coordinates are read as signed values, so a point left of or above the window stays negative
// instead of becoming a large number.
POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

CContactListCtrl::CContactListCtrl() : CContactListCtrl(homedeck::PlatformService) {}

CContactListCtrl::CContactListCtrl(ServiceSource services)
    : m_services(std::move(services)),
      m_font(std::make_unique<CFont>()),
      m_arrows(std::make_unique<CImageList>()),
      m_toolTip(std::make_unique<CToolTipCtrl>()),
      m_input(std::make_unique<homedeck::list::ContactListInput>(*this)) {
  // A negative height asks for a character height of 12 rather than a cell height.
  m_font->CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, homedeck::fonts::kTrueTypeOnly, 0,
                     homedeck::fonts::kDraftQuality, homedeck::fonts::kModernFamily, u"宋体"_s);
}

// Hosted windows belong to their panels and stay.
CContactListCtrl::~CContactListCtrl() {
  if (m_hWnd) DestroyWindow();
}

int CContactListCtrl::AddFolder(const QString& name, int folderId, int collapsed, int hasHeader, CWnd* window3,
                                CWnd* window1, CWnd* window2) {
  port::AssertMainThread();
  tagListFolder row;
  row.window1 = window1;
  row.window2 = window2;
  row.window3 = window3;
  row.folderId = folderId;
  // The folder with id 1 starts open, whatever the caller asks for.
  row.collapsed = folderId == 1 ? 0 : collapsed;
  row.name = name;
  row.hasHeader = hasHeader;
  m_folders.push_back(std::move(row));
  // Takes effect in contact mode only; in the other modes the folders keep the order in which they
  // were added.
  SortFolders();
  if (Widget()) Invalidate();
  return int(m_folders.size()) - 1;
}

int CContactListCtrl::AddItem(int folderId, const QString& text, int headIndex, DWORD id, int kind, DWORD sortKey,
                              BYTE memberFlag, int permission) {
  port::AssertMainThread();
  tagListItem item;
  item.id = id;
  item.text = text;
  item.headIndex = headIndex;
  item.kind = kind;
  item.sortKey = sortKey;
  item.memberFlag = memberFlag;
  item.permission = permission;
  // 255 stays when no status can be had. DrawHead treats it as above 0, so the head gets its
  // normal picture, and GetStatusIcon knows no icon for it, so no overlay is drawn.
  item.status = 255;
  if (const auto status = homedeck::list::ContactStatus(m_services, id)) item.status = *status;

  // Outside group mode an entry that is already listed is brought up to date where it stands, and
  // -1 tells the caller that nothing was added. In group mode the check is skipped and the entry
  // is appended.
  if (m_listMode != kGroupMode && RefreshListedItem(item)) return -1;
  return AppendItem(folderId, std::move(item));
}

bool CContactListCtrl::RefreshListedItem(const tagListItem& item, std::optional<int> folderId) {
  // The key set answers for entries that were never added without walking the rows. A key that is
  // present is still searched for, since the entry may be in another folder than the one asked
  // for.
  if (!m_addedKeys.count(ListedKey(item.id, item.kind))) return false;
  for (int r = 0; r < int(m_folders.size()); ++r) {
    if (folderId && DWORD(m_folders[r].folderId) != DWORD(*folderId)) continue;
    for (tagListItem& stored : m_folders[r].items) {
      if (stored.id != item.id || stored.kind != item.kind) continue;
      // A bare number never overwrites a proper name.
      if (!item.text.isEmpty() && (stored.text.isEmpty() || item.text != QString::number(item.id)))
        stored.text = item.text;
      // The sort key is taken over unconditionally, while a head index of -1 means unknown and
      // keeps the stored one. The row is sorted after these changes because its order may depend
      // on them.
      stored.sortKey = item.sortKey;
      if (item.headIndex != -1) stored.headIndex = item.headIndex;
      SortFolder(r);
      if (Widget()) Invalidate();
      return true;
    }
  }
  return false;
}

int CContactListCtrl::AppendItem(int folderId, tagListItem item) {
  const int folder = FindFolder(folderId);
  // An unknown folder is refused before the key is recorded, so the set does not gain a key for an
  // entry that was never stored.
  if (folder < 0) return -1;
  auto& items = m_folders[folder].items;
  const int index = int(items.size());
  m_addedKeys.insert(ListedKey(item.id, item.kind));
  const DWORD self = SortSelfUin();
  if (self != m_orderedSelf) {
    // The own entry sorts first: rows ordered for another own number may be out of order.
    for (const tagListFolder& row : m_folders) MarkUnordered(row.folderId);
    m_orderedSelf = self;
  }
  // InsertSorted needs a row that is already in order. In a batch, or when the row is marked
  // unordered, the entry goes to the end and SortFolder either notes the folder for later or sorts
  // it whole. In discussion mode SortFolder returns at once, so the entry stays at the end.
  if (m_itemBatches > 0 || m_listMode == kDiscussMode || IsUnordered(folderId)) {
    items.push_back(std::move(item));
    SortFolder(folder);
  } else {
    // The row is in order, so the place a search finds is where sorting again would put it.
    homedeck::list::InsertSorted(items, std::move(item), m_listMode, self);
  }
  if (!m_redrawSuspended && Widget()) Invalidate();
  return index;
}

// Batches nest, and only the end of the outermost one sorts. By then the count has reached 0, so
// SortFolder really sorts instead of noting the folder again. The noted ids are taken out of the
// member first. A folder removed during the batch is found as -1, which SortFolder ignores.
void CContactListCtrl::EndItemBatch() {
  if (--m_itemBatches > 0) return;
  for (const int folderId : std::exchange(m_batchFolderIds, {})) SortFolder(FindFolder(folderId));
}

// Folders are remembered by id, not by index, because sorting or removing folders changes the
// indices. An id is noted once at most.
void CContactListCtrl::MarkUnordered(int folderId) {
  if (!IsUnordered(folderId)) m_unorderedFolderIds.push_back(folderId);
}

bool CContactListCtrl::IsUnordered(int folderId) const {
  return std::find(m_unorderedFolderIds.begin(), m_unorderedFolderIds.end(), folderId) != m_unorderedFolderIds.end();
}

// Recent mode gives 0, so no entry is placed as the own one there and a change of the own number
// does not mark its rows as unordered.
DWORD CContactListCtrl::SortSelfUin() const {
  return m_listMode == kRecentMode ? 0 : homedeck::list::SelfUin(m_services);
}

// Mode 2 has heads of 40 in rows of 48; every other value gives heads of 20 in rows of 25.
// UpdateScrollRange and LayoutRows take the new height at the next paint, so the rectangles stay
// old until then.
void CContactListCtrl::SetHeadMode(int mode) {
  m_headMode = mode;
  m_headSize = mode == 2 ? 40 : 20;
  m_rowHeight = mode == 2 ? 48 : 25;
  if (Widget()) Invalidate();
}

void CContactListCtrl::UpdateFolder(int folderId, const QString& name, int collapsed, BOOL keepCollapse) {
  port::AssertMainThread();
  for (int r = 0; r < int(m_folders.size()); ++r) {
    tagListFolder& row = m_folders[r];
    if (row.folderId != folderId) continue;
    row.name = name;
    // A folder without a header is always left open here, since it has no header that could show
    // or change its state. With keepCollapse set the state is not touched at all.
    if (!keepCollapse) row.collapsed = row.hasHeader ? collapsed : 0;
    InvalidateItem(-1, r, FALSE);
  }
}

// Clears the entries of each folder and, on request, the folders too. The key set is emptied with
// them so that it matches what is listed, and the unordered marks go because an empty row is in
// order.
void CContactListCtrl::RemoveAll(BOOL removeRows) {
  port::AssertMainThread();
  for (tagListFolder& row : m_folders) row.items.clear();
  if (removeRows) m_folders.clear();
  m_addedKeys.clear();
  m_unorderedFolderIds.clear();
  m_scrollOffset = 0;
  m_contentHeight = 0;
  // These are indices into the rows just cleared and must not outlive them.
  m_pointerFolder = m_pointerItem = -1;
  if (Widget()) Invalidate();
}

// An item of -1 removes the whole folder with its entries; any other index that does not exist
// changes nothing, not even the scroll position.
void CContactListCtrl::RemoveAt(int folder, int item) {
  if (!IsValidFolder(folder)) return;
  if (item == -1) {
    m_folders.erase(m_folders.begin() + folder);
  } else if (IsValidItem(folder, item)) {
    auto& items = m_folders[folder].items;
    items.erase(items.begin() + item);
  } else {
    return;
  }
  // The view moves up by one row but not above the top: with rows of 25, an offset of 30 becomes 5
  // and an offset of 10 becomes 0.
  m_scrollOffset = std::max(0, m_scrollOffset - m_rowHeight);
  if (m_bar) m_bar->setValue(m_scrollOffset);
  // Erasing shifts the indices behind the removed place, so the stored ones could name another
  // entry and are dropped.
  m_pointerFolder = m_pointerItem = -1;
  m_hoverFolder = m_hoverItem = -1;
  if (Widget()) Invalidate();
}

void CContactListCtrl::SetItemText(int folder, int item, const QString& text) {
  if (!IsValidItem(folder, item)) return;
  port::AssertMainThread();
  m_folders[folder].items[item].text = text;
  // The mark makes AppendItem sort the whole row, since a search for the insertion place would go
  // wrong in a row whose order no longer fits its names.
  MarkUnordered(m_folders[folder].folderId);  // sorted again at the next addition to the row
  InvalidateItem(item, folder, FALSE);
}

// The item comes before the folder here, the reverse of RemoveAt and IsValidItem. An item of -1
// asks for the folder's own id; an index that does not exist gives 0.
DWORD CContactListCtrl::GetItemId(int item, int folder) const {
  if (item == -1) return IsValidFolder(folder) ? DWORD(m_folders[folder].folderId) : 0;
  return IsValidItem(folder, item) ? m_folders[folder].items[item].id : 0;
}

int CContactListCtrl::GetItemCount(int folder) const {
  return IsValidFolder(folder) ? int(m_folders[folder].items.size()) : 0;
}

bool CContactListCtrl::IsValidFolder(int folder) const { return folder >= 0 && folder < int(m_folders.size()); }

bool CContactListCtrl::IsValidItem(int folder, int item) const {
  return IsValidFolder(folder) && item >= 0 && item < int(m_folders[folder].items.size());
}

bool CContactListCtrl::HasWindow1(int folder) const { return IsValidFolder(folder) && m_folders[folder].window1; }
bool CContactListCtrl::HasWindow2(int folder) const { return IsValidFolder(folder) && m_folders[folder].window2; }
bool CContactListCtrl::HasWindow3(int folder) const { return IsValidFolder(folder) && m_folders[folder].window3; }

int CContactListCtrl::FindFolder(int folderId) const {
  for (int r = 0; r < int(m_folders.size()); ++r)
    if (m_folders[r].folderId == folderId) return r;
  return -1;
}

// Looks at the number only, not at the kind, and stops at the first match in folder order. Without
// a match both indices are set to -1.
bool CContactListCtrl::FindItem(DWORD id, int& folder, int& item) const {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    const auto& items = m_folders[r].items;
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[i].id != id) continue;
      folder = r;
      item = i;
      return true;
    }
  }
  folder = item = -1;
  return false;
}

// Resets the entry's movement to its start and marks the folder as well: while the folder is
// collapsed, RedrawFlashing blinks its header in place of the hidden entry.
void CContactListCtrl::StartItemFlash(int item, int folder) {
  if (!IsValidItem(folder, item)) return;
  tagListItem& entry = m_folders[folder].items[item];
  entry.flashFlag = 1;
  entry.flashPhase = entry.prevFlashPhase = 0;
  m_folders[folder].flashMark = 1;
}

void CContactListCtrl::StopItemFlash(int folder, int item) {
  if (!IsValidItem(folder, item)) return;
  tagListFolder& row = m_folders[folder];
  row.items[item].flashFlag = 0;
  // The folder's mark is worked out afresh, as another entry of the row may still be flashing.
  row.flashMark = std::any_of(row.items.begin(), row.items.end(), [](const tagListItem& i) { return i.flashFlag; });
}

void CContactListCtrl::SortFolder(int folder) {
  if (!IsValidFolder(folder) || m_listMode == kDiscussMode) return;
  const int id = m_folders[folder].folderId;
  // During a batch the folder is only noted, once, and EndItemBatch sorts it. This turns one sort
  // for each added entry into one for each folder.
  if (m_itemBatches > 0) {
    if (std::find(m_batchFolderIds.begin(), m_batchFolderIds.end(), id) == m_batchFolderIds.end())
      m_batchFolderIds.push_back(id);
    return;
  }
  homedeck::list::SortItems(m_folders[folder].items, m_listMode, SortSelfUin());
  // The row is in order again, so AppendItem may go back to inserting by search.
  std::erase(m_unorderedFolderIds, id);
}

void CContactListCtrl::SortFolders() {
  if (m_listMode != kContactMode) return;
  homedeck::list::SortFolders(m_folders);
}

// Status 0 makes DrawHead take the glow variant of the contact heads. The rows are sorted only
// after all statuses are set, so no sort sees a mix of old and new.
void CContactListCtrl::ResetAllStatus() {
  for (tagListFolder& row : m_folders)
    for (tagListItem& item : row.items) item.status = 0;
  for (int r = 0; r < int(m_folders.size()); ++r) SortFolder(r);
  if (Widget()) Invalidate();
}

void CContactListCtrl::ClearMiniBlogMarks(IBaseArray* ids) {
  if (!ids) return;
  // The ids are gathered in a set first, so that each listed entry needs one lookup instead of a
  // walk through the array. Ids that cannot be read are left out.
  std::set<DWORD> read;
  UINT count = 0;
  if (FAILED(ids->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    DWORD id = 0;
    if (SUCCEEDED(ids->GetDword(i, &id))) read.insert(id);
  }
  if (!homedeck::list::HasMiniBlogService(m_services)) return;
  for (tagListFolder& row : m_folders) {
    for (tagListItem& item : row.items) {
      if (!read.count(item.id)) continue;
      // Only entries with mark 1 are counted in m_miniBlogMarks; OnTimer has already taken those
      // with mark 2 out of the count. The decrement is part of the condition: with one mark left
      // it reaches 0 and the timer stops.
      if (item.miniBlogMark == 1 && m_miniBlogMarks > 0 && --m_miniBlogMarks == 0) KillTimer(kMiniBlogTimer);
      item.miniBlogIconRect = CRect();
      item.miniBlogTextRect = CRect();
      item.miniBlogHover = item.miniBlogMark = item.miniBlogTicks = 0;
    }
  }
}

// Sets the flags only. Hosted windows are hidden by DrawFolder at the next paint, and the height
// shrinks in UpdateScrollRange.
void CContactListCtrl::CollapseAll() {
  for (tagListFolder& row : m_folders) row.collapsed = 1;
}

// --- Window -----------------------------------------------------------------------------

int CContactListCtrl::ClientWidth() const {
  if (!Widget()) return 0;
  // isHidden tells whether the bar itself was hidden, so its width also counts while the list's
  // window is not on screen yet.
  const int bar = m_bar && !m_bar->isHidden() ? m_bar->width() : 0;
  return std::max(0, Widget()->width() - bar);
}

QScrollBar* CContactListCtrl::GetScrollBar() const { return m_bar; }

int CContactListCtrl::ClientHeight() const { return Widget() ? Widget()->height() : 0; }

int CContactListCtrl::OnCreate() {
  // Two pictures of 12 by 12: index 0 is drawn for an open folder and index 1 for a collapsed one.
  m_arrows->Create(12, 12, ILC_COLOR24 | ILC_MASK, 2, 1);
  CBitmap arrows;
  if (arrows.LoadFromFile(PathUtil::GetSkinDir() + u"Main/Arrows.bmp"_s, std::nullopt))
    m_arrows->Add(&arrows, kArrowMask);

  if (m_toolTip->Create(this, TTS_ALWAYSTIP)) {
    m_toolTip->SetMaxTipWidth(150);
    m_toolTip->Activate(TRUE);
    const CRect empty;
    // The tool starts with no text and an empty rectangle, so it covers no point of the list until
    // it is given one.
    m_toolTip->AddTool(this, QString(), &empty, kToolId);
  }
  SetTimer(kBlinkTimer, kBlinkPeriod);

  m_bar = widgetry::CreateSkinBar(Widget());
  QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int action) { OnBarAction(action); });
  // For WM_CREATE, 0 lets the creation of the window go on.
  return 0;
}

// The bar moves by messages, as any scroll bar of the window would; afterwards it shows where
// the content really is.
void CContactListCtrl::OnBarAction(int action) {
  // Qt takes the bar's value from its slider position once actionTriggered has been handled.
  // Writing the position here therefore replaces the step Qt worked out with the offset the list
  // really took.
  if (port::ui::SendScrollAction(*this, *m_bar, action) && m_bar) m_bar->setSliderPosition(m_scrollOffset);
}

// Adds up the height of the content from the current rows, fits the bar to it and reads the offset
// back. Collapsed folders add only their header; an open one adds its hosted window or its
// entries, so 10 entries in rows of 25 add 250.
void CContactListCtrl::UpdateScrollRange() {
  int total = m_showHeaders ? int(m_folders.size()) * kHeaderHeight : 0;
  for (const tagListFolder& row : m_folders) {
    if (row.collapsed) continue;
    if (CWnd* window = row.FirstWindow())
      total += WindowClientHeight(window);
    else
      total += int(row.items.size()) * m_rowHeight;
  }
  const int client = ClientHeight();
  // The content is never lower than the client area, which keeps the upper bound of the clamp
  // below from turning negative.
  m_contentHeight = std::max(total, client);
  // In recent mode the list does not scroll by itself: the bar is hidden and the offset stays 0,
  // so content and client coordinates are the same.
  if (m_listMode == kRecentMode) {
    m_contentHeight = client;
    m_scrollOffset = 0;
    if (m_bar) m_bar->hide();
    return;
  }
  if (!m_bar) return;
  // Changing the range or value of the bar would otherwise send out its change signals in the
  // middle of a paint.
  const QSignalBlocker block(m_bar);
  const bool shown = widgetry::FitSkinBar(*m_bar, m_contentHeight, client, m_rowHeight);
  if (!shown) m_bar->setValue(0);
  // With content of 600 in a client area of 400 the offset ends at 200 at most, even if the bar
  // stood further down before rows were removed.
  m_scrollOffset = shown ? std::clamp(m_bar->value(), 0, m_contentHeight - client) : 0;
}

// Stacks headers, hosted windows and entries from top to bottom and stores their rectangles in
// content coordinates, without the scroll offset. It runs after UpdateScrollRange, because the
// width depends on whether the bar is shown and the scrolling at the end uses the content height.
void CContactListCtrl::LayoutRows() {
  const int right = ClientWidth();
  int y = kFirstRowTop;
  for (tagListFolder& row : m_folders) {
    if (m_showHeaders && row.hasHeader) {
      const int height = row.HostsWindow() ? kWindowHeaderHeight : kHeaderHeight;
      row.headerRect = CRect(m_leftMargin, y, right, y + height);
      y += height;
    } else {
      // An empty rectangle tells HitTest that there is no header to hit.
      row.headerRect = CRect();
    }
    // Entries of a collapsed folder keep the rectangles of an earlier layout, so code that reads
    // them has to check the collapsed flag first.
    if (row.collapsed) continue;
    if (CWnd* window = row.FirstWindow()) {
      const int height = WindowClientHeight(window);
      SlotRect(row, window) = CRect(0, y, right, y + height);
      y += height;
      continue;
    }
    for (tagListItem& item : row.items) {
      item.rowRect = CRect(m_itemIndent + m_leftMargin, y, right - m_rightMargin + 3, y + m_rowHeight);
      y += m_rowHeight;
    }
  }
  if (m_listMode == kRecentMode) return;
  const auto [folder, item] = m_scrollIntoView;
  if (!IsValidItem(folder, item)) return;
  // The request is used up before scrolling, so later paints leave the position to the user.
  m_scrollIntoView = {-1, -1};
  // The row goes to the top of the view unless the content ends first: with content of 1000 and a
  // client area of 400, a row at 300 gives 300, but a row at 800 gives 600.
  SetScrollPosition(std::min<int>(m_folders[folder].items[item].rowRect.top, m_contentHeight - ClientHeight()));
}

void CContactListCtrl::SetScrollPosition(int position) {
  m_scrollOffset = std::max(0, position);
  if (m_bar) {
    const QSignalBlocker block(m_bar);
    m_bar->setValue(m_scrollOffset);
  }
}

void CContactListCtrl::OnPaint(CDC* dc) {
  if (!dc) return;
  // Range and layout are renewed at each paint, so callers that change rows only need to
  // invalidate the window. Drawing relies on the offset and rectangles set here.
  UpdateScrollRange();
  LayoutRows();
  // At least 1 each way, so that the bitmap is never created with an empty size.
  const int width = std::max(1, ClientWidth());
  const int height = std::max(1, ClientHeight());
  // Only the shown band of the content is drawn, in content coordinates shifted by the scroll.
  auto frame = std::make_unique<CBitmap>();
  frame->CreateCompatibleBitmap(dc, width, height, m_bkColour);
  {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(frame.get());
    memory.SelectObject(m_font.get());
    memory.SetBkMode(TRANSPARENT);
    // With an offset of 480, a row at content height 500 lands at 20 in the frame.
    memory.SetViewportOrg(0, -m_scrollOffset);
    for (int r = 0; r < int(m_folders.size()); ++r)
      DrawFolder(m_folders[r], &memory, r == m_pointerFolder ? TRUE : FALSE, r);
    memory.DeleteDC();
  }
  // The blink DC has the old frame selected, so it must go before the assignment below frees that
  // bitmap. SelfPaintDC makes a new one over the new frame when it is next needed.
  m_selfPaintDC.reset();
  m_frame = std::move(frame);
  dc->DrawBitmap(CRect(0, 0, width, height), *m_frame);
}

// A DC over the last painted frame, made on first use and kept until the next paint; null before
// the first paint. Its origin is not shifted, so whoever draws with it subtracts the scroll
// offset.
CDC* CContactListCtrl::SelfPaintDC() {
  if (!m_frame || m_frame->IsNull()) return nullptr;
  if (!m_selfPaintDC) {
    m_selfPaintDC = std::make_unique<CDC>();
    m_selfPaintDC->CreateCompatibleDC(nullptr);
    m_selfPaintDC->SelectObject(m_frame.get());
    m_selfPaintDC->SelectObject(m_font.get());
    m_selfPaintDC->SetBkMode(TRANSPARENT);
  }
  return m_selfPaintDC.get();
}

// Whether a band in content coordinates shares a pixel row with the view. Touching edges do not
// count: with an offset of 100 and a height of 400, a band from 75 to 100 is out, as is one
// starting at 500.
bool CContactListCtrl::BandMeets(int top, int bottom) const {
  return top < m_scrollOffset + ClientHeight() && bottom > m_scrollOffset;
}

void CContactListCtrl::DrawFolder(tagListFolder& row, CDC* dc, BOOL, int folder) {
  if (m_showHeaders && row.hasHeader && BandMeets(row.headerRect.top, row.headerRect.bottom))
    DrawFolderHeader(row, dc, folder, FALSE);
  CWnd* const slots[] = {row.window1, row.window2, row.window3};
  // Leaving out the drawing would not remove hosted windows from the screen, as they are windows
  // of their own, so they are hidden here.
  if (row.collapsed) {
    for (CWnd* window : slots)
      if (window && window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
    return;
  }
  if (CWnd* window = row.FirstWindow()) {
    if (!window->GetSafeHwnd()) return;
    CRect target = SlotRect(row, window);
    // Windows are placed in client coordinates, so the scroll offset comes off the stored
    // rectangle.
    target.OffsetRect(0, -m_scrollOffset);
    CRect current;
    window->GetWindowRect(&current);
    ScreenToClient(&current);
    // The window is moved only when its place differs, which spares it a move at each paint.
    // SW_SHOWNA below shows it without taking the activation from another window.
    if (current != target) window->MoveWindow(target);
    if (!window->IsWindowVisible()) window->ShowWindow(SW_SHOWNA);
    return;
  }
  const bool hoveredRow = IsValidFolder(m_hoverFolder) && m_folders[m_hoverFolder].folderId == row.folderId;
  for (int i = 0; i < int(row.items.size()); ++i) {
    tagListItem& item = row.items[i];
    const CRect& r = item.rowRect;
    CRect highlight(1, r.top, r.right - 2, r.bottom - 2);
    if (m_headMode == 2) {
      highlight.top -= 3;
      highlight.bottom = r.bottom - 4;
    }
    const CBrush white(RGB(255, 255, 255));
    if (hoveredRow && m_hoverItem == i) {
      dc->FillGradient(highlight, kHoverFrom, kHoverTo, true);
      dc->FrameRect(highlight, &white);
    }
    // Drawn after the hover fill, so an entry that is both selected and hovered looks selected.
    if (std::find(m_selection.begin(), m_selection.end(), std::pair{folder, i}) != m_selection.end()) {
      dc->FillGradient(highlight, kSelectedFrom, kSelectedTo, true);
      dc->FrameRect(highlight, &white);
    }
    bool visible = BandMeets(r.top, r.bottom);
    // As the list does not scroll in recent mode, its own height does not tell what can be seen.
    // The row is taken through screen coordinates into the parent and compared with the parent's
    // client area; this works because the offset is 0.
    if (m_listMode == kRecentMode && GetParent()) {
      CRect inParent = r;
      ClientToScreen(&inParent);
      GetParent()->ScreenToClient(&inParent);
      RECT parentClient{};
      GetParent()->GetClientRect(&parentClient);
      visible = inParent.top < parentClient.bottom && inParent.bottom > 0;
    }
    if (visible) DrawItem(item, dc, FALSE);
  }
}

// Serves two callers. A paint draws arrow and text in content coordinates; a blink step
// (selfPaint) draws only the text area into the kept frame, in client coordinates, and advances
// the blink.
void CContactListCtrl::DrawFolderHeader(tagListFolder& row, CDC* dc, int folder, BOOL selfPaint) {
  if (!dc) return;
  const QString text = homedeck::list::FolderHeaderText(row, m_listMode);
  const CSize arrow = m_arrows->GetImageSize();
  CRect textRect(row.headerRect.left + m_leftMargin + arrow.cx, row.headerRect.top, row.headerRect.right - 10,
                 row.headerRect.bottom - 6);
  const UINT format = DT_SINGLELINE | DT_NOPREFIX;
  dc->SetTextColor(m_textColour);
  const bool blinking = row.collapsed && row.flashMark;
  if (selfPaint) {
    textRect.OffsetRect(0, -m_scrollOffset);
    textRect.top += 3;
    dc->FillSolidRect(textRect, kHeaderHighlight);
    // The toggle says what the last step showed: at 0 this step draws the text and sets 1, at 1 it
    // draws blanks and sets 0. A paint between two steps reads the same value, so it does not
    // disturb the rhythm.
    const bool showText = row.blinkToggle == 0;
    dc->DrawText(showText ? text : QString(kBlinkSpaces, u' '), textRect, format);
    row.blinkToggle = showText ? 1 : 0;
    if (Widget()) InvalidateRect(&textRect, FALSE);
    return;
  }
  textRect.top += 3;
  const bool hovered = folder == m_hoverFolder && m_hoverItem == -1;
  if (hovered || blinking)
    dc->FillSolidRect(CRect(1, row.headerRect.top, ClientWidth() - 2, row.headerRect.bottom - 6), kHeaderHighlight);
  // The arrow is centred in a band of 16 that starts 2 below the header's top: at a height of 12
  // it is drawn 2 + (16 - 12) / 2 = 4 below.
  m_arrows->Draw(dc, row.collapsed ? 1 : 0,
                 POINT{m_leftMargin + row.headerRect.left, row.headerRect.top + 2 + (16 - arrow.cy) / 2});
  // A blinking header shows what its last blink step showed.
  if (!blinking || row.blinkToggle == 1) dc->DrawText(text, textRect, format);
}

// An item of -1 stands for the folder's header. The rectangles come from the last layout, so a row
// that was not laid out yet has no useful area.
void CContactListCtrl::InvalidateItem(int item, int folder, BOOL erase) {
  if ((item == -1 && folder == -1) || !IsValidFolder(folder) || !Widget()) return;
  const tagListFolder& row = m_folders[folder];
  CRect area;
  if (item == -1) {
    if (row.collapsed && row.flashMark) return;  // its blink step repaints it
    area = row.headerRect;
  } else {
    if (!IsValidItem(folder, item)) return;
    area = row.items[item].rowRect;
  }
  area.OffsetRect(0, -m_scrollOffset);
  // The highlight starts at x = 1, left of the indented row, so the area is widened to the
  // window's edge.
  area.left = 0;
  area.top -= 2;
  InvalidateRect(&area, erase);
}

// Gives folder and item for an entry, the folder with item -1 for a header, and -1 for both when
// nothing is hit or the point lies in a hosted window.
void CContactListCtrl::HitTest(POINT point, int& folder, int& item, bool& onHead) const {
  folder = item = -1;
  onHead = false;
  // The stored rectangles are in content coordinates: a click at 10 with an offset of 100 is
  // looked up at 10 + 4 + 100 = 114.
  const POINT p{point.x, point.y + 4 + m_scrollOffset};
  for (int r = 0; r < int(m_folders.size()); ++r) {
    const tagListFolder& row = m_folders[r];
    CRect header = row.headerRect;
    if (!header.IsRectEmpty()) {
      header.left -= 6;
      if (header.PtInRect(p)) {
        folder = r;
        return;
      }
    }
    if (row.collapsed || row.HostsWindow()) continue;
    for (int i = 0; i < int(row.items.size()); ++i) {
      const CRect& rect = row.items[i].rowRect;
      if (!rect.PtInRect(p)) continue;
      folder = r;
      item = i;
      onHead = p.x >= rect.left + 2 && p.x < rect.left + 42;
      return;
    }
  }
}

// One blink step: flashing entries of open folders move their heads, and collapsed folders with a
// flashing entry blink their headers. What lies outside the view is skipped and its phase stays
// put. Nothing happens before the first paint.
void CContactListCtrl::RedrawFlashing() {
  CDC* dc = SelfPaintDC();
  if (!dc) return;
  for (int r = 0; r < int(m_folders.size()); ++r) {
    tagListFolder& row = m_folders[r];
    for (tagListItem& item : row.items)
      if (item.flashFlag && !row.collapsed && BandMeets(item.rowRect.top, item.rowRect.bottom))
        DrawItem(item, dc, TRUE);
    if (row.flashMark && row.collapsed && BandMeets(row.headerRect.top, row.headerRect.bottom))
      DrawFolderHeader(row, dc, r, TRUE);
  }
}

// --- Drawing an item ---------------------------------------------------------------------

QString CContactListCtrl::GetStatusIcon(int status) {
  switch (status) {
    case 1:
      return u"Status/online.png"_s;
    case 2:
      return u"Status/busy.png"_s;
    case 3:
      return u"Status/away.png"_s;
    case 5:
      return u"Status/invisible.png"_s;
    default:
      // An empty name makes DrawHead leave out the overlay.
      return {};
  }
}

void CContactListCtrl::DrawItem(tagListItem& item, CDC* dc, BOOL selfPaint) {
  if (!dc) return;
  DrawHead(item, dc, selfPaint);
  // A blink step changes the head only; the texts are still in the frame from the last paint.
  if (!selfPaint) DrawItemTexts(item, dc);
}

void CContactListCtrl::DrawItemTexts(tagListItem& item, CDC* dc) {
  const CRect& row = item.rowRect;
  // The texts start 14 right of the head's width: 34 from the row's left with small heads, 54 with
  // large ones.
  const CRect textRect(row.left + m_headSize + 14, row.top + 4, row.right, row.bottom);
  const QString name = item.text.isEmpty() && item.kind == kDiscussItem ? u"普通讨论组"_s : item.text;
  const bool own = item.kind == kPersonItem && item.id == services::SelfUin(m_services);
  const UINT line = DT_SINGLELINE | DT_NOPREFIX;

  CRect nameRect = textRect;
  // DT_CALCRECT only measures: it fits the rectangle to the text and draws nothing. The result is
  // then cut to the row, so that a long name ends in an ellipsis and the remark or nickname can
  // start right behind the name.
  dc->DrawText(name, &nameRect, line | DT_CALCRECT);
  nameRect.right = std::min(nameRect.right, textRect.right);
  nameRect.bottom = std::min(nameRect.bottom, textRect.bottom);
  dc->SetTextColor(own ? kOwnNameColour : kNameColour);
  dc->DrawText(name, nameRect, line | DT_END_ELLIPSIS);
  dc->SetTextColor(kGreyText);

  // Draws in the current colour, cut off at the row's right edge, and returns the area the text
  // took, which the callers store with the entry.
  const auto drawGrey = [&](const QString& text, CRect rect) {
    dc->DrawText(text, &rect, line | DT_CALCRECT);
    rect.right = std::min<LONG>(rect.right, textRect.right);
    dc->DrawText(text, rect, line | DT_END_ELLIPSIS);
    return rect;
  };

  if (m_headMode == 2) {
    const QString remark = services::Remark(m_services, item.id);
    if (!remark.isEmpty())
      drawGrey(u"("_s + remark + u")"_s, CRect(nameRect.right + 1, textRect.top, textRect.right, textRect.bottom));
    if (item.kind != kPersonItem) return;
    if (const auto unread = services::UnreadMiniBlog(m_services, item.id)) {
      item.miniBlogIconRect = CRect(textRect.left, textRect.top + 20, textRect.left + 16, textRect.top + 35);
      // Only the first drawing of an unread entry counts it; a repaint finds mark 1 or 2 and
      // leaves the count alone. Counting at each paint would keep the timer from ever stopping.
      if (item.miniBlogMark == 0) {
        item.miniBlogMark = 1;
        StartMiniBlogTimer();
      }
      const QString content = services::MiniBlogText(m_services, *unread);
      if (!content.isEmpty())
        item.miniBlogTextRect =
            drawGrey(content, CRect(textRect.left + 22, textRect.top + 22, textRect.right, textRect.bottom));
      // The unread text takes the second line, so the long nickname is not drawn.
      return;
    }
    const QString nick = services::LongNickname(m_services, item.id);
    if (!nick.isEmpty())
      item.longNickRect = drawGrey(nick, CRect(textRect.left, textRect.top + 22, textRect.right, textRect.bottom));
    return;
  }
  if (!services::HasMiniBlogService(m_services) || services::UnreadMiniBlog(m_services, item.id)) return;
  const QString nick = services::LongNickname(m_services, item.id);
  if (!nick.isEmpty())
    item.longNickRect = drawGrey(nick, CRect(nameRect.right + 3, textRect.top, textRect.right, textRect.bottom));
}

void CContactListCtrl::DrawHead(tagListItem& item, CDC* dc, BOOL selfPaint) {
  if (!dc) return;
  const CRect& row = item.rowRect;
  int dx = 6;
  int dy = 1;
  if (item.flashFlag) {
    if (selfPaint) {
      const int old = item.flashPhase;
      // The phase swings 0, 1, 2, 1, 0, 1 and so on. At 1 the previous phase gives the direction:
      // coming from 0 it goes on to 2, coming from 2 it goes back to 0.
      if (item.prevFlashPhase < 2 && item.flashPhase < 2)
        ++item.flashPhase;
      else if (--item.flashPhase < 0)
        item.flashPhase = 1;
      item.prevFlashPhase = old;
    }
    // Phases 0, 1 and 2 put the head 5, 6 and 7 to the right and 2, 1 and 2 down; phase 1 is the
    // place of a head at rest.
    dx = 5 + item.flashPhase;
    dy = item.flashPhase == 1 ? 1 : 2;
  }
  // A blink step draws in client coordinates over the shown picture; a paint in content ones.
  const int shift = selfPaint ? -m_scrollOffset : 0;
  const int x = row.left + dx;
  const int y = row.top + dy + shift;
  const int size = m_headSize;
  if (selfPaint) {
    // Wide enough for the head at all three offsets, from 5 up to size + 7, so no rest of the
    // previous step remains.
    const CRect area(row.left + 4, row.top + shift, row.left + size + 7, row.bottom + shift);
    dc->FillSolidRect(area, RGB(255, 255, 255));
    if (Widget()) InvalidateRect(&area, FALSE);
  }

  // The clip has to end with the head: without restoring the DC the texts drawn next would be cut
  // to the square.
  const int saved = dc->SaveDC();
  // Clip regions are in device coordinates.
  const CPoint origin = dc->GetViewportOrg();
  // In a paint the origin carries the scroll, so a y of 500 with an origin of -480 gives 20. In a
  // blink step the origin is 0 and y has been shifted already.
  const CRgn clip(RoundedSquare(x + origin.x, y + origin.y, size));
  dc->SelectClipRgn(&clip);
  const CRect square(x, y, x + size, y + size);
  const int overlayRight = x + size - kOverlaySize;
  const int overlayBottom = y + size - kOverlaySize;
  if (item.kind == kGroupItem) {
    const QString own = homedeck::GroupHeadFile(m_services, item.id);
    const QString fallback = homedeck::GroupHeadFile(m_services, 0);
    // The file for group 0 is the general one. Getting the same file for this group means it has
    // no picture of its own, and the skin's picture is used.
    if (own == fallback)
      DrawScaled(dc, u"Main/grouptip.png"_s, square);
    else
      DrawPicture(own, dc, x, y, size, size);
    if (GroupBlocked(m_services, item.id)) DrawOverlay(dc, u"Status/block.png"_s, overlayRight, overlayBottom);
  } else if (item.kind == kDiscussItem) {
    DrawScaled(dc, u"Main/discuss.png"_s, square);
    const DWORD receive = services::DiscussRecvMsgType(m_services, item.id);
    if (receive == 2 || receive == 3) DrawOverlay(dc, u"Status/block.png"_s, overlayRight, overlayBottom);
  } else {
    const int headIndex = services::InfoHeadIndex(m_services, item.id);
    const QString file = homedeck::ContactHeadFile(m_services, item.id, WORD(headIndex));
    if (item.status > 0) {
      DrawPicture(file, dc, x, y, size, size);
      // Status 1 gets no overlay, although GetStatusIcon has an icon for it.
      const QString overlay = item.status == 1 ? QString() : GetStatusIcon(item.status);
      if (!overlay.isEmpty()) DrawOverlay(dc, overlay, overlayRight, overlayBottom);
    } else {
      DrawGlowPictureEx(file, dc, x, y, size, size);
    }
    // This mark goes to the lower left, as the status overlay may already occupy the lower right.
    if (services::IsPutOut(m_services, item.id) || services::IsInTempBlackList(m_services, item.id))
      DrawOverlay(dc, u"Status/block.png"_s, x + 1, overlayBottom);
  }
  dc->RestoreDC(saved);
}

void CContactListCtrl::StartMiniBlogTimer() {
  // Only the first counted entry starts the timer; later ones share it. OnTimer and
  // ClearMiniBlogMarks take entries out of the count and stop the timer at 0.
  if (m_miniBlogMarks++ == 0) SetTimer(kMiniBlogTimer, kMiniBlogPeriod);
}

// --- Messages ----------------------------------------------------------------------------

LRESULT CContactListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_PAINT:
      // The wParam carries a pointer to a CDC here, not a device context handle.
      OnPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased: the frame covers the whole client area, and erasing
      // first would flicker.
      return TRUE;
    case WM_SIZE:
    // Keys are handled earlier, in PreTranslateMessage, so those that still arrive are dropped.
    case WM_KEYDOWN:
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == NM_COOLSB_CUSTOMDRAW)
        return HandleCustomDraw(0, reinterpret_cast<NMCSBCUSTOMDRAW*>(header));
      break;
    }
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      m_input->OnLButtonDown(PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      m_input->OnLButtonDblClk(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      m_input->OnLButtonUp(PointOf(lParam));
      return 0;
    case WM_RBUTTONUP:
      m_input->OnRButtonUp(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      m_input->OnMouseMove(wParam, PointOf(lParam));
      return 0;
    case WM_MOUSEHOVER:
      m_input->OnMouseHover(PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      m_input->OnMouseLeave();
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel distance is signed: -120 travels as 0xFF88, which would read as 65416 without
      // the cast.
      m_input->OnWheel(SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_VSCROLL:
      m_input->OnVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CContactListCtrl::OnTimer(UINT_PTR id) {
  if (id == kDragTimer) {
    KillTimer(kDragTimer);
    m_dragging = true;
  } else if (id == m_clickTimer && id != 0) {
    KillTimer(m_clickTimer);
    m_clickTimer = 0;
    if (!m_doubleClicked && IsValidItem(m_clickFolder, m_clickItem))
      OnItemClick(m_clickPoint.x, m_clickPoint.y, m_clickFolder, m_clickItem);
  } else if (id == kMiniBlogTimer) {
    bool counted = false;
    for (tagListFolder& row : m_folders) {
      for (tagListItem& item : row.items) {
        if (item.miniBlogMark != 1) continue;
        counted = true;
        // The mark holds for 20 ticks; the 21st sets it to 2, which takes the entry out of the
        // count and is not counted again by DrawItemTexts.
        if (++item.miniBlogTicks <= 20) continue;
        item.miniBlogMark = 2;
        if (m_miniBlogMarks > 0) --m_miniBlogMarks;
        if (m_miniBlogMarks == 0) KillTimer(kMiniBlogTimer);
      }
    }
    // Also true on the tick that ends the last mark, so that change is still painted.
    if (counted) Invalidate();
  }
}

BOOL CContactListCtrl::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  // The tooltip sees each message before a key can end the handling. A key taken by the input
  // returns TRUE, which keeps it from being dispatched to the window.
  if (m_toolTip) m_toolTip->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && m_input->OnKey(UINT(msg->wParam))) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}
