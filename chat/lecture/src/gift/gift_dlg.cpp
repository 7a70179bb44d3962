/*
 * Runs the gift popup from its creation to the answer to a sent request. WM_CREATE makes the web
 * page, OnInitDialog builds the controls and fills them from GiftServices, and WM_SHOWWINDOW asks
 * the services for fresh data. The page keeps the picked gift and price in its own members; Send
 * reads them together with the receiver and the count, has CheckGiftSend judge them and passes the
 * request on. Answers return through two DialogReply sinks, which are detached before the dialog
 * goes. The balance on screen and the one Send checks against change together in ShowBalance.
 */
#include "gift/gift_dlg.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QWidget>

#include "gift/gift_rules.h"
#include "gift/gift_services.h"
#include "gift/gift_wnd.h"
#include "interfaces/callback_sinks.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "module/talkpane_service.h"
#include "port/ui/after_base.h"
#include "port/ui/combo_box.h"
#include "port/ui/static.h"
#include "port/ui/text_extent.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;
using talkpane::gift::GiftPageKind;

namespace talkpane::gift {

// Hands a reply to one of the dialog's handlers while the dialog lives.
class DialogReply final : public ComObject<DialogReply, SingleThreadCount, ISinkHelper> {
 public:
  using Handler = void (CGiftDlg::*)(LONG code, IBaseData* data);
  DialogReply(CGiftDlg* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
  // A reply that arrives after this still gets S_OK but reaches no handler, so a service may hold
  // the sink longer than the dialog lives.
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, IBaseData* data) override {
    if (m_owner) (m_owner->*m_handler)(code, data);
    return S_OK;
  }

 private:
  // The destructor is private so that only the reference counting in the base can end a reply;
  // nobody can delete one directly or put one on the stack.
  friend class ComObject<DialogReply, SingleThreadCount, ISinkHelper>;
  ~DialogReply() override = default;
  CGiftDlg* m_owner;
  Handler m_handler;
};

}  // namespace talkpane::gift

namespace {

constexpr UINT_PTR kActivationTimer = 32;
constexpr UINT kActivationPeriod = 20;
constexpr COLORREF kBrushColour = 0xF2F2F1;
constexpr COLORREF kFrameColour = 0xB58239;
constexpr DWORD kStaticStyle = WS_CHILD | WS_VISIBLE;

// A control's place: x from the left edge, y from the bottom edge of the client area.
struct Place {
  UINT id;
  int x;
  // Measured up to the control's top edge, not its bottom: the send button with 36 here and a
  // height of 26 ends 10 pixels above the bottom of the client area.
  int fromBottom;
  int width;
  int height;
};
constexpr Place kPlaces[] = {
    {CGiftDlg::kReceiverLabel, 20, 60, 34, 15}, {CGiftDlg::kReceivers, 56, 65, 175, 15},
    {CGiftDlg::kCountLabel, 261, 60, 30, 15},   {CGiftDlg::kCount, 293, 66, 170, 21},
    {CGiftDlg::kBalance, 20, 35, 150, 20},      {CGiftDlg::kDetailsLink, 260, 28, 47, 13},
    {CGiftDlg::kRechargeLink, 332, 28, 23, 13}, {CGiftDlg::kCashOutLink, 362, 28, 23, 13},
    {CGiftDlg::kSend, 410, 36, 56, 26},         {CGiftDlg::kTipLine, 20, 15, 330, 13},
};

const char16_t* const kCounts[] = {u"1", u"5", u"10", u"50", u"99"};

QString Skin(const char16_t* relative) { return lookkit::SkinPath(QString::fromUtf16(relative)); }

}  // namespace

CGiftDlg::CGiftDlg() : CGiftDlg(talkpane::gift::CoreGiftServices(talkpane::PlatformService)) {}

CGiftDlg::CGiftDlg(std::shared_ptr<talkpane::gift::GiftServices> services)
    : CDialog(talkpane::kGiftTemplate),
      m_services(std::move(services)),
      m_reply(talkpane::gift::DialogReply::Make(this, &CGiftDlg::OnPresentReply)),
      m_balanceReply(talkpane::gift::DialogReply::Make(this, &CGiftDlg::OnBalanceReply)) {
  m_templateStyle = WS_POPUP;
  m_templateSize = {494, 349};
}

CGiftDlg::~CGiftDlg() {
  // Both sinks are cut off first, so no reply can call into a dialog that is being taken down. The
  // window is then destroyed while the members still exist, because messages handled during the
  // destruction may use them.
  m_reply->Detach();
  m_balanceReply->Detach();
  DestroyWindow();
}

BOOL CGiftDlg::CreateGiftDialog() { return Create(talkpane::kGiftTemplate, nullptr); }

// The controls start with empty rectangles and get their places from Layout, which finds them by
// id. A control added here therefore needs an entry in kPlaces as well, or it keeps its empty
// size.
void CGiftDlg::CreateControls() {
  const auto button = [this](UINT id, const char16_t* normal, const char16_t* hover, const char16_t* down) {
    auto made = std::make_unique<CButtonEx>();
    (void)made->Create(QString(), WS_CHILD | WS_VISIBLE, RECT{}, this, id);
    (void)made->SetBitmaps(Skin(normal), Skin(hover), Skin(down));
    made->SetHasHand(TRUE);
    return made;
  };
  m_details = button(kDetailsLink, u"chat\\detail_n.bmp", u"chat\\detail_h.bmp", u"chat\\detail_h.bmp");
  m_recharge =
      button(kRechargeLink, u"chat\\gift_recharge_n.bmp", u"chat\\gift_recharge_h.bmp", u"chat\\gift_recharge_h.bmp");
  m_cashOut = button(kCashOutLink, u"chat\\cash_n.bmp", u"chat\\cash_h.bmp", u"chat\\cash_h.bmp");
  m_sendButton =
      button(kSend, u"chat\\Gift_btn_send_n.bmp", u"chat\\Gift_btn_send_h.bmp", u"chat\\Gift_btn_send_d.bmp");
  const auto label = [this](UINT id, const QString& text) {
    auto made = std::make_unique<CStatic>();
    (void)made->Create(text, kStaticStyle, RECT{}, this, id);
    return made;
  };
  m_tip = label(kTipLine, QString());
  m_balanceText = label(kBalance, QString());
  m_receiverLabel = label(kReceiverLabel, u"送给："_s);
  m_countLabel = label(kCountLabel, u"数量："_s);
  m_receiverBox = std::make_unique<CComboBox>();
  (void)m_receiverBox->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{}, this, kReceivers);
  m_countBox = std::make_unique<CComboBox>();
  (void)m_countBox->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, RECT{}, this, kCount);
}

BOOL CGiftDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // This has to precede the filling below: FillReceivers, the count list and ShowBalance all write
  // to controls made here.
  CreateControls();
  m_brush.CreateSolidBrush(kBrushColour);
  (void)m_background.LoadFromFile(Skin(u"chat\\Gift_bk.bmp"), std::nullopt);
  FillReceivers();
  for (const char16_t* count : kCounts) (void)m_countBox->AddString(QString::fromUtf16(count));
  (void)m_countBox->SetCurSel(0);
  // An unknown balance counts as 0, so gifts with a price are refused until OnBalanceReply brings
  // a real figure.
  ShowBalance(m_services->Balance().value_or(0));
  // The page kinds count from 1 and the array from 0, so kCashOut (4) lands in m_addresses[3].
  // OpenLink uses the same shift.
  for (int kind = 1; kind <= 4; ++kind) m_addresses[kind - 1] = m_services->PageAddress(GiftPageKind(kind));
  SetTimer(kActivationTimer, kActivationPeriod);
  Layout();
  if (m_page && m_page->GetSafeHwnd()) {
    // Set before the navigation so that the page has an origin to compare addresses with; while it
    // is empty, ReadGiftNavigation recognises no pick.
    m_page->m_pageAddress = m_addresses[0];
    m_page->Navigate2(m_addresses[0]);
    m_page->ShowWindow(SW_SHOW);
  }
  return TRUE;
}

// The receivers are the members with a role in the group, the own account left out.
void CGiftDlg::FillReceivers() {
  // m_receivers runs parallel to the box: entry i of the box is the account at m_receivers[i], and
  // Send relies on that. The box must stay unsorted, and both must be refilled together. Nothing
  // is selected afterwards, so Send asks for a receiver until the user chooses one.
  m_receivers.clear();
  m_receiverBox->ResetContent();
  const DWORD self = m_services->SelfUin();
  for (const talkpane::gift::GroupMember& member : m_services->Members(m_group))
    if (member.identity != 0 && member.uin != self) m_receivers.push_back(member.uin);
  for (DWORD uin : m_receivers) (void)m_receiverBox->AddString(m_services->Name(uin));
  (void)m_receiverBox->SetCurSel(-1);
}

void CGiftDlg::Layout() {
  // A WM_SIZE handled before CreateControls has run ends here; OnInitDialog calls Layout itself
  // once the controls exist.
  if (!m_details || !m_details->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The page begins 2 pixels down and is 77 shorter than the client area, so it ends 75 above the
  // bottom, clear of the highest control, which starts at 66.
  if (m_page && m_page->GetSafeHwnd())
    m_page->MoveWindow(client.left + 1, client.top + 2, client.Width() - 3, client.Height() - 77);
  std::map<UINT, CRect> rects;
  for (const Place& place : kPlaces)
    rects[place.id] =
        CRect(CPoint(client.left + place.x, client.bottom - place.fromBottom), CSize(place.width, place.height));
  // A label takes the width its text measures in this font; the box beside it starts after it
  // and keeps its right edge.
  for (const auto& [label, box] : {std::pair{kReceiverLabel, kReceivers}, std::pair{kCountLabel, kCount}}) {
    // The gap is taken before the label grows. The receiver label spans 20 to 54 and its box 56 to
    // 231, a gap of 2; if the text measures 40, the label ends at 60 and the box runs from 62 to
    // 231. A shorter text changes nothing, because both edges only move right.
    const int gap = rects[box].left - rects[label].right;
    if (const CWnd* text = GetDlgItem(int(label)))
      rects[label].right = std::max(rects[label].right, rects[label].left + TextExtentOf(*text).cx);
    rects[box].left = std::max(rects[box].left, rects[label].right + gap);
  }
  for (const auto& [id, rect] : rects)
    if (CWnd* control = GetDlgItem(int(id))) control->MoveWindow(rect);
}

void CGiftDlg::PaintBackground(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  CBitmap frame;
  // The whole bitmap starts in the frame colour and the inner rectangle leaves out one pixel on
  // each side, which remains as the border. Drawing off screen first means that the window
  // receives the finished picture in one step.
  frame.CreateCompatibleBitmap(dc, client.Width(), client.Height(), kFrameColour);
  {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&frame);
    const CRect inner(1, 1, client.Width() - 1, client.Height() - 1);
    if (!m_background.IsNull())
      memory.DrawBitmap(inner, m_background);
    else
      memory.FillSolidRect(inner, kBrushColour);
    // The memory context lets go of the bitmap before it is drawn to the window below.
    memory.DeleteDC();
  }
  dc->DrawBitmap(client, frame);
}

const CBrush* CGiftDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (kind == CTLCOLOR_DLG) return &m_brush;
  if (kind == CTLCOLOR_STATIC) {
    // Label text is drawn without a background box of its own, so only the brush shows behind it.
    dc->SetBkMode(TRANSPARENT);
    return &m_brush;
  }
  return CDialog::OnCtlColor(dc, control, kind);
}

LRESULT CGiftDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The base call is an argument, so it has finished before the page is created as a child of
      // this window.
      return port::ui::AfterBase(CDialog::WindowProc(message, wParam, lParam), [&] {
        m_page = std::make_unique<CGiftWnd>();
        // A page that could not be created is dropped. The dialog stays usable without it, but
        // Send then finds no gift and only shows a tip.
        if (!m_page->CreatePage(this)) m_page.reset();
      });
    case WM_SHOWWINDOW:
      // Every show or hide message comes through here. Only the balance has a reply to wait for,
      // and the message still goes on to the base class.
      m_services->Refresh(m_group, m_balanceReply.get());
      break;
    case WM_TIMER:
      if (UINT_PTR(wParam) == kActivationTimer) {
        OnTimer(kActivationTimer);
        return 0;
      }
      break;
    case WM_SIZE:
      return port::ui::AfterBase(CDialog::WindowProc(message, wParam, lParam), [&] { Layout(); });
    case WM_ERASEBKGND:
      // In this message wParam carries a CDC pointer. Returning TRUE reports the background as
      // done, so the base class does not erase over it.
      PaintBackground(reinterpret_cast<CDC*>(wParam));
      return TRUE;
    // Posted by the gift page after a double click, when the pick is already stored in the page.
    case talkpane::kMsgGiftSendNow:
      return Send();
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// The dialog closes as soon as another window takes the activation; the window manager
// activates it a moment after it shows, so only a dialog that has been active closes.
void CGiftDlg::OnTimer(UINT_PTR id) {
  const QWidget* w = Widget();
  if (id != kActivationTimer) return;
  if (w && w->isActiveWindow()) {
    m_wasActive = true;
    return;
  }
  if (!m_wasActive) return;
  // Stopped before the window goes, so no further tick asks for a second destruction.
  KillTimer(kActivationTimer);
  DestroyWindow();
}

BOOL CGiftDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  switch (id) {
    case kSend:
      (void)Send();
      return TRUE;
    case kDetailsLink:
    case kRechargeLink:
    case kCashOutLink:
      OpenLink(id);
      return TRUE;
    case kCount:
      if (code == CBN_EDITCHANGE) {
        OnCountEdited();
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CGiftDlg::OnCountEdited() {
  // Typing "12a" leaves "12", and "05" leaves nothing. The caret is put back at the end because
  // the text was replaced under the user's typing.
  const QString kept = talkpane::gift::KeepCountDigits(m_countBox->GetCurrentText());
  m_countBox->SetEditText(kept);
  m_countBox->SetEditSel(int(kept.size()), int(kept.size()));
}

LRESULT CGiftDlg::Send() {
  const DWORD gift = m_page ? m_page->m_giftId : talkpane::gift::kNoGift;
  const DWORD price = m_page ? m_page->m_price : talkpane::gift::kNoGift;
  const int receiver = m_receiverBox->GetCurSel();
  // The range check also protects the index into m_receivers further down, which is reached only
  // when this is true.
  const bool chosen = receiver >= 0 && receiver < int(m_receivers.size());
  const talkpane::gift::GiftSendCheck check =
      talkpane::gift::CheckGiftSend(chosen, m_countBox->GetCurrentText(), gift, price, m_balance);
  // check.count is meaningful only when the tip is empty.
  if (!check.tip.isEmpty()) {
    m_tip->SetWindowText(check.tip);
    return -1;
  }
  const HRESULT sent = m_services->Present(m_group, m_room, m_receivers[receiver], gift, check.count, m_reply.get());
  // Success means only that the request went out. The dialog stays open until OnPresentReply
  // learns the outcome.
  return SUCCEEDED(sent) ? 0 : -1;
}

void CGiftDlg::OnPresentReply(LONG code, IBaseData* data) {
  if (code == CallbackResult::Success) {
    const QString line = talkpane::gift::SentGiftLine(data);
    // The message carries a pointer into `line`, so it must be sent and not posted: SendMessage
    // returns only after the receiver is done, while the local string is still alive.
    if (m_notifyWindow) (void)::SendMessage(m_notifyWindow, talkpane::kMsgGiftSent, WPARAM(line.utf16()), 0);
    // The pick is cleared so that the same gift cannot go out again without a new choice on the
    // page.
    if (m_page) m_page->m_giftId = m_page->m_price = talkpane::gift::kNoGift;
    DestroyWindow();
    return;
  }
  // The object can outlive its window, so a failure may arrive when there is no tip line left to
  // write to.
  if (!m_tip || !m_tip->GetSafeHwnd()) return;
  BStr prompt;
  if (data) (void)data->GetStr(u"@CallbackResult_strFailPrompt", prompt.Put());
  m_tip->SetWindowText(prompt.ToQString());
}

// A dialog opened before the balance's answer came shows the answer when it comes, so that it
// neither shows nor checks against a balance it never had.
void CGiftDlg::OnBalanceReply(LONG code, IBaseData*) {
  // The reply serves only as a signal; the figure itself is read from the services again, and the
  // old one stays if they have none.
  if (code == CallbackResult::Success && m_balanceText && m_balanceText->GetSafeHwnd())
    ShowBalance(m_services->Balance().value_or(m_balance));
}

void CGiftDlg::ShowBalance(DWORD balance) {
  m_balance = balance;
  m_balanceText->SetWindowText(u"帐户余额：%1银雀币"_s.arg(m_balance));
}

void CGiftDlg::OpenLink(UINT id) {
  const auto open = [this](GiftPageKind kind, const char16_t* format) {
    const QString& address = m_addresses[int(kind) - 1];
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"strGiftLogFilter", format,
                     reinterpret_cast<const char16_t*>(address.utf16()));
    m_services->Open(address);
  };
  if (id == kDetailsLink) open(GiftPageKind::kDetails, u"赠送详情URL:%s");
  if (id == kRechargeLink) open(GiftPageKind::kRecharge, u"充值URL:%s");
  if (id == kCashOutLink) open(GiftPageKind::kCashOut, u"提现URL:%s");
}
