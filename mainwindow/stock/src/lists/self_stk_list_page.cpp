/*
 * Shows one folder's stocks as two-line rows and turns mouse input on them into selection,
 * reordering, deletion and menu commands. The rules object holds the stocks and their order, the
 * base list works with row indices, and the source answers service questions and carries out
 * requests. Because an index goes stale whenever the list changes, code that re-sorts, applies
 * changes or opens a menu keeps the stock's key and finds the row again. The window must exist
 * before Initialise, and scroll requests wait until the sheet attaches its scroll state. Hover,
 * press and drag share a few fields that the mouse handlers hand on to each other.
 */
#include "lists/self_stk_list_page.h"

#include <set>

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include "lists/mini_card_views.h"
#include "lists/self_stk_header.h"
#include "lists/self_stk_list_sheet.h"
#include "lists/stk_list_drop_target.h"
#include "lists/stock_mini_card_dlg.h"
#include "lists/stock_sort_strip.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {

constexpr COLORREF kEvenRow = RGB(255, 255, 255);
constexpr COLORREF kOddRow = RGB(244, 247, 252);
constexpr COLORREF kFocusRow = RGB(214, 228, 250);
constexpr COLORREF kNameColour = RGB(30, 82, 233);
constexpr COLORREF kMutedColour = RGB(110, 111, 111);
constexpr COLORREF kEmptyTextColour = RGB(100, 2, 2);
constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

constexpr BYTE kVeilAlpha = 96;
constexpr UINT kVeilBitmap = 6102;
constexpr COLORREF kDeleteKey = RGB(255, 0, 228);
// Folder commands start well above the MenuCommand values, so one number tells both kinds apart:
// 102 means the third entry of the folder list built for the menu, and 4 means delete.
constexpr UINT kFirstFolderCommand = 100;

// The display texts of a stock, as the stock service formats them for its lists.
struct StockTexts {
  QString name, price, percent, turnover, ratio, average, code, amount, high, low;
  DWORD last = 0;
  LONG change = 0;
  LONG averageMinusReference = 0;
};

// Asks the service's formatter afresh on each call and keeps nothing, so a repaint is enough to
// bring a row's figures up to date.
StockTexts ShowTextsOf(const StockKey& key) {
  StockTexts texts;
  const auto data = KeyToData(key);
  StkAppUtil::GetStkShowText(data.get(), texts.name, texts.price, texts.percent, texts.last, texts.change,
                             texts.turnover, texts.ratio, texts.average, texts.averageMinusReference, texts.code,
                             texts.amount, texts.high, texts.low);
  return texts;
}

// Values start at 1 because TrackPopupMenu with TPM_RETURNCMD answers 0 when the menu is dismissed
// without a choice.
enum MenuCommand : UINT {
  kViewQuote = 1,
  kAddStock = 2,
  kMoveToFolder = 3,
  kDeleteStock = 4,
  kMoveUp = 5,
  kMoveDown = 6,
  kDefaultOrder = 7,
};

UINT Enabled(bool enabled) { return MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED); }

// Red for a rise and green for a fall, as is usual on Chinese markets; an unchanged price is
// black.
COLORREF ChangeColour(LONG change) {
  if (change > 0) return RGB(246, 0, 0);
  if (change < 0) return RGB(60, 169, 26);
  return RGB(0, 0, 0);
}

}  // namespace

// The sheet and the source are held by reference and must outlive the page. The strip may be null,
// in which case Order() gives a default order. Nothing here needs a window; bitmaps, drop target
// and stocks wait for Initialise.
CSelfStkListPage::CSelfStkListPage(DWORD folder, CSelfStkListSheet& sheet, StockListSource& source,
                                   StockSortStrip* strip)
    : m_sheet(sheet),
      m_source(source),
      m_strip(strip),
      m_rules(source, folder),
      m_card(std::make_unique<CStockMiniCardDlg>(sheet.Services(), MakeMiniCardViews())) {
  SetItemHeights(kStockItemHeight, kStockItemHeight);
  m_cellFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// The event filter is taken off the surface in the destructor body, while the drop target it
// points to is still alive; the members go after that.
CSelfStkListPage::~CSelfStkListPage() {
  if (m_dropTarget && Widget()) Widget()->removeEventFilter(m_dropTarget.get());
}

QString CSelfStkListPage::ToolTipText(int index) const {
  if (index < 0 || index >= static_cast<int>(Items().size())) return {};
  const StockTexts texts = ShowTextsOf(Items()[index]);
  // The formatter can give a blank or a lone full-width dash for the code. The key's own code then
  // stands in, so the tip doesn't end in empty brackets.
  const QString code =
      texts.code.trimmed() == u"－"_s || texts.code.trimmed().isEmpty() ? Items()[index].code : texts.code;
  return u"%1（%2）"_s.arg(texts.name, code);
}

// Each call moves the list by at most one row, so repeated calls at an edge walk through it. With
// rows 3 to 9 of 20 visible, a point on row 9 scrolls to 10 and answers 10, and a point on row 3
// answers 2. Row 0 and the last row have nowhere further to go and answer themselves. An empty
// list answers -1.
int CSelfStkListPage::DragOver(POINT point) {
  const int count = static_cast<int>(Items().size());
  if (count == 0) return -1;
  int target = HitTest(point);
  if (target < 0) target = count - 1;
  int first = 0, last = -1;
  if (GetVisibleRange(&first, &last)) {
    if (target == first && target > 0) {
      --target;
      EnsureVisible(target, false);
    } else if (target == last && target + 1 < count) {
      ++target;
      EnsureVisible(target, false);
    }
  }
  return target;
}

// Both positions are row indices in the current order. The rules decide with Order() whether the
// move is allowed; the selection follows the stock to its new row just when they accept it.
// Dropping a row on itself changes nothing and answers false.
bool CSelfStkListPage::DropOwnDrag(int dragged, POINT point) {
  const int count = static_cast<int>(Items().size());
  int target = HitTest(point);
  if (target < 0) target = count - 1;
  m_dragging = false;
  m_buttonHeld = false;
  const bool moved = dragged != target && m_rules.MoveCustomSortPos(dragged, target, Order());
  if (moved) SelectItem(target, 3);
  Invalidate();
  return moved;
}

// Blocks until the drag is over. The drop target is told the dragged row before the drag and given
// -1 after it, so the row number doesn't linger into a later drag from elsewhere.
void CSelfStkListPage::StartDrag(int item) {
  if (!m_dropTarget || item < 0 || item >= static_cast<int>(Items().size())) return;
  m_dropTarget->SetOwnDrag(item);
  auto* drag = new QDrag(Widget());
  auto* data = new QMimeData;
  data->setText(Items()[item].code);
  drag->setMimeData(data);
  // exec runs its own event loop, so the list can be changed, or this page's window closed, before
  // it returns; that is why the handle is checked below. Qt disposes of the drag object and the
  // data it carries.
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  m_dropTarget->SetOwnDrag(-1);
  m_dragging = false;
  // The drag took the button's release, wherever it ended.
  m_buttonHeld = false;
  if (GetSafeHwnd()) Invalidate();
}

StockSortOrder CSelfStkListPage::Order() const { return m_strip ? m_strip->SortOrder() : StockSortOrder{}; }

void CSelfStkListPage::LoadBitmaps() {
  const QString folder = PathUtil::GetSkinDir() + u"main/"_s;
  m_rowEven.LoadFromFile(folder + u"stkitem1_n.bmp"_s, std::nullopt);
  m_rowOdd.LoadFromFile(folder + u"stkitem2_n.bmp"_s, std::nullopt);
  m_rowHot.LoadFromFile(folder + u"stkitem_h.bmp"_s, std::nullopt);
  m_rowFocus.LoadFromFile(folder + u"stkitem_s.bmp"_s, std::nullopt);
  m_delete[0].LoadFromFile(folder + u"stkitem_del_n.bmp"_s, kDeleteKey);
  m_delete[1].LoadFromFile(folder + u"stkitem_del_h.bmp"_s, kDeleteKey);
  m_delete[2].LoadFromFile(folder + u"stkitem_del_s.bmp"_s, kDeleteKey);
  m_veil.LoadFromFile(lookkit::ResourcePath(kVeilBitmap, u"bmp"_s), std::nullopt);
}

// The button sits 5 pixels from the row's right edge and 8 below its top. For a row with right 400
// and top 45, a 16 by 16 image gives 379 to 395 across and 53 to 69 down. Without a row or a
// loaded image the rectangle is empty, no point lies in it, and the button can't be hovered or
// pressed.
CRect CSelfStkListPage::DeleteButtonRect(int index) const {
  CRect item;
  if (!GetItemRect(index, &item) || m_delete[0].IsNull()) return {};
  const int right = item.right - 5;
  return {right - m_delete[0].Width(), item.top + 8, right, item.top + 8 + m_delete[0].Height()};
}

// The order matters: the surface exists only once the window does, and the stocks must be loaded
// before they can be sorted.
void CSelfStkListPage::Initialise() {
  LoadBitmaps();
  if (QWidget* surface = Widget()) {
    m_dropTarget = std::make_unique<CStkListDropTarget>(*this);
    surface->setAcceptDrops(true);
    surface->installEventFilter(m_dropTarget.get());
  }
  LoadStocks();
  SortStocks();
  if (GetSafeHwnd()) Invalidate();
}

// The base list keeps its own row count, which has to be set again whenever the rules reload, or
// hit tests and painting would use the old number of rows.
void CSelfStkListPage::LoadStocks() {
  m_rules.LoadStocks();
  SetItemCount(static_cast<int>(m_rules.Items().size()));
}

void CSelfStkListPage::SortStocks() { m_rules.SortStocks(Order()); }

// The selection is an index, so the selected stock's key is taken before the sort and looked up
// afterwards. The view doesn't scroll to it, and a single repaint at the end covers both the new
// order and the selection.
void CSelfStkListPage::ResortStocks() {
  const int selected = GetSelectedItem();
  const std::optional<StockKey> kept =
      selected >= 0 && selected < static_cast<int>(Items().size()) ? std::optional(Items()[selected]) : std::nullopt;
  m_rules.ResortStocks(Order());
  if (kept) SelectStock(*kept, false, false);
  if (GetSafeHwnd()) Invalidate();
}

void CSelfStkListPage::ApplyStockChanges(IBaseArray* changes) {
  const int selected = GetSelectedItem();
  const std::optional<StockKey> kept =
      selected >= 0 && selected < static_cast<int>(Items().size()) ? std::optional(Items()[selected]) : std::nullopt;
  const StockListChange change = m_rules.ApplyStockChanges(changes);
  // With nothing added or removed, the count and selection stay and a repaint suffices. Otherwise
  // a newly added stock takes the selection and is scrolled into view, ahead of the one selected
  // before. If the kept stock sat at row 4 and row 1 was removed, it is selected again at 3; if it
  // was itself removed, the lookup fails and nothing stays selected.
  if (change.added || change.removed) {
    // The selection is an index: it follows its stock, or goes with it.
    SelectItem(-1, 0);
    SetItemCount(static_cast<int>(Items().size()));
    if (change.added)
      SelectStock(Items()[change.lastAdded], true, true);
    else if (kept)
      SelectStock(*kept, false, false);
  }
  if (GetSafeHwnd()) Invalidate();
}

void CSelfStkListPage::UpdateQuotes(IBaseArray* ids) {
  if (m_strip) m_strip->OnQuotesChanged(ids);
  const std::vector<DWORD> list = BaseData::DwordsOf(ids);
  // A set keeps the lookup per row cheap when many ids arrive at once. Rows whose stock has no id
  // are passed over, and just the matching rows are repainted.
  const std::set<DWORD> changed(list.begin(), list.end());
  for (int i = 0; i < static_cast<int>(Items().size()); ++i) {
    const auto id = m_source.StockId(Items()[i]);
    if (id && changed.count(*id)) InvalidateItems(i, i);
  }
  if (m_card->GetSafeHwnd() && m_card->IsWindowVisible()) m_card->RefreshOnUpdate(ids);
}

// Answers false and leaves the selection as it was when the stock isn't in this folder. Callers
// may therefore pass a key that has meanwhile been removed.
bool CSelfStkListPage::SelectStock(const StockKey& key, bool scroll, bool redraw) {
  const int index = m_rules.Find(key);
  if (index < 0) return false;
  SelectItem(index, 3);
  if (scroll) EnsureVisible(index, false);
  if (redraw && GetSafeHwnd()) Invalidate();
  return true;
}

// Without an attached scroll state there is nothing to scroll, so the request is kept. A later
// request replaces an earlier one, and just the last is replayed.
void CSelfStkListPage::EnsureVisible(int index, bool partial) {
  if (!State()) {
    m_pendingScroll = std::make_pair(index, partial);
    return;
  }
  CMyBaseList::EnsureVisible(index, partial);
}

void CSelfStkListPage::ReplayPendingScroll() {
  if (!m_pendingScroll || !State()) return;
  const auto [index, partial] = *m_pendingScroll;
  m_pendingScroll.reset();
  CMyBaseList::EnsureVisible(index, partial);
}

void CSelfStkListPage::DrawItem(DRAWITEMSTRUCT* item) {
  CDC* dc = item->hDC;
  const int index = static_cast<int>(item->itemID);
  if (!dc || index >= static_cast<int>(Items().size())) return;
  const CRect rect(item->rcItem);
  const bool focus = (item->itemState & 1) != 0;
  // Focus wins over hover, and hover over the alternating stripes, which begin with the even image
  // at row 0. If the chosen image didn't load, a plain colour is used instead; a hovered row then
  // looks like its stripe.
  const CBitmap& row = focus ? m_rowFocus : index == m_hot ? m_rowHot : index % 2 ? m_rowOdd : m_rowEven;
  if (row.IsNull())
    dc->FillSolidRect(rect, focus ? kFocusRow : (index % 2 ? kOddRow : kEvenRow));
  else
    dc->DrawBitmap(rect, row);

  const StockTexts texts = ShowTextsOf(Items()[index]);
  struct Cell {
    QString text;
    int width;
    COLORREF colour;
  };
  // The order is the layout: the first four cells form the upper line and the last three the lower
  // one, so inserting a cell means adjusting the loop's 7 and its tests against 4.
  const Cell cells[] = {
      {texts.name, 90, kNameColour},
      {u"现价:"_s + texts.price, 110, RGB(0, 0, 0)},
      {u"涨幅:"_s + texts.percent, 90, ChangeColour(texts.change)},
      {u"涨跌额:"_s + texts.amount, 90, ChangeColour(texts.change)},
      {u"换手:"_s + texts.turnover, 90, kMutedColour},
      {u"最高价:"_s + texts.high, 110, kMutedColour},
      {u"最低价:"_s + texts.low, 90, kMutedColour},
  };
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&m_cellFont);
  int x = rect.left + 5;
  for (int i = 0; i < 7; ++i) {
    // The fifth cell starts the lower line at the left edge again. Text fills 7 to 21 pixels below
    // the row's top on the upper line and 26 to 40 on the lower, which fits the 45-pixel row.
    if (i == 4) x = rect.left + 5;
    const int top = rect.top + (i < 4 ? 3 : 22);
    dc->SetTextColor(cells[i].colour);
    dc->DrawText(cells[i].text, CRect(x + 3, top + 4, x + cells[i].width, top + 18), kCellFormat);
    x += cells[i].width;
  }
  if (index == m_hot && m_deleteState >= 1 && m_deleteState <= 3 && !m_delete[m_deleteState - 1].IsNull())
    dc->DrawBitmap(DeleteButtonRect(index), m_delete[m_deleteState - 1]);
}

// Three cases exclude each other: during a drag moves are ignored, with a row pressed they can
// only start a drag, and otherwise they update the hover.
void CSelfStkListPage::OnMouseMove(POINT point) {
  if (m_dragging) return;
  if (m_buttonHeld && m_pressItem >= 0) {
    const int dx = point.x - m_pressPoint.x, dy = point.y - m_pressPoint.y;
    // Compares squared distance, so small jitter stays a click: 2 pixels both ways gives 8 and is
    // ignored, while 3 pixels one way gives 9 and starts the drag.
    if (dx * dx + dy * dy > 8) {
      m_dragging = true;
      StartDrag(m_pressItem);
    }
    return;
  }
  if (!m_tracking) {
    // A leave request is good for one WM_MOUSELEAVE. The flag is cleared by that message, so the
    // next move asks again; without it the hover would stick after the pointer left.
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_tracking = TrackMouseEvent(&request);
  }
  const int hit = HitTest(point);
  const bool onButton = hit >= 0 && DeleteButtonRect(hit).PtInRect(point);
  if (hit != m_hot) {
    const int old = m_hot;
    m_hot = hit;
    if (QWidget* surface = Widget()) surface->setToolTip(ToolTipText(hit));
    m_deleteState = hit < 0 ? 0 : onButton ? 2 : 1;
    InvalidateItems(old, old);
    // State 3 is left alone here, so a pressed button stays pressed while the pointer moves within
    // its row. Going to another row drops the press, and the release then deletes nothing.
    InvalidateItems(hit, hit);
  } else if (hit >= 0 && (m_deleteState == 1 || m_deleteState == 2) && m_deleteState != (onButton ? 2 : 1)) {
    m_deleteState = onButton ? 2 : 1;
    InvalidateItems(hit, hit);
  }
}

// Deletes just when the button was pressed and the release is on it too; sliding off it first
// cancels.
void CSelfStkListPage::OnLeftUp(POINT point) {
  if (m_deleteState != 3) return;
  const bool onButton = m_hot >= 0 && DeleteButtonRect(m_hot).PtInRect(point);
  InvalidateItems(m_hot, m_hot);
  if (onButton) {
    m_deleteState = 2;
    DeleteStockByButton();
  } else {
    m_deleteState = HitTest(point) == m_hot ? 1 : 0;
  }
}

void CSelfStkListPage::DeleteStockByButton() {
  // Managed stocks are deleted only from the menu, where the question says what else goes.
  if (IsManagedFolder(Folder()) || m_hot < 0 || m_hot >= static_cast<int>(Items().size())) return;
  // The question runs its own loop, where the pointer leaves the row and the list may change
  // or go: only what is taken here is used after it.
  const StockKey key = Items()[m_hot];
  const DWORD folder = Folder();
  StockListSource& source = m_source;
  // No row is taken out here. ApplyStockChanges does that when the change comes in.
  if (source.Confirm(u"是否删除该只自选股"_s)) source.DeleteStock(key, folder);
}

void CSelfStkListPage::DrawBackground(CDC* dc, const CRect& clip) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, RGB(255, 255, 255));
  if (!Items().empty()) return;
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&m_cellFont);
  dc->SetTextColor(kEmptyTextColour);
  dc->DrawText(u"请添加股票！"_s, CRect(5, 10, client.right, 38), kCellFormat);
}

void CSelfStkListPage::DrawForeground(CDC* dc, const CRect& clip) {
  if (!m_source.StockServiceOffline()) return;
  // The veil over a list whose quotes are not coming in, stretched over the whole list.
  CRect client;
  GetClientRect(&client);
  dc->DrawBitmap(client, m_veil, {}, kVeilAlpha);
}

// The header and the strip each hold a sort, and both are cleared. Order() reads the strip, so the
// pages must be sorted again after its reset. This affects the pages of all folders, not just this
// one.
void CSelfStkListPage::RestoreDefaultOrder() {
  CSelfStkHeader& header = m_sheet.Header();
  header.SetSortState(CSelfStkHeader::kCustomOrder);
  header.Columns().SetSortColumn(SelfStkColumnSet::FindColumnByKey(header.Columns().Shown(), kNameColumnKey));
  m_sheet.ResortAllPages();
  if (m_strip) {
    m_strip->ResetSortOrder();
    m_sheet.ResortAllPages();
  }
  m_sheet.Repaint();
}

void CSelfStkListPage::ShowContextMenu(POINT point) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const bool online = m_source.UserOnline();
  // The right button's press has already selected the row under the pointer, so by the release the
  // focus item is the row the menu is for.
  const int index = GetFocusItem();
  std::vector<std::pair<DWORD, QString>> others;
  const bool onItem = HitTest(point) >= 0 && index >= 0 && index < static_cast<int>(Items().size());
  // The menu runs its own loop, where the list may change: the stock is found again by its key.
  const std::optional<StockKey> key = onItem ? std::optional(Items()[index]) : std::nullopt;
  if (!onItem) {
    menu.AppendODMenu(Enabled(online), new CMenuXPText(kAddStock, u"添加自选股"_s));
    menu.AppendODMenu(Enabled(true), new CMenuXPText(kDefaultOrder, u"恢复默认排序"_s));
  } else {
    // The position in this list becomes the command number, so it must stay unchanged until
    // RunItemCommand has read it.
    for (const auto& folder : m_source.Folders())
      if (folder.first != Folder()) others.push_back(folder);
    const StockItemMenu state =
        ItemMenuFor(Items()[index], index, static_cast<int>(Items().size()), online, !others.empty());
    menu.AppendODMenu(Enabled(state.viewQuote), new CMenuXPText(kViewQuote, u"查看行情"_s));
    menu.AppendSeparator();
    menu.AppendODMenu(Enabled(state.moveUp), new CMenuXPText(kMoveUp, u"上移"_s));
    menu.AppendODMenu(Enabled(state.moveDown), new CMenuXPText(kMoveDown, u"下移"_s));
    menu.AppendSeparator();
    if (state.moveToMenu) {
      auto* folders = new CMenuXP;
      folders->CreatePopupMenu();
      for (size_t i = 0; i < others.size(); ++i)
        folders->AppendODMenu(Enabled(true), new CMenuXPText(kFirstFolderCommand + UINT(i), others[i].second));
      menu.AppendODPopup(MF_POPUP, folders, new CMenuXPText(kMoveToFolder, u"移动股票至分组"_s));
    } else if (state.hasMoveTo) {
      menu.AppendODMenu(Enabled(false), new CMenuXPText(kMoveToFolder, u"移动股票至分组"_s));
    }
    menu.AppendODMenu(Enabled(state.deleteStock), new CMenuXPText(kDeleteStock, u"删除该股票"_s));
    menu.AppendODMenu(Enabled(true), new CMenuXPText(kDefaultOrder, u"恢复默认排序"_s));
  }
  POINT screen = point;
  ClientToScreen(&screen);
  // Screen coordinates are needed here. A dismissed menu gives 0, which runs nothing.
  const UINT command = *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this);
  if (command == kAddStock) {
    m_source.FocusStockSearch();
  } else if (command == kDefaultOrder) {
    RestoreDefaultOrder();
  } else if (command != 0 && key) {
    RunItemCommand(command, *key, others);
  }
}

// The row is looked up again by key, as its index may have shifted while the menu was open.
// Command 101 moves the stock to the second folder offered; smaller numbers go through the switch.
void CSelfStkListPage::RunItemCommand(UINT command, const StockKey& key,
                                      const std::vector<std::pair<DWORD, QString>>& others) {
  const int index = m_rules.Find(key);
  if (index < 0) return;  // removed while the menu was open
  if (command >= kFirstFolderCommand && command - kFirstFolderCommand < others.size()) {
    m_sheet.MoveStockToFolder(key, Folder(), others[command - kFirstFolderCommand].first);
    return;
  }
  switch (command) {
    case kViewQuote:
      if (const auto id = m_source.StockId(key)) m_source.OpenQuotePage(*id);
      break;
    case kMoveUp:
    case kMoveDown: {
      const int to = command == kMoveUp ? index - 1 : index + 1;
      if (m_rules.MoveCustomSortPos(index, to, Order())) {
        SelectItem(to, 3);
        Invalidate();
      }
      break;
    }
    case kDeleteStock: {
      // Folder and source are copied to locals because the question runs a loop in which this page
      // may go away; the key belongs to the caller's frame.
      const DWORD folder = Folder();
      StockListSource& source = m_source;
      if (source.Confirm(DeleteQuestion(folder))) source.DeleteStock(key, folder);
      break;
    }
    default:
      break;
  }
}

LRESULT CSelfStkListPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_MOUSELEAVE: {
      m_tracking = false;
      const int old = m_hot;
      m_hot = -1;
      m_deleteState = 0;
      InvalidateItems(old, old);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus();
      m_buttonHeld = false;
      m_dragging = false;
      m_pressItem = -1;
      // Pressing the delete button neither selects the row nor arms a drag: m_pressItem stays -1
      // and the function returns early.
      if (m_hot >= 0 && (m_deleteState == 1 || m_deleteState == 2) && DeleteButtonRect(m_hot).PtInRect(point)) {
        m_deleteState = 3;
        InvalidateItems(m_hot, m_hot);
        return 0;
      }
      if (const int hit = HitTest(point); hit >= 0) {
        SelectItem(hit, 3);
        m_buttonHeld = true;
        m_pressPoint = point;
        m_pressItem = hit;
      }
      return 0;
    case WM_LBUTTONUP:
      m_buttonHeld = false;
      m_dragging = false;
      // Runs before the test below, which relies on the button state it leaves behind.
      OnLeftUp(point);
      // A click outside every row with no row pressed clears the selection.
      if (m_pressItem < 0 && HitTest(point) < 0 && m_deleteState == 0) SelectItem(-1, 0);
      return 0;
    case WM_RBUTTONDOWN:
      if (const int hit = HitTest(point); hit >= 0) SelectItem(hit, 3);
      SetFocus();
      return 0;
    case WM_RBUTTONUP:
      ShowContextMenu(point);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (const int hit = HitTest(point); hit >= 0)
        if (const auto id = m_source.StockId(Items()[hit])) m_source.OpenQuotePage(*id);
      return 0;
    default:
      return CMyBaseList::WindowProc(message, wParam, lParam);
  }
}

}  // namespace homedeck::stock
