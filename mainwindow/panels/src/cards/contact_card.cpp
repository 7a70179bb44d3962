// The contact hover card's window: creation, filling, placement, auto-hide timers, pointer
// and click handling, and the contact events it follows.
#include "cards/contact_card.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>

#include "cards/card_placement.h"
#include "cards/card_services.h"
#include "cards/card_texts.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::cards {

// Forwards one kind of contact event to its card until the card lets go of it.
class ContactCardSink final
    : public ComObject<ContactCardSink, SingleThreadCount, IContactIMStatusEvt, IContactIMInfoEvt> {
 public:
  explicit ContactCardSink(ContactCard* owner) : m_owner(owner) {}
  // The sink is reference counted and can outlive the card while someone still holds it; with the
  // pointer cleared, later events do nothing and still answer S_OK.
  void Detach() { m_owner = nullptr; }

  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData*) override {
    if (m_owner) m_owner->OnStatusEvent(event, uin);
    return S_OK;
  }
  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override {
    if (m_owner) m_owner->OnInfoEvent(event, uin);
    return S_OK;
  }
  // List events are accepted but do not refresh the card.
  HRESULT OnContactIMInfoListEvt(LONG, IBaseArray*) override { return S_OK; }

 private:
  ContactCard* m_owner;
  ~ContactCardSink() = default;
};

namespace {

constexpr CSize kCardSize{250, 135};
constexpr int kLabelLeft = 82;
constexpr int kLabelRight = 245;
constexpr COLORREF kLinkColour = RGB(28, 116, 208);
constexpr COLORREF kLinkBackground = RGB(255, 255, 255);

// Turns a left click on the head picture into the command a notifying static control sends.
class HeadClicks final : public QObject {
 public:
  HeadClicks(CWnd* card, CWnd* head) : m_card(card), m_head(head) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_head->GetSafeHwnd()) {
      // SendMessage runs the card's WM_COMMAND branch before this filter returns. The control id
      // sits in the low word, where WindowProc compares it with m_kind.head.
      m_card->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(m_head->GetDlgCtrlID()), 0),
                          reinterpret_cast<LPARAM>(m_head->GetSafeHwnd()));
      return false;  // the head still sees its release
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CWnd* m_card;
  CWnd* m_head;
};

CRect ScreenRect(const CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  return rect;
}

}  // namespace

// Prepares the template values, the bold name font and two separate sinks, one for each event
// point. The window itself comes later, from CreateCard.
ContactCard::ContactCard(const ContactCardKind& kind, std::shared_ptr<CardServices> services)
    : CMyBaseDlg(kind.templateId, nullptr),
      m_kind(kind),
      m_services(std::move(services)),
      m_statusSink(ContactCardSink::Make(this)),
      m_infoSink(ContactCardSink::Make(this)) {
  m_templateSize = kCardSize;
  m_templateStyle = WS_POPUP;
  (void)m_bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0x20 /* FF_SWISS */, u"宋体"_s);
}

// The sinks are detached first, so an event arriving during the teardown finds no owner. The click
// filter goes before the window because it points at the card and its head control.
ContactCard::~ContactCard() {
  m_statusSink->Detach();
  m_infoSink->Detach();
  if (m_sinksRegistered) {
    (void)m_services->UnregisterExtension(uuidof<IContactIMStatusEvt>(),
                                          static_cast<IContactIMStatusEvt*>(m_statusSink.get()));
    (void)m_services->UnregisterExtension(uuidof<IContactIMInfoEvt>(),
                                          static_cast<IContactIMInfoEvt*>(m_infoSink.get()));
  }
  m_headClicks.reset();
  if (m_hWnd) DestroyWindow();
}

// May be called repeatedly: an existing window is kept, so its sinks are not registered and its
// controls not created a second time.
BOOL ContactCard::CreateCard() {
  if (m_hWnd) return TRUE;
  return Create(m_kind.templateId, nullptr);
}

bool ContactCard::IsSelf() const { return m_uin == m_services->SelfUin(); }

// Tests the whole window rectangle, so a pointer over a label or the head picture still counts as
// inside and keeps the card open.
bool ContactCard::PointerInside() { return m_hWnd && ScreenRect(*this).PtInRect(m_services->PointerPos()); }

bool ContactCard::OnName(POINT screen) const { return m_name.GetSafeHwnd() && ScreenRect(m_name).PtInRect(screen); }

bool ContactCard::OnHead(POINT screen) const { return m_head.GetSafeHwnd() && ScreenRect(m_head).PtInRect(screen); }

// Places the controls in fixed rows in client coordinates. The status label begins 2 pixels after
// the widest name FitName allows a contact that is not the own one, so changing kNameLimit moves
// both.
void ContactCard::CreateControls() {
  (void)m_head.Create(CRect(7, 8, 7 + kHeadSize, 8 + kHeadSize), this, m_kind.head);
  const UINT line = DT_SINGLELINE | DT_LEFT | DT_VCENTER;
  (void)m_name.Create(CRect(kLabelLeft, 8, kLabelLeft + kNameLimit, 22), this, m_kind.name, kNameColour, line);
  (void)m_status.Create(CRect(kLabelLeft + kNameLimit + 2, 8, kLabelRight, 22), this, m_kind.status, kTextColour, line);
  (void)m_residence.Create(CRect(kLabelLeft, 30, kLabelRight, 44), this, m_kind.residence, kTextColour,
                           line | DT_END_ELLIPSIS);
  (void)m_stockAge.Create(CRect(kLabelLeft, 48, kLabelRight, 62), this, m_kind.stockAge, kTextColour, line);
  (void)m_experience1.Create(CRect(kLabelLeft, 66, kLabelRight, 80), this, m_kind.experience1, kTextColour, line);
  (void)m_experience2.Create(CRect(kLabelLeft, 84, kLabelRight, 98), this, m_kind.experience2, kTextColour,
                             line | DT_END_ELLIPSIS);
  (void)m_communityControl.CreateEx(0, u"Static"_s, {}, WS_CHILD | WS_VISIBLE, CRect(10, 110, 120, 126), this,
                                    m_kind.community);
  (void)m_miniBlogControl.CreateEx(0, u"Static"_s, {}, WS_CHILD | WS_VISIBLE, CRect(130, 110, kLabelRight, 126), this,
                                   m_kind.miniBlog);
  // The filter needs the Qt widget, which exists only if creating the head control succeeded.
  if (m_head.Widget()) {
    m_headClicks = std::make_unique<HeadClicks>(this, &m_head);
    m_head.Widget()->installEventFilter(m_headClicks.get());
  }
}

// Runs once the window exists. The controls must be created before the steps below that hide them,
// set their font or move them.
BOOL ContactCard::OnInitDialog() {
  (void)m_services->RegisterExtension(uuidof<IContactIMStatusEvt>(),
                                      static_cast<IContactIMStatusEvt*>(m_statusSink.get()));
  (void)m_services->RegisterExtension(uuidof<IContactIMInfoEvt>(), static_cast<IContactIMInfoEvt*>(m_infoSink.get()));
  // Tells the destructor to unregister; a card whose window was never created skips that step.
  m_sinksRegistered = true;
  CreateControls();

  // No task-bar button, and showing never takes the focus.
  ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  Widget()->setWindowFlag(Qt::Tool);
  Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  (void)m_tips.Create(this);

  // The main-window card starts without its community link; Refresh shows it once there is a
  // contact record.
  if (!m_kind.chat) m_communityControl.ShowWindow(SW_HIDE);
  // A compact card drops the detail rows, though a chat card keeps its stock age. The same flag
  // also stops the periodic check from hiding the card, see OnTimer.
  if (m_compact) {
    if (!m_kind.chat) m_stockAge.ShowWindow(SW_HIDE);
    m_residence.ShowWindow(SW_HIDE);
    m_experience1.ShowWindow(SW_HIDE);
    m_experience2.ShowWindow(SW_HIDE);
  }
  if (m_kind.chat) m_stockAge.ShowWindow(SW_SHOW);

  SetWindowSize(PathUtil::GetSkinDir() + u"Main/minicard.bmp"_s, TRUE);
  SetTimer(kCheckTimer, m_kind.checkPeriod);

  m_head.SetNeedHand();
  m_name.SetFont(&m_bold);
  m_head.MoveWindow(7, 8, kHeadSize, kHeadSize);
  CMyBaseDlg::OnInitDialog();
  // A card has no minimize or close button of its own.
  HideButtons();
  return TRUE;
}

// Narrows the label to the measured width of its text, because OnName uses the label's rectangle
// as the clickable area. With a limit of 100, a text of 60 pixels gets 60 and one of 140 gets 100.
void ContactCard::FitName(const QString& text) {
  m_name.SetWindowText(text);
  const int limit = !m_kind.chat && IsSelf() ? kOwnNameLimit : kNameLimit;
  const int measured = QFontMetrics(m_bold.GetQFont()).horizontalAdvance(text);
  // GetWindowRect answers in screen coordinates while MoveWindow places a child in its parent's,
  // hence the conversion.
  CRect rect = ScreenRect(m_name);
  ScreenToClient(&rect);
  m_name.MoveWindow(rect.left, rect.top, std::min(measured, limit), rect.Height());
}

// Refresh calls this for every filling, so the control is attached on the first call and later
// calls just renew colours, text and notification. `message` is what WindowProc receives when the
// link is clicked.
void ContactCard::SetLink(CHyperLink& link, CWnd& control, const QString& text, UINT message) {
  link.SetCorlor(kLinkColour, kLinkColour, kLinkBackground);
  if (!link.GetHwnd()) (void)link.Attach(control.GetSafeHwnd(), -1);
  (void)link.SetLink(text, QString(), 1);
  link.SetNotify(1, message, 0);
}

// Fills the controls from the cached record and, if asked, requests a newer one. OnInfoEvent
// refills with FALSE, so an incoming event cannot set off another request.
void ContactCard::Refresh(BOOL requestFromServer) {
  if (!m_hWnd || !m_services->HasContactInfo()) return;
  // Without a cached record nothing is filled in, but the request below still goes out.
  if (const std::optional<CardContact> contact = m_services->ContactInfo(m_uin)) {
    const QString name = ContactNameText(contact->name, m_uin, m_services->Remark(m_uin));
    FitName(name);
    const QString residence = u"居住地："_s + m_services->AreaFullName(contact->city);
    m_residence.SetWindowText(residence);

    m_head.SetUin(m_uin);
    m_head.UpdateHead(m_services->HeadFile(m_uin, contact->headIndex));

    // Captures the card, which is fine here because the text functions call it before they return
    // and do not store it.
    const TextOfKey text = [this](const QString& key) { return m_services->Text(key); };
    const auto [community, miniBlog] = LinkTexts(IsSelf(), contact->gender, text);
    m_communityControl.ShowWindow(SW_HIDE);
    m_communityControl.ShowWindow(SW_SHOW);
    SetLink(m_community, m_communityControl, community, kCommunityClicked);
    m_miniBlogControl.ShowWindow(SW_SHOW);
    SetLink(m_miniBlog, m_miniBlogControl, miniBlog, kMiniBlogClicked);

    m_stockAge.SetWindowText(
        StockAgeText(contact->stockYears, [this](int year) { return m_services->YearsSince(year); }));
    const auto [first, rest] = SplitExperience(ExperienceText(contact->investFlags, text));
    m_experience1.SetWindowText(first);
    m_experience2.SetWindowText(rest);

    // The old tool is removed before the new one is added, so the tip follows the current
    // contact's text and tools do not pile up over repeated fillings.
    m_tips.DelTool(&m_name);
    (void)m_tips.AddTool(&m_name, name);
    m_tips.DelTool(&m_residence);
    (void)m_tips.AddTool(&m_residence, residence);
  }
  if (requestFromServer && !IsSelf()) m_services->RequestContactInfo(m_uin);
}

// Places the card by its client size and shows it without activating it, so the window the user
// works in keeps the focus. SWP_NOSIZE makes the two zero sizes irrelevant.
void ContactCard::ShowBeside(int top, const RECT& anchor) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const CRect screen = ScreenOf(anchor);
  if (m_kind.chat) {
    const CPoint at = ChatCardPosition(screen, client.Size(), top, anchor);
    // The chat card is put among the topmost windows, whereas the main-window card is just raised
    // to the top of the ordinary ones.
    SetWindowPos(HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    const CPoint at = MainCardPosition(screen, client.Size(), top, anchor);
    SetWindowPos(HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ShowWindow(SW_SHOWNA);
}

void ContactCard::HideCard() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void ContactCard::OnStatusEvent(LONG event, DWORD uin) {
  if (uin != m_services->SelfUin() && event == kStatusEventRichChanged && m_status.GetSafeHwnd())
    m_status.SetWindowText(QString());
}

void ContactCard::OnInfoEvent(LONG event, DWORD uin) {
  // A hidden card skips the refill, as does an event about another contact.
  if (uin == m_uin && m_hWnd && IsWindowVisible() && event != ContactIMInfoEvent::Info) Refresh(FALSE);
}

void ContactCard::NameActions(LONG showRemark) {
  if (IsSelf())
    m_services->ShowSelfInfo();
  else
    m_services->ShowContactInfo(m_uin, showRemark);
}

// The own page opens from the main-window card alone; on a chat card the own head goes through
// GotoUserPage with the own Uin.
void ContactCard::HeadAction() {
  HideCard();
  if (!m_kind.chat && IsSelf())
    m_services->GotoSelfPage();
  else
    m_services->GotoUserPage(m_uin);
}

// A pending or compact card is not hidden by the periodic check, but the keep-open and leave
// timers hide it whatever these flags say. RunCardHideTimer answers true just for a leave timer
// that found the pointer outside, so the other timers never clear m_uin.
void ContactCard::OnTimer(UINT_PTR id) {
  // A card the pointer left forgets its contact, unless it is the own card.
  if (RunCardHideTimer(*this, m_keepOpen, id, PointerInside(), !m_pending && !m_compact) && !IsSelf()) m_uin = 0;
}

void ContactCard::OnPointerMove() {
  if (m_kind.chat) ShowWindow(SW_SHOWNA);
  // A tracking request is used up once its leave message has been sent, so each move asks again;
  // without that the next exit would go unnoticed and the leave timer would not start.
  TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, kHoverMs};
  m_hovered = TrackMouseEvent(&request) != FALSE;
}

// A press in the caption band: TRUE when the card handled it (no default handling follows).
bool ContactCard::OnNcClick(POINT screen) {
  if (OnName(screen)) {
    // The chat card stays open and passes 0 for showRemark; the main-window card hides before the
    // dialog opens and passes 1.
    if (m_kind.chat) {
      NameActions(0);
    } else {
      HideCard();
      NameActions(1);
    }
    return true;
  }
  if (m_kind.chat && OnHead(screen)) {
    HeadAction();
    return true;
  }
  return false;
}

// Branches that return have handled the message; those that break go on to the base dialog's
// handling.
LRESULT ContactCard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_MOUSEMOVE:
      OnPointerMove();
      return 0;
    case WM_SETCURSOR: {
      POINT point{};
      // WM_SETCURSOR carries no position, so the pointer is asked for. Returning TRUE keeps the
      // default handling from replacing the hand.
      point = m_services->PointerPos();
      if (OnName(point)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_MOUSELEAVE:
      // Hiding waits for the timer, when PointerInside decides anew, so a pointer that has come
      // back by then, or moved onto a child control, leaves the card open.
      SetTimer(kLeaveTimer, kLeaveMs);
      return 0;
    case WM_NCLBUTTONDOWN: {
      const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (OnNcClick(screen)) return 0;
      // Swallowing the press keeps the default caption handling from starting to drag the chat
      // card.
      if (m_kind.chat && LRESULT(wParam) == HTCAPTION) return 0;
      break;
    }
    case WM_LBUTTONDOWN: {
      // This message carries client coordinates, unlike WM_NCLBUTTONDOWN above, so they are
      // converted before OnName compares them with a screen rectangle.
      CPoint screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(&screen);
      if (!OnName(screen)) break;
      if (!m_kind.chat) {
        NameActions(1);
        return 0;
      }
      NameActions(0);
      // On the chat card the press also reaches the base dialog after the action.
      break;
    }
    case WM_COMMAND:
      // Sent by HeadClicks when the left button is released over the head picture.
      if (LOWORD(DWORD(wParam)) == m_kind.head) {
        HeadAction();
        return 0;
      }
      break;
    case kCommunityClicked:
      // Unlike HeadAction, the link opens the own page on both kinds of card.
      if (IsSelf())
        m_services->GotoSelfPage();
      else
        m_services->GotoUserPage(m_uin);
      HideCard();
      return 0;
    case kMiniBlogClicked:
      m_services->GotoMiniBlog(m_uin);
      HideCard();
      return 0;
    default:
      break;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}

}  // namespace homedeck::cards

// Fixes the contact card to its main-window kind; tests can pass their own services here, while
// the default constructor below uses the core-backed ones.
CMiniCard::CMiniCard(std::shared_ptr<homedeck::cards::CardServices> services)
    : ContactCard(homedeck::cards::kMainWindowCard, std::move(services)) {}

CMiniCard::CMiniCard() : CMiniCard(homedeck::cards::NewCoreCardServices()) {}
