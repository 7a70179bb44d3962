/*
 * Shows the hits of a stock search in a popup that appears without taking the activation from the
 * window being typed in. SetData sorts the hits into the user's own stocks and the others and adds
 * the own ones first; ShowList or ShowNoResultList then sizes and shows the popup. Each row keeps
 * its stock index as item data, from which a selection or a picked row is resolved. Picks go to
 * the ICallback handler as a row number, and GetItemData turns that number into a stock.
 */
#include "widgetry/self_stock_search_list.h"

#include <utility>

#include <QApplication>
#include <QWidget>

#include "lookkit/drawing.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "service_lookups.h"
#include "shared/base_data.h"
#include "widgetry/messages.h"
#include "widgetry/paint_messages.h"
#include "widgetry/search_list_ctrl.h"
#include "widgetry_service.h"

using namespace Qt::StringLiterals;
using namespace widgetry;
namespace nb = widgetry::lookups;

namespace {

constexpr UINT kF4 = 0x73;
constexpr DWORD kNoSortHeader = 0x8000;  // the list style LVS_NOSORTHEADER

// The fields of one hit that the list needs. Market, code and name come from the reference data
// and keep their defaults while hasRef is false.
struct Hit {
  DWORD index = 0;
  DWORD market = 0;
  QString code;
  QString name;
  bool hasRef = false;
};

// Reads the index from the hit itself and the rest from its attached reference object. Failed
// reads are ignored.
Hit ReadHit(IBaseData* data) {
  Hit hit;
  (void)data->GetDword(u"dwStockIndex", &hit.index);
  if (const auto ref = nb::StockRefData(data)) {
    hit.hasRef = true;
    (void)ref->GetDword(u"dwMarketType", &hit.market);
    (void)BaseData::GetStr(ref.get(), u"strStockCode", hit.code);
    (void)BaseData::GetStr(ref.get(), u"strStockName", hit.name);
  }
  return hit;
}

}  // namespace

CSelfStockSearchList::CSelfStockSearchList() : CSelfStockSearchList(widgetry::PlatformService) {}

CSelfStockSearchList::CSelfStockSearchList(ServiceSource services)
    : m_services(std::move(services)), m_list(std::make_unique<CSearchListCtrl>()) {}

// Destroying the window first lets messages sent during the teardown still find the handler.
CSelfStockSearchList::~CSelfStockSearchList() {
  if (m_hWnd) DestroyWindow();
  m_handler.reset();
}

BOOL CSelfStockSearchList::CreateList(CWnd* parent, const CRect& rect) {
  // Only a strip 2 pixels high at first; ShowList and ShowNoResultList give the popup its real
  // place and height.
  const CRect place(rect.left, rect.top, rect.right, rect.top + 2);
  if (!CreateEx(WS_EX_TOOLWINDOW, u"StockSearchList"_s, u"StockSearchList"_s, WS_POPUP, place, parent, 0)) return FALSE;
  // Together with SW_SHOWNOACTIVATE this keeps the keyboard in the search edit while the popup
  // opens.
  Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  ShowWindow(SW_SHOWNOACTIVATE);
  const DWORD style = WS_CHILD | WS_VISIBLE | kNoSortHeader | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_REPORT;
  if (!m_list->Create(style, CRect(1, 1, place.Width() - 1, place.Height() - 1), this, kListId)) return FALSE;
  m_list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
  InitHeadCtrl();
  return TRUE;
}

void CSelfStockSearchList::InitHeadCtrl() {
  (void)m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  CBitmap picture;
  // The picture is added twice to fill the image indexes 0 and 1; the columns below refer to index
  // 1.
  if (picture.LoadFromFile(lookkit::SkinPath(u"Stock\\Search\\SelfStockSearchBtn_Normal.bmp"_s))) {
    (void)m_images.Add(&picture, RGB(255, 0, 255));
    (void)m_images.Add(&picture, RGB(255, 0, 255));
  }
  if (CHeaderCtrl* header = m_list->GetHeaderCtrl()) header->SetImageList(&m_images);
  const QString titles[] = {u"匹配"_s, u"类型"_s, u"中文名称"_s};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column;
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_IMAGE;
    column.fmt = LVCFMT_CENTER;
    column.cx = 80;
    column.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(titles[i].utf16()));
    column.iImage = 1;
    (void)m_list->InsertColumn(i, &column);
  }
}

void CSelfStockSearchList::SetEventHandler(ICallback* handler) {
  if (handler == m_handler.get()) return;
  m_handler = ComPtr<ICallback>(handler);
}

// Only the low four bits select the name: 0x12 gives 2 and so B股. Values 9 to 15 lie beyond the
// table and give the undefined text.
QString CSelfStockSearchList::ConvertStockType(UINT marketType) {
  static constexpr const char16_t* kKinds[] = {u"指数", u"A股",    u"B股",    u"基金", u"国债",
                                               u"企债", u"可转债", u"国回购", u"权证"};
  const UINT kind = marketType & 0xF;
  return kind < std::size(kKinds) ? QString::fromUtf16(kKinds[kind]) : u"未定义"_s;
}

// Rebuilds the rows from the hits; null hits leave the list as it was. Repainting is off during
// the rebuild and has to be switched on again at the end, so an early return in between would
// freeze the list. Rows are added only once the service has delivered the user's stock keys.
void CSelfStockSearchList::SetData(const QString& text, IBaseArray* hits) {
  if (!hits) return;
  m_list->Widget()->setUpdatesEnabled(false);
  m_list->DeleteAllItems();
  m_list->DeleteAllData();
  m_list->SetHighlithText(text);
  // DWORD(-1) stands for no own stock among the hits.
  m_lastOwn = DWORD(-1);
  m_list->SetLastInSelf(0);

  const auto stocks = FindService<ISelfStockMgr>(m_services);
  ComPtr<IBaseArray> own;
  if (stocks && SUCCEEDED(stocks->GetAllSelfStockKeys(own.Put())) && own) {
    struct Key {
      DWORD market = 0;
      QString code;
    };
    std::vector<Key> keys;
    UINT count = 0;
    (void)own->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> key;
      if (FAILED(own->GetData(i, key.Put())) || !key) continue;
      Key k;
      (void)key->GetDword(u"dwMarketType", &k.market);
      (void)BaseData::GetStr(key.get(), u"strStockCode", k.code);
      keys.push_back(k);
    }
    ComPtr<IBaseArray> mine;
    ComPtr<IBaseArray> others;
    if (BaseData::CreateArray(mine.Put()) && BaseData::CreateArray(others.Put())) {
      UINT hitCount = 0;
      (void)hits->GetCount(&hitCount);
      for (UINT i = 0; i < hitCount; ++i) {
        ComPtr<IBaseData> data;
        if (FAILED(hits->GetData(i, data.Put())) || !data) continue;
        const Hit hit = ReadHit(data.get());
        // Code and market both have to match, since the same code can occur in more than one
        // market.
        const bool isOwn = std::any_of(keys.begin(), keys.end(),
                                       [&](const Key& k) { return k.code == hit.code && k.market == hit.market; });
        ComPtr<IBaseData> copy;
        // Both arrays receive copies, so the caller's hits are not changed. A hit that can't be
        // copied is left out.
        if (!BaseData::CreateData(copy.Put())) continue;
        (void)data->CopyTo(copy.get());
        // The reference data travels as an object; keep the same one.
        if (const auto ref = nb::StockRefData(data.get()))
          (void)copy->SetUnknown(u"pStkRefData", uuidof<IBaseData>(), ref.get());
        (void)(isOwn ? mine : others)->AddData(copy.get());
      }
      UINT ownCount = 0;
      (void)mine->GetCount(&ownCount);
      if (ownCount > 0) {
        AddDataToList(text, mine.get());
        ComPtr<IBaseData> last;
        // AddDataToList takes at most kMaxRows hits, so the last own stock shown is at the smaller
        // of the two counts minus 1. With 3 own hits and a larger limit, that is index 2.
        const UINT shown = std::min<UINT>(ownCount, kMaxRows);
        if (SUCCEEDED(mine->GetData(shown - 1, last.Put())) && last) {
          (void)last->GetDword(u"dwStockIndex", &m_lastOwn);
          m_list->SetLastInSelf(m_lastOwn);
        }
      }
      AddDataToList(text, others.get());
    }
  }
  m_list->Widget()->setUpdatesEnabled(true);
  m_list->Invalidate();
}

// Appends rows to what the list already holds. The limit counts per call, so own and other hits
// together can reach twice kMaxRows. Hits without reference data give no row but still count
// towards the limit.
void CSelfStockSearchList::AddDataToList(const QString&, IBaseArray* hits) {
  if (!hits) return;
  UINT count = 0;
  (void)hits->GetCount(&count);
  for (UINT i = 0; i < count && i < UINT(kMaxRows); ++i) {
    ComPtr<IBaseData> data;
    if (FAILED(hits->GetData(i, data.Put())) || !data) continue;
    const Hit hit = ReadHit(data.get());
    if (!hit.hasRef) continue;
    // Inserting at the current item count appends, which keeps own stocks above the others.
    const int row = m_list->InsertItem(m_list->GetItemCount(), hit.code);
    (void)m_list->SetItemText(row, 1, ConvertStockType(hit.market));
    (void)m_list->SetItemText(row, 2, hit.name);
    (void)m_list->SetItemData(row, hit.index);
  }
}

// Rows beyond kVisibleRows do not add height; they are reached by scrolling. An empty list still
// gets 25 pixels.
int CSelfStockSearchList::GetListHeight() { return std::min(m_list->GetItemCount(), kVisibleRows) * kRowHeight + 25; }

void CSelfStockSearchList::AdjustCtrl() {
  (void)m_list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  m_list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  // Three columns take 240 pixels while every row fits. With more rows they take 222, and the 18
  // pixels saved leave room for the vertical scroll bar.
  const int width = m_list->GetItemCount() <= kVisibleRows ? 80 : 74;
  for (int column = 0; column < 3; ++column) (void)m_list->SetColumnWidth(column, width);
}

// Uses only the left, top and width of the anchor; the height follows from the number of rows, so
// SetData has to run before this. The inner list is inset by 1 pixel on each side to leave the
// painted frame visible.
void CSelfStockSearchList::ShowList(const CRect& anchor) {
  m_noResult = FALSE;
  AdjustCtrl();
  const int height = GetListHeight();
  MoveWindow(anchor.left, anchor.top, anchor.Width(), height);
  m_list->MoveWindow(1, 1, anchor.Width() - 2, height - 2);
  m_list->ShowWindow(SW_SHOWNOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
}

// The inner list is hidden because the message is painted on the popup itself, which the list
// would cover. The flag has to be set before the repaint.
void CSelfStockSearchList::ShowNoResultList(const CRect& anchor) {
  m_noResult = TRUE;
  MoveWindow(anchor.left, anchor.top, anchor.Width(), 30);
  m_list->ShowWindow(SW_HIDE);
  ShowWindow(SW_SHOWNOACTIVATE);
  Invalidate();
}

// When the toolkit knows a focus window, only the popup or its list counts. Without one, the popup
// holds the focus if it is the application's active window.
BOOL CSelfStockSearchList::HoldsFocus() const {
  CWnd* focus = CWnd::GetFocus();
  if (focus) return focus == this || focus == static_cast<CWnd*>(m_list.get()) ? TRUE : FALSE;
  return GetSafeHwnd() && QApplication::activeWindow() == Widget() ? TRUE : FALSE;
}

// Sends the key straight to the list, so the selection can move while the keyboard focus stays in
// the search edit.
void CSelfStockSearchList::SelectNextItem() { m_list->SendMessage(WM_KEYDOWN, VK_DOWN, 0); }

void CSelfStockSearchList::SelectPreItem() { m_list->SendMessage(WM_KEYDOWN, VK_UP, 0); }

void CSelfStockSearchList::ClearSelectState() {
  const int selected = m_list->GetNextItem(-1, LVNI_SELECTED);
  if (selected >= 0) (void)m_list->SetItemState(selected, 0, LVIS_SELECTED);
}

BOOL CSelfStockSearchList::GetSelectItemData(DWORD& stockIndex, QString& name) {
  // With nothing selected GetNextItem gives -1, which the range check in GetItemData turns into
  // FALSE with both outputs untouched.
  return GetItemData(m_list->GetNextItem(-1, LVNI_SELECTED), stockIndex, name);
}

BOOL CSelfStockSearchList::GetItemData(int row, DWORD& stockIndex, QString& name) {
  if (row < 0 || row >= m_list->GetItemCount()) return FALSE;
  // The item data is the stock index that AddDataToList stored with the row; column 2 holds the
  // name.
  stockIndex = DWORD(m_list->GetItemData(row));
  name = m_list->GetItemText(row, 2);
  return TRUE;
}

BOOL CSelfStockSearchList::GetItemData(int row, QString& code, QString& name) {
  if (row < 0 || row >= m_list->GetItemCount()) return FALSE;
  code = m_list->GetItemText(row, 0);
  name = m_list->GetItemText(row, 2);
  return TRUE;
}

// Positive values scroll down, negative ones up. The division drops the remainder, so a distance
// smaller than one row does nothing; if rows were 20 high, -120 would scroll up six lines.
void CSelfStockSearchList::ScrollBy(int pixels) {
  // The list scrolls by whole rows.
  const int rows = pixels / kRowHeight;
  for (int i = 0; i < std::abs(rows); ++i) m_list->SendMessage(WM_VSCROLL, rows > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
}

void CSelfStockSearchList::OnMouseWheel(IBaseData* data) {
  INT delta = 0;
  // A wheel turned forward has a positive delta but should scroll up, hence the minus sign.
  if (data && SUCCEEDED(data->GetInt(u"delta", &delta))) ScrollBy(-delta);
}

// Tells the handler which row was picked, by its number only. The handler can pass it to
// GetItemData, which rejects a row out of range.
void CSelfStockSearchList::RaisePick(int row) {
  if (!m_handler) return;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return;
  (void)data->SetInt(u"nItem", row);
  // The local reference keeps the handler alive if it replaces itself during the event.
  const ComPtr<ICallback> handler = m_handler;
  (void)handler->OnEvent(kEventConfirm, data.get());
}

LRESULT CSelfStockSearchList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Erasing is answered before the switch, with white as the background on which WM_PAINT then
  // draws the frame and the message.
  if (const auto answer = widgetry::AnswerEraseWith(*this, message, wParam, RGB(255, 255, 255))) return *answer;
  switch (message) {
    case WM_KILLFOCUS: {
      CWnd* next = CWnd::GetFocus();
      // Focus moving to the inner list is still inside the popup and keeps it open; a move
      // elsewhere clears the selection and hides it.
      if (next != m_list.get()) {
        ClearSelectState();
        ShowWindow(SW_HIDE);
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if (!dc) return 0;
      CRect client;
      GetClientRect(&client);
      CBrush frame(RGB(150, 165, 178));
      dc->FrameRect(client, &frame);
      // Hits are drawn by the child list, so the popup itself paints text only when there are
      // none.
      if (m_noResult) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(9, 22, 47));
        dc->SelectObject(g_DefaultFont.GetFont());
        dc->DrawText(u"无匹配结果"_s, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // The cast to SHORT keeps the sign of the delta: a turn of -120 becomes ScrollBy(120) and
      // moves down.
      ScrollBy(-SHORT(HIWORD(DWORD(wParam))));
      return TRUE;
    case WM_SYSKEYDOWN:
      if (wParam == kF4) return 0;
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_CLOSE:
      // Alt+F4 belongs to the window manager on this desktop; the list never closes by it.
      return 0;
    case kMsgListFocusLost:
      // The message carries a window pointer, which is only compared. If it is the popup itself,
      // the popup stays open.
      if (reinterpret_cast<CWnd*>(wParam) != this) ShowWindow(SW_HIDE);
      return 0;
    case kMsgListEnter:
      RaisePick(0);
      return CWnd::WindowProc(message, wParam, lParam);
    case kMsgListClick:
      // The row comes from the message. The base class still gets the message after the handler
      // has run.
      RaisePick(int(wParam));
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
