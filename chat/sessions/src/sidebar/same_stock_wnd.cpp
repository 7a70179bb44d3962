/*
 * Shows the stocks shared with one contact in a child list, as a view of four rows over the array
 * held here. Load asks the service for an update and shows what it already has; when the answer
 * comes, the sink calls OnSameStocksUpdated, which takes the list again from the top. Clicks on
 * the page buttons and messages from the list come back to WindowProc, which moves the view or
 * opens a stock. Setup must come before Load, since ShowFrom gives rows to no list that does not
 * exist yet.
 */
#include "sidebar/same_stock_wnd.h"

#include <utility>

#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "kernel/web/web_entry.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "sidebar/same_stock_list.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace talkpane {

// The service's event, forwarded to the window while it lives.
class SameStockSink final : public ComObject<SameStockSink, SingleThreadCount, ISameSelfStkEvent> {
 public:
  // A plain pointer that the window sets and clears itself; once it is null, late events are
  // answered with S_OK and dropped.
  CSameStockWnd* window = nullptr;
  HRESULT OnSameSelfStkUpdated(DWORD uin) override {
    if (window) window->OnSameStocksUpdated(uin);
    return S_OK;
  }

 private:
  friend class ComObject<SameStockSink, SingleThreadCount, ISameSelfStkEvent>;
  // Private, so outside code can't delete the sink; its life ends through the reference count in
  // ComObject.
  ~SameStockSink() = default;
};

}  // namespace talkpane

namespace {

constexpr int kBand = 16;
constexpr RECT kTitleRect{0, 1, 80, 15};
constexpr RECT kPageDownRect{107, 4, 116, 9};
constexpr RECT kPageUpRect{126, 4, 135, 9};
constexpr DWORD kMarketMask = 0xF;

// A new array of `count` elements of `list` from `first` on.
ComPtr<IBaseArray> Slice(IBaseArray* list, int first, int count) {
  ComPtr<IBaseArray> slice;
  if (!BaseData::CreateArray(slice.Put())) return {};
  for (int i = first; i < first + count; ++i) {
    ComPtr<IBaseData> element;
    // An element that can't be read is left out, so the slice may hold fewer than `count` entries.
    if (SUCCEEDED(list->GetData(UINT(i), element.Put()))) (void)slice->AddData(element.get());
  }
  return slice;
}

}  // namespace

CSameStockWnd::CSameStockWnd(ServiceSource services) : m_sink(SameStockSink::Make()), m_services(std::move(services)) {
  // The pointer is set before the sink is registered, so an event that follows at once already
  // finds the window.
  m_sink->window = this;
  (void)CsCmd::RegisterExtension(uuidof<ISameSelfStkEvent>(), nullptr, m_sink.get());
}

CSameStockWnd::~CSameStockWnd() {
  // Cleared first: someone else may still hold a reference to the sink after this window is gone.
  m_sink->window = nullptr;
  (void)CsCmd::UnregisterExtension(uuidof<ISameSelfStkEvent>(), m_sink.get());
  m_pageDown.reset();
  m_pageUp.reset();
  m_list.reset();
}

void CSameStockWnd::Setup() {
  const auto makeButton = [this](UINT id, const QString& picture, const RECT& rect) {
    auto button = std::make_unique<CButtonEx>();
    button->Create(QString(), WS_CHILD | WS_VISIBLE, rect, this, id);
    const QString path = lookkit::SkinPath(picture);
    button->SetBitmaps(path, path, path);
    button->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // The buttons start hidden and appear when the mouse rests on the window and there are more
    // than four stocks.
    button->ShowWindow(SW_HIDE);
    button->SetDrawStyle(false);
    return button;
  };
  m_pageDown = makeButton(kStockPageDownId, u"Chat\\Stock_Down.bmp"_s, kPageDownRect);
  m_pageUp = makeButton(kStockPageUpId, u"Chat\\Stock_Up.bmp"_s, kPageUpRect);
  CRect client;
  GetClientRect(&client);
  // The top 16 pixels stay free for the title and the page buttons; PlaceChildren keeps the same
  // band.
  client.top += kBand;
  m_list = std::make_unique<CSameStockList>(m_services);
  m_list->CreateEx(0, QString(), QString(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, kStockListId);
  m_list->InitColumns();
  m_list->ShowWindow(SW_SHOW);
}

void CSameStockWnd::Load(DWORD uin) {
  m_uin = uin;
  if (ComPtr<ISameSelfStk> service = FindService<ISameSelfStk>(m_services)) {
    (void)service->UpdateSameSelfStk(m_uin, nullptr);
    // Shows the list the service has at this moment, without waiting for the update just
    // requested.
    TakeList(QString(), true);
  }
  Invalidate();
}

void CSameStockWnd::OnSameStocksUpdated(DWORD uin) {
  // The event carries the Uin it is about; answers for other contacts must not reset this view.
  if (uin != m_uin) return;
  if (FindService<ISameSelfStk>(m_services)) TakeList(u"共同关注股票"_s, false);
  Invalidate();
}

void CSameStockWnd::TakeList(const QString& title, bool titleByCount) {
  ComPtr<ISameSelfStk> service = FindService<ISameSelfStk>(m_services);
  m_stocks.reset();
  // After a failure the pointer is emptied again, so StockCount gives 0 instead of counting a
  // partial result.
  if (!service || FAILED(service->GetSameSelfStk(m_uin, m_stocks.Put()))) m_stocks.reset();
  // Load lets the count choose between the two titles, while the event path passes its title in.
  m_title = titleByCount ? (StockCount() > 0 ? u"共同关注股票"_s : u"今日荐股"_s) : title;
  ShowFrom(0);
}

void CSameStockWnd::ShowFrom(int first) {
  m_firstRow = first;
  if (!m_stocks || !m_list) return;
  // With 10 stocks and `first` 3 the list receives stocks 3 to 6 as its rows 0 to 3. Up to four
  // stocks fit, so the whole array is passed and no slice is made.
  if (StockCount() > kStockRowsShown)
    m_list->SetData(Slice(m_stocks.get(), first, kStockRowsShown).get());
  else
    m_list->SetData(m_stocks.get());
}

int CSameStockWnd::StockCount() const {
  UINT count = 0;
  if (!m_stocks || FAILED(m_stocks->GetCount(&count))) return 0;
  return int(count);
}

void CSameStockWnd::ShowButtons(bool show) {
  for (CButtonEx* button : {m_pageDown.get(), m_pageUp.get()})
    if (button) button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSameStockWnd::PlaceChildren() {
  // A move message can arrive before Setup has made the children.
  if (!m_pageDown || !m_pageUp || !m_list) return;
  m_pageDown->MoveWindow(107, 4, 9, 5);
  m_pageUp->MoveWindow(126, 4, 9, 5);
  CRect client;
  GetClientRect(&client);
  client.top += kBand;
  m_list->MoveWindow(client);
  Invalidate();
}

void CSameStockWnd::OpenRow(int row) {
  // Turns the list's row back into a position in the full array: row 2 with the view starting at 3
  // is stock 5. The position is checked against the current count before it is used.
  const int index = row + m_firstRow;
  if (!m_stocks || index >= StockCount()) return;
  ComPtr<IBaseData> element;
  if (FAILED(m_stocks->GetData(UINT(index), element.Put())) || !element) return;
  DWORD stock = 0;
  if (ComPtr<IStockReference> reference = FindService<IStockReference>(m_services))
    (void)reference->GetStockIndex(element.get(), &stock);
  DWORD market = 0;
  (void)element->GetDword(u"dwMarketType", &market);
  // Just the low four bits of the market type count: 0x11 gives 1 and opens the page, 0x13 gives 3
  // and does nothing.
  if ((market & kMarketMask) == 1 || (market & kMarketMask) == 2) (void)Util::Web::GotoStockPage(m_services, stock);
}

void CSameStockWnd::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kStockListBack);
  // Without stocks the background is still filled, but no title is drawn.
  if (m_title.isEmpty() || StockCount() == 0) return;
  CFont font;
  font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(m_title, kTitleRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SelectObject(old);
}

LRESULT CSameStockWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
      PlaceChildren();
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_MOUSEMOVE: {
      // Hover and leave messages come once per request, so tracking is renewed with each move.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 10};
      ::TrackMouseEvent(&track);
      break;
    }
    case WM_MOUSEHOVER:
    case kMsgStockListHover:
      // Hovering over the list counts as hovering over this window, because the list covers the
      // area below the band and takes the mouse messages there.
      if (StockCount() > kStockRowsShown) ShowButtons(true);
      return 0;
    case WM_MOUSELEAVE:
    case kMsgStockListLeave: {
      POINT cursor{};
      ::GetCursorPos(&cursor);
      CRect place;
      GetWindowRect(&place);
      // Moving from the band onto the list or a button also sends a leave message. The real cursor
      // position is therefore compared with the whole window, and the buttons vanish once the
      // mouse is outside it.
      if (!place.PtInRect(cursor)) ShowButtons(false);
      return 0;
    }
    case kMsgStockListClick:
      OpenRow(int(wParam));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kStockPageDownId) {
        // One click moves the view by one stock and stops when the last one shows: with 6 stocks
        // the first row goes from 0 to 1 to 2, and then 2 + 4 < 6 fails.
        if (StockCount() > kStockRowsShown && m_firstRow + kStockRowsShown < StockCount()) ShowFrom(m_firstRow + 1);
        return 0;
      }
      if (LOWORD(wParam) == kStockPageUpId) {
        // Stops at the first stock, so the start of the view doesn't go below 0.
        if (StockCount() > kStockRowsShown && m_firstRow > 0) ShowFrom(m_firstRow - 1);
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
