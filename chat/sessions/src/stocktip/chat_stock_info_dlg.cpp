/*
 * Shows one stock in a small topmost strip and keeps its quote current. The host stores a stock
 * and place with SetStock, which changes nothing on screen, and then opens or repositions the
 * window. Reference record and market data pass through Format into the name, quote and colour
 * members, which Paint draws. Market events refresh those members, while a two-second timer causes
 * the redraw. Adding to the own stocks is a request whose outcome arrives later through a second
 * sink. Both sinks point back to the dialog and are unbound before it goes.
 */
#include "stocktip/chat_stock_info_dlg.h"

#include <algorithm>
#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/homedeck.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "kernel/web/web_entry.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/path_util.h"
#include "stocktip/stock_quote_format.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace {

constexpr SIZE kStripSize{245, 21};
constexpr POINT kNameAt{2, 4};
constexpr POINT kQuoteAt{50, 4};
constexpr RECT kQuoteArea{50, 0, 186, 0};  // the bottom is the client's
constexpr RECT kAddButton{212, 2, 227, 23};
constexpr RECT kPageButton{228, 2, 243, 23};
constexpr UINT kRepaintMs = 2000;
constexpr COLORREF kStripColour = 0xE9DFDE;  // RGB(222, 223, 233)
// The reply code compared against is -2, so a reply of 0 counts as a failure here.
constexpr LONG kAddReplySuccess = -2;
constexpr HRESULT kAlreadyInFolder = HResult(0xE0630002);
constexpr HRESULT kTooManyOwnStocks = HResult(0xE0630001);

QString SkinFile(const QString& name) { return PathUtil::GetSkinDir() + u"Chat/StockTips/"_s + name; }

void SetButtonImages(CButtonEx& button, const QString& stem) {
  (void)button.SetBitmaps(SkinFile(stem + u"01.bmp"_s), SkinFile(stem + u"02.bmp"_s), SkinFile(stem + u"03.bmp"_s));
}

// Without the main window service the message is dropped silently.
void TellUser(const ServiceSource& services, const QString& text) {
  if (const ComPtr<IHomedeckMgr> homedeck = FindService<IHomedeckMgr>(services))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, 1, nullptr);
}

}  // namespace

// The market event sink; the strip unbinds it before going, so a late event does nothing.
class CChatStockInfoDlg::MarketSink final : public ComObject<MarketSink, SingleThreadCount, IStockMarketEvent> {
 public:
  explicit MarketSink(CChatStockInfoDlg* owner) : m_owner(owner) {}
  void Unbind() { m_owner = nullptr; }
  HRESULT OnMarketDataUpdated(IBaseArray* indexes) override {
    if (m_owner) m_owner->OnMarketUpdated(indexes);
    return S_OK;
  }

 private:
  ~MarketSink() override = default;
  CChatStockInfoDlg* m_owner;
};

// The own-stock service's answer to an add request.
class CChatStockInfoDlg::AddReplySink final : public ComObject<AddReplySink, SingleThreadCount, ISinkHelper> {
 public:
  // The pointer is not owning. The service may hold the sink longer than the dialog lives, so
  // Unbind() must run before the dialog is gone.
  explicit AddReplySink(CChatStockInfoDlg* owner) : m_owner(owner) {}
  void Unbind() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, IBaseData*) override {
    if (m_owner) m_owner->OnAddReply(code);
    return S_OK;
  }

 private:
  ~AddReplySink() override = default;
  CChatStockInfoDlg* m_owner;
};

CChatStockInfoDlg::CChatStockInfoDlg(CWnd* host, ServiceSource services)
    : CDialog(talkpane::kStockInfoTemplate, host),
      m_marketSink(MarketSink::Make(this)),
      m_addSink(AddReplySink::Make(this)),
      m_services(std::move(services)) {
  m_templateSize = CSize(kStripSize.cx, kStripSize.cy);
  m_templateStyle = WS_POPUP;
}

// Events are cut off first, then the window is destroyed here, while this class's members still
// exist for messages sent during the destruction.
CChatStockInfoDlg::~CChatStockInfoDlg() {
  (void)CsCmd::UnregisterExtension(uuidof<IStockMarketEvent>(), m_marketSink.get());
  m_marketSink->Unbind();
  m_addSink->Unbind();
  if (GetSafeHwnd()) (void)DestroyWindow();
}

void CChatStockInfoDlg::SetStock(DWORD stockId, int left, int top) {
  m_stockId = stockId;
  m_left = left;
  m_top = top;
}

BOOL CChatStockInfoDlg::Open() {
  // Creation runs OnInitDialog, which uses the stock and place, so SetStock has to come before the
  // first Open().
  if (!GetSafeHwnd() && !Create(talkpane::kStockInfoTemplate, GetParent())) return FALSE;
  // Shown without activation, so the chat window keeps the keyboard focus. The position is left
  // alone: a window that already exists moves in Reposition().
  return SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CChatStockInfoDlg::Reposition() {
  if (!GetSafeHwnd()) return;
  MoveWindow(m_left, m_top, kStripSize.cx, kStripSize.cy, TRUE);
  RefreshAdded();
}

void CChatStockInfoDlg::EnsureQuote() {
  // Format() also succeeds with placeholders when there is no market service, so a subscription is
  // tried just when the record or the market data is missing.
  if (Format()) return;
  if (const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services)) {
    (void)market->SubscribeStock(m_stockId, TRUE);
    (void)market->CommitSubscription();
  }
}

void CChatStockInfoDlg::Hide() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

BOOL CChatStockInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(m_left, m_top, kStripSize.cx, kStripSize.cy, TRUE);
  (void)m_page.Create(QString(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kPageButton, this, talkpane::kStockPageButton);
  (void)m_add.Create(QString(), WS_CHILD | BS_PUSHBUTTON, kAddButton, this, talkpane::kStockAddButton);
  // Without its background the strip has no font and no button images.
  if (m_background.LoadFromFile(SkinFile(u"back.bmp"_s))) {
    (void)m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
    SetButtonImages(m_add, u"add"_s);
    SetButtonImages(m_page, u"info"_s);
  }
  // The add button was created without WS_VISIBLE and appears here, after its images are set.
  m_add.ShowWindow(SW_SHOW);
  RefreshAdded();
  (void)CsCmd::RegisterExtension(uuidof<IStockMarketEvent>(), nullptr, m_marketSink.get());
  // The timer drives the redraw of the quote; market events change the texts without invalidating
  // the window.
  SetTimer(talkpane::kStockRepaintTimer, kRepaintMs);
  return TRUE;
}

// Translates the stock id into the market and code pair by which the own-stock service is asked. A
// field that cannot be read stays 0 or empty in the key, and the key is still returned.
ComPtr<IBaseData> CChatStockInfoDlg::StockKey() const {
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  ComPtr<IBaseData> record;
  if (!reference || FAILED(reference->GetStkRefData(m_stockId, record.Put())) || !record) return {};
  ComPtr<IBaseData> key;
  if (!BaseData::CreateData(key.Put())) return {};
  DWORD market = 0;
  QString code;
  (void)record->GetDword(u"dwMarketType", &market);
  (void)BaseData::GetStr(record.get(), u"strStockCode", code);
  (void)key->SetDword(u"dwMarketType", market);
  (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
  return key;
}

void CChatStockInfoDlg::SetAddImages(bool added) {
  SetButtonImages(m_add, added ? u"isadded"_s : u"add"_s);
  m_add.SetToolTip(added ? u"已经添加为自选股"_s : u"点击添加为自选股"_s);
  // Kept in step with the images, because AddToOwnStocks() refuses by this flag and RefreshAdded()
  // compares with it.
  m_added = added;
}

void CChatStockInfoDlg::RefreshAdded() {
  const ComPtr<IBaseData> key = StockKey();
  m_page.SetToolTip(u"点击进入查看行情页面"_s);
  m_page.Invalidate();
  const ComPtr<ISelfStockMgr> ownStocks = FindService<ISelfStockMgr>(m_services);
  // Without the service or a key the shown state stays as it was.
  if (!ownStocks || !key) return;
  // Compared with S_OK rather than tested for success, so another success code such as S_FALSE
  // means the stock is not in the folder.
  const bool inFolder = ownStocks->IsStockInFolder(talkpane::kOwnStockFolder, key.get()) == S_OK;
  // The images are loaded from files, so they are changed only when the state differs.
  if (inFolder != m_added) SetAddImages(inFolder);
  m_add.Invalidate();
}

void CChatStockInfoDlg::AddToOwnStocks() {
  if (m_added) return;
  const ComPtr<IBaseData> key = StockKey();
  const ComPtr<ISelfStockMgr> ownStocks = FindService<ISelfStockMgr>(m_services);
  if (!key || !ownStocks) return;
  // A success result says just that the request was taken; the button changes when the sink's
  // answer reaches OnAddReply().
  const HRESULT result = ownStocks->AddSelfStock(key.get(), talkpane::kOwnStockFolder, m_addSink.get());
  // Both special codes are failure codes too, so they must be tested before the general FAILED
  // branch to get their own text.
  if (result == kAlreadyInFolder)
    TellUser(m_services, u"该组已经包括这只股票!"_s);
  else if (result == kTooManyOwnStocks)
    TellUser(m_services, u"您最多只能添加50个自选股，现已超限!"_s);
  else if (FAILED(result))
    TellUser(m_services, u"添加自选股失败!"_s);
}

void CChatStockInfoDlg::OnAddReply(LONG code) {
  if (code != kAddReplySuccess) {
    TellUser(m_services, u"添加自选股失败!"_s);
    return;
  }
  // The state is asked from the service again instead of being set directly, so the button shows
  // what the folder really holds for the present stock.
  RefreshAdded();
  Invalidate();
}

void CChatStockInfoDlg::OnMarketUpdated(IBaseArray* indexes) {
  const std::vector<DWORD> changed = BaseData::DwordsOf(indexes);
  // The event carries a list of stock ids, and those other than the shown one are ignored. The new
  // text becomes visible at the next repaint.
  if (std::find(changed.begin(), changed.end(), m_stockId) != changed.end()) (void)Format();
}

// Collects everything in locals and assigns the members at the end, so a false return leaves the
// previous name, quote and colour in place.
bool CChatStockInfoDlg::Format() {
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  ComPtr<IBaseData> record;
  if (!reference || FAILED(reference->GetStkRefData(m_stockId, record.Put())) || !record) return false;
  QString name;
  (void)BaseData::GetStr(record.get(), u"strStockName", name);

  // Stays empty without a market service; the name is then shown with the placeholder quote and
  // the call succeeds.
  std::optional<talkpane::MarketFigures> figures;
  if (const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services)) {
    ComPtr<IBaseData> data;
    if (FAILED(market->GetMarketData(m_stockId, data.Put())) || !data) return false;
    // Starts as TRUE, and the call must also succeed, so a price counts as known only after a
    // clear answer that it is not zero.
    BOOL zero = TRUE;
    talkpane::MarketFigures read;
    read.filled = SUCCEEDED(market->IsLastPxZero(data.get(), &zero)) && !zero;
    (void)data->GetDword(u"dwLastPx", &read.lastPx);
    INT value = 0;
    // Copied on success alone; a missing field leaves the figure at its default of 0.
    if (SUCCEEDED(data->GetInt(u"nUpDecline", &value))) read.upDecline = value;
    if (SUCCEEDED(data->GetInt(u"nUpDownValue", &value))) read.upDownValue = value;
    figures = read;
  }
  const talkpane::StockQuoteText text = talkpane::FormatStockQuote(figures);
  m_name = name;
  m_quote = text.quote;
  m_colour = text.colour;
  return true;
}

// Draws the whole strip from the background up. It formats again first, so the drawn quote is the
// latest; if that fails, the texts of the last success are drawn.
void CChatStockInfoDlg::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (m_background.IsNull())
    dc->FillSolidRect(client, kStripColour);
  else
    dc->DrawBitmap(client, m_background);
  if (!m_font.IsNull()) dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  (void)Format();
  dc->SetTextColor(0);
  (void)dc->TextOut(kNameAt.x, kNameAt.y, m_name);
  dc->SetTextColor(m_colour);
  (void)dc->TextOut(kQuoteAt.x, kQuoteAt.y, m_quote);
}

BOOL CChatStockInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case talkpane::kStockAddButton:
      AddToOwnStocks();
      return TRUE;
    case talkpane::kStockPageButton:
      (void)Util::Web::GotoStockPage(m_services, m_stockId);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CChatStockInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    // Nothing is drawn while the program is ending.
    if (!AppUtil::QueryExitState() && wParam) Paint(reinterpret_cast<CDC*>(wParam));
    // The strip is drawn entirely while erasing, so TRUE is returned in each case to keep the
    // default background from being painted over it.
    return TRUE;
  }
  if (message == WM_TIMER && wParam == talkpane::kStockRepaintTimer) {
    CRect client;
    GetClientRect(&client);
    RECT quote = kQuoteArea;
    quote.bottom = client.bottom - 1;
    // The TRUE asks for erasing, and it is the erase message that draws the strip; with FALSE the
    // quote would not be redrawn. The area starts at x = 50, leaving the name and the buttons out.
    InvalidateRect(&quote, TRUE);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
