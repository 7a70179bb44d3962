// Binding, rebuilding and sorting the member list, its timers, keys, mouse, menu, shielding
// and the add-contact command, and its window procedure, creation, layout, painting and scrolling.
#include "talkpane/lecture/member_list.h"

#include <algorithm>

#include <QScrollBar>
#include <QWidget>

#include "homedeck/mini_card_dlg.h"
#include "interfaces/chat_session.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "lookkit/scroll_skin.h"
#include "members/mem_list_header.h"
#include "members/member_list_sinks.h"
#include "members/member_row_colours.h"
#include "members/member_services.h"
#include "module/talkpane_service.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"
#include "sidebar/member_order.h"
#include "storage/config.h"
#include "tree/scroll_actions.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;
using talkpane::members::MemberServices;

namespace {

// Keeps a scrolling list of chat members and reacts to window messages, timers and service
// callbacks. Rebuild fills m_items from a list of uins and arms the timers. SortRows later puts
// the rows in order, and Layout gives them rectangles in content coordinates on the next paint.
// HitTest and RowOnScreen convert between those rectangles and client points through m_offset, so
// mouse handling works on the geometry of the last paint. The hover card is driven by three timers
// that share m_card and the last hover target. The status watch begins in OnCreate and ends in the
// destructor.
enum ListTimer : UINT_PTR {
  kCardKeepTimer = 1002,
  kCardPlaceTimer = 1003,
  kCardHideTimer = 1004,
  kResortTimer = 1005,
  kRepaintTimer = 1006,
};
constexpr UINT kTimerPeriod = 500;
constexpr UINT kResortPeriod = 1000;
// Milliseconds the pointer must rest before WM_MOUSEHOVER arrives. The card itself waits for
// kCardPlaceTimer, half a second more.
constexpr DWORD kHoverTime = 10;
// Counting from zero, ticks at 500, 1000 and 1500 ms repaint the list; the one at 2000 ms stops
// the timer and sorts once more.
constexpr int kRepaintTicks = 3;
// Added to the pointer's y in HitTest, so a row answers four pixels above where it is painted.
// OnMouseHover checks the painted rectangle as well.
constexpr int kHitSlack = 4;
// Matches the 20 pixels DrawRow leaves before the head picture in group mode.
constexpr int kRoleColumn = 20;

enum MenuCommand : UINT {
  kCmdSendMessage = 100,
  kCmdViewInfo = 101,
  kCmdShield = 102,
  kCmdAddContact = 103,
};

// Font constants of the row font.
constexpr BYTE kOutTtOnlyPrecis = 7;
constexpr BYTE kClipDefaultPrecis = 0;
constexpr BYTE kDraftQuality = 1;
constexpr BYTE kFfModern = 0x30;

// With group set, 3 online and 10 in total, this gives 群成员(3/10).
QString CaptionText(bool group, int online, int total) {
  return (group ? u"群成员(%1/%2)"_s : u"讨论组成员(%1/%2)"_s).arg(online).arg(total);
}

}  // namespace

CMemberList::CMemberList() : CMemberList(talkpane::members::CoreMemberServices(talkpane::PlatformService)) {}

// The sinks receive a pointer to this list, so they must not outlive it; the destructor releases
// them itself.
CMemberList::CMemberList(std::shared_ptr<MemberServices> services)
    : m_font(std::make_unique<CFont>()),
      m_card(std::make_unique<CMiniCardDlg>()),
      m_toolTip(std::make_unique<CToolTipCtrl>()),
      m_header(std::make_unique<CMemListHeader>()),
      m_services(std::move(services)),
      m_sinks(std::make_unique<talkpane::members::MemberListSinks>(this)) {
  (void)m_font->CreateFont(12, 0, 0, 90, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, kOutTtOnlyPrecis,
                           kClipDefaultPrecis, kDraftQuality, kFfModern, u"宋体"_s);
}

// Order matters: the status sink has to be unwatched while m_sinks still owns it, and the windows
// go while the services and other fields still exist.
CMemberList::~CMemberList() {
  if (m_sinks) m_services->UnwatchStatus(m_sinks->Status());
  m_sinks.reset();
  if (m_toolTip->GetSafeHwnd()) m_toolTip->DestroyWindow();
  DestroyWindow();
}

DWORD CMemberList::SelfUin() const { return m_services->SelfUin(); }

// Switches the list to another group or discussion. Rows are cleared here and come back through
// Rebuild, so hot and selected indexes are reset with them.
void CMemberList::Init(BOOL groupFlag, DWORD root) {
  m_root = root;
  m_items.clear();
  m_hovering = FALSE;
  m_tracking = FALSE;
  m_hot = -1;
  m_selected = -1;
  if (groupFlag) {
    m_groupMode = TRUE;
    // For an unknown group, the mode and root are already set, but the keep timer is not started
    // and no tooltip is created.
    if (!m_services->GroupExists(root)) return;
    m_cardEnabled = TRUE;
  } else {
    m_groupMode = FALSE;
    m_cardEnabled = FALSE;
  }
  SetTimer(kCardKeepTimer, kTimerPeriod);
  // Init may run again for another root, so an existing tooltip window is kept.
  if (!m_toolTip->GetSafeHwnd()) (void)m_toolTip->Create(this, 0);
}

HRESULT CMemberList::OnDiscussChanged(DWORD root, LONG) {
  if (!GetSafeHwnd() || !m_services->DiscussionExists(m_root)) return E_FAIL;
  m_resort = TRUE;
  const auto members = m_services->DiscussionMembers(m_root);
  if (!members) return E_FAIL;
  Rebuild(*members, root);
  // UpdateCaption takes an empty list for a group, so the discussion wording is set again here and
  // the parent is told a second time.
  m_caption = CaptionText(false, m_online, m_total);
  NotifyListChanged();
  return S_OK;
}

// Replaces all rows in the order given. Sorting is left to the resort timer, so a new list can
// show unsorted for up to about a second.
void CMemberList::Rebuild(const std::vector<DWORD>& uins, DWORD root) {
  m_items.clear();
  m_total = int(uins.size());
  m_online = 0;
  const std::optional<int> shielded = m_services->ShieldCount(m_root);
  // The user's own entry is not put on the shield list by ShieldAll, hence the extra one: 10
  // members count as all shielded when 9 are. An unknown count gives false.
  m_allShielded = shielded && m_total == *shielded + 1;
  for (DWORD uin : uins) {
    m_items.push_back(MemberItem{uin, root, 0, {}});
    if (m_services->Status(uin) != 0) ++m_online;
  }
  UpdateCaption();
  Invalidate(TRUE);
  // The timer keeps ticking every second, but it sorts only when this flag is set, so several
  // changes within one period cost one sort.
  m_resort = TRUE;
  m_titleTimer = SetTimer(kResortTimer, kResortPeriod);
  NotifyListChanged();
  SetTimer(kRepaintTimer, kTimerPeriod);
}

// Counts online members afresh from the services, while the total is the one Rebuild stored. The
// last row's flag picks the wording, and an empty list counts as a group.
void CMemberList::UpdateCaption() {
  const int online = int(std::count_if(m_items.begin(), m_items.end(),
                                       [this](const MemberItem& item) { return m_services->Status(item.uin) != 0; }));
  const bool group = m_items.empty() || m_items.back().groupFlag != 0;
  m_caption = CaptionText(group, online, m_total);
  NotifyListChanged();
}

// SendMessage returns after the parent has handled the message, so the caption and shield state
// must be up to date before this is called.
void CMemberList::NotifyListChanged() {
  if (CWnd* parent = GetParent()) parent->SendMessage(talkpane::kMsgMemberListChanged, 0, 0);
}

// One stable sort with the member order the other member lists use; each row's facts are
// gathered once.
void CMemberList::SortRows() {
  if (m_items.empty()) return;
  // Root and group flag are read from the first row and used for the whole list, so the rows must
  // all belong to the same root.
  const bool roles = m_items.front().groupFlag != 0;
  const DWORD group = m_items.front().root;
  const DWORD self = SelfUin();
  std::vector<std::pair<talkpane::MemberFacts, MemberItem>> rows;
  rows.reserve(m_items.size());
  for (const MemberItem& item : m_items) {
    talkpane::MemberFacts facts;
    facts.uin = item.uin;
    facts.status = m_services->Status(item.uin);
    facts.name = m_services->Name(item.uin);
    // A member without a name is compared by the digits of the uin.
    if (facts.name.isEmpty()) facts.name = QString::number(item.uin);
    if (roles) {
      const talkpane::members::MemberRoles role = m_services->Roles(group, item.uin);
      facts.admin = role.admin;
      facts.owner = role.owner;
    }
    rows.emplace_back(std::move(facts), item);
  }
  // Stable, so rows that the order treats as equal keep their places and do not jump about on
  // repeated sorts.
  std::stable_sort(rows.begin(), rows.end(),
                   [self](const auto& a, const auto& b) { return talkpane::FactsGoBefore(a.first, b.first, self); });
  // The rectangles move along with their items and no longer match the positions until Layout
  // runs, which is why OnTimer invalidates after sorting.
  for (size_t i = 0; i < rows.size(); ++i) m_items[i] = rows[i].second;
}

void CMemberList::OnTimer(UINT_PTR id) {
  switch (id) {
    case kCardKeepTimer: {
      POINT cursor{};
      (void)GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      CRect client;
      GetClientRect(&client);
      // Once the pointer is outside the client area, a card still waiting to appear is no longer
      // wanted.
      if (!client.PtInRect(cursor) && m_card->Window()) m_card->SetPending(false);
      break;
    }
    // Repeats every half second until PlaceCard finds the member's row and kills the timer.
    case kCardPlaceTimer:
      PlaceCard();
      break;
    case kCardHideTimer:
      // Used as a one-shot timer. A card under the pointer stays open, so the user can move from
      // the row onto it.
      KillTimer(kCardHideTimer);
      if (!m_card->IsHovered()) m_card->Hide();
      break;
    case kResortTimer:
      if (!m_resort) break;
      m_resort = FALSE;
      SortRows();
      UpdateCaption();
      Invalidate(TRUE);
      break;
    case kRepaintTimer:
      if (m_repaints < kRepaintTicks) {
        Invalidate(TRUE);
        ++m_repaints;
      } else {
        KillTimer(kRepaintTimer);
        SortRows();
        Invalidate(TRUE);
      }
      break;
    default:
      break;
  }
}

// Turns a client point into content coordinates and returns the row index, or -1 for none. With
// m_offset 48, client y 10 tests content y 62 (10 + 48 + 4).
int CMemberList::HitTest(POINT point) const {
  const POINT moved{point.x, point.y + m_offset + kHitSlack};
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].rect.PtInRect(moved)) return int(i);
  return -1;
}

bool CMemberList::CardWindowVisible() const { return m_card->Window() && m_card->IsVisible(); }

// A click below the rows clears the selection, since HitTest then gives -1. An open card is hidden
// after half a second, and a card not yet placed is dropped.
void CMemberList::OnLButtonDown(POINT point) {
  m_selected = HitTest(point);
  if (CardWindowVisible()) {
    m_card->SetPending(false);
    SetTimer(kCardHideTimer, kTimerPeriod);
  }
  KillTimer(kCardPlaceTimer);
  m_hoverPending = false;
  Invalidate(TRUE);
  // Key messages need the focus here for OnKey to act on the selection.
  SetFocus();
}

void CMemberList::OnLButtonDblClk(POINT point) {
  const int hit = HitTest(point);
  if (hit < 0 || m_items[hit].uin == SelfUin()) return;
  OpenChat(m_items[hit].uin);
}

// Buddies get an ordinary session with no context. Others get a temporary session that carries the
// target uin, the kind of list (1 for a group, 2 for a discussion) and its root.
void CMemberList::OpenChat(DWORD uin) {
  if (m_services->IsBuddy(uin)) {
    m_services->OpenSession(uin, kChatSessionBuddy, nullptr);
    return;
  }
  ComPtr<IBaseData> context;
  // Without the context no temporary session is opened.
  if (!BaseData::CreateData(context.Put()) || !context) return;
  (void)context->SetDword(u"dwToUin", uin);
  (void)context->SetByte(u"cSessionType", BYTE(m_groupMode ? 1 : 2));
  (void)context->SetDword(u"dwRootUin", m_root);
  m_services->OpenSession(uin, kChatSessionTemp, context.get());
}

void CMemberList::OnRButtonDown(POINT point) {
  m_selected = HitTest(point);
  if (m_selected < 0) return;
  // Copied out of the row, so a sort or rebuild while the menu is open cannot change whom the
  // command applies to.
  const DWORD uin = m_items[m_selected].uin;
  if (uin == SelfUin()) return;
  const auto entry = [](UINT command, const QString& text) { return new CMenuXPText(command, text); };
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  // While the user is offline, the send entry is shown greyed.
  const bool offline = m_services->Status(SelfUin()) == 0;
  (void)menu.AppendODMenu(offline ? MF_GRAYED : MF_ENABLED,
                          entry(kCmdSendMessage, DOR::LoadStringW(u"Member_Menu_SendMsg"_s)));
  (void)menu.AppendODMenu(MF_ENABLED, entry(kCmdViewInfo, DOR::LoadStringW(u"Member_Menu_ViewInfo"_s)));
  if (m_groupMode) {
    // An unknown shield state is shown as unchecked.
    const bool shielded = m_services->IsShielded(m_root, uin).value_or(false);
    (void)menu.AppendODMenu(shielded ? MF_CHECKED : MF_UNCHECKED,
                            entry(kCmdShield, DOR::LoadStringW(u"GroupSheildMsg"_s)));
  }
  if (!m_services->IsBuddy(uin))
    (void)menu.AppendODMenu(MF_ENABLED, entry(kCmdAddContact, DOR::LoadStringW(u"Member_Menu_Add"_s)));
  if (QWidget* w = Widget()) w->activateWindow();
  POINT screen = point;
  ClientToScreen(&screen);
  // TPM_RETURNCMD makes the call hand back the chosen command, and the position must be in screen
  // coordinates. Closing the menu without a choice ends in the default case.
  switch (*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this)) {
    case kCmdSendMessage:
      OpenChat(uin);
      break;
    case kCmdViewInfo:
      m_services->ShowContactInfo(uin);
      break;
    case kCmdShield:
      ToggleShield(uin);
      break;
    case kCmdAddContact:
      AddContact(uin);
      break;
    default:
      break;
  }
}

// Reads the whole shield list, adds or removes this uin and writes the list back. If the list
// can't be read, nothing changes.
void CMemberList::ToggleShield(DWORD uin) {
  std::optional<std::vector<DWORD>> list = m_services->ShieldList(m_root);
  if (!list) return;
  if (m_services->IsShielded(m_root, uin).value_or(false))
    std::erase(*list, uin);
  else
    list->push_back(uin);
  // After a failed write, m_allShielded keeps its value and the parent is not told.
  if (!m_services->SetShieldList(m_root, *list)) return;
  // The count is read again after the write. With 10 rows, 9 shielded members mean everyone but
  // the user.
  const std::optional<int> count = m_services->ShieldCount(m_root);
  m_allShielded = count && *count == int(m_items.size()) - 1;
  NotifyListChanged();
}

// Turning on writes a list of every row except the user's own; turning off writes an empty list.
// The flag changes only after a successful write.
void CMemberList::ShieldAll(bool on) {
  if (on) {
    const std::optional<int> count = m_services->ShieldCount(m_root);
    if (count && *count == int(m_items.size()) - 1) return;
    std::vector<DWORD> uins;
    const DWORD self = SelfUin();
    for (const MemberItem& item : m_items)
      if (item.uin != self) uins.push_back(item.uin);
    if (!m_services->SetShieldList(m_root, uins)) return;
    m_allShielded = TRUE;
  } else {
    if (!m_services->SetShieldList(m_root, {})) return;
    m_allShielded = FALSE;
  }
  Invalidate(TRUE);
}

// The uin is searched for as text, and the answer is delivered to the FoundUser sink.
void CMemberList::AddContact(DWORD uin) { (void)m_services->SearchUser(u"%1"_s.arg(uin), m_sinks->FoundUser()); }

void CMemberList::OnMouseMove(POINT point) {
  const int hit = HitTest(point);
  if (hit < 0) return;
  // The role hot spot is the role icon column of the row under the pointer.
  if (m_groupMode) {
    const CRect& row = m_items[hit].rect;
    // Row rectangles are in content coordinates, so the scroll offset is taken off to compare with
    // the client point.
    m_roleHotSpot = CRect(row.left, row.top - m_offset, row.left + kRoleColumn, row.bottom - m_offset);
  } else {
    // An empty rectangle contains no point, so a discussion never enters the role branch below.
    m_roleHotSpot = CRect();
  }
  if (m_roleHotSpot.PtInRect(point)) {
    // The last hover target is kept, so passing over the role icon does not make the same row open
    // its card again.
    CancelHover(false);
    const talkpane::members::MemberRoles role = m_services->Roles(m_root, m_items[hit].uin);
    if (m_groupMode && m_toolTip->GetSafeHwnd() && (role.owner || role.admin)) {
      // The old tool is removed first so that the text follows the row. The owner text wins when
      // both roles are set.
      m_toolTip->DelTool(this);
      (void)m_toolTip->AddTool(this, role.owner ? u"创建者"_s : u"管理员"_s);
    }
  } else if (m_toolTip->GetSafeHwnd()) {
    m_toolTip->DelTool(this);
  }
  // Windows cancels the tracking request once it has reported a hover or a leave, so it is renewed
  // on each move over a row.
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE | TME_HOVER;
  track.hwndTrack = m_hWnd;
  track.dwHoverTime = kHoverTime;
  m_tracking = TrackMouseEvent(&track);
}

// Returns client coordinates. The index is not checked, so callers must pass a valid row.
CRect CMemberList::RowOnScreen(int index) const {
  CRect row = m_items[index].rect;
  row.OffsetRect(0, -m_offset);
  return row;
}

// Moves the hot row and prepares the card for the member under the pointer. The card is filled
// here but shown later by PlaceCard.
void CMemberList::OnMouseHover(POINT point) {
  m_hovering = TRUE;
  const int hit = HitTest(point);
  // The old index may lie past the end after a rebuild, so it is checked before use.
  if (m_hot >= 0 && m_hot < int(m_items.size())) {
    const CRect old = RowOnScreen(m_hot);
    InvalidateRect(&old, FALSE);
  }
  m_hot = hit;
  if (!m_cardEnabled || hit < 0) return;
  const CRect row = RowOnScreen(hit);
  InvalidateRect(&row, TRUE);
  // Because of kHitSlack, the lowest four pixels of a painted row hit the next one. The card is
  // cancelled there rather than opened for a neighbour.
  if (!row.PtInRect(point)) {
    CancelHover(true);
    return;
  }
  const DWORD uin = m_items[hit].uin;
  if (hit == m_lastHoverIndex && uin == m_lastHoverUin) return;
  if (!m_card->Window()) (void)m_card->Create();
  if (m_card->Window()) {
    // A visible card for this member stays; one for another member is hidden first. If the card
    // was hidden but the target is still remembered, it does not reopen until CancelHover(true)
    // forgets that target.
    if (m_card->IsVisible()) {
      if (m_card->GetUin() == uin) return;
      m_card->Hide();
    } else if (uin == m_lastHoverUin) {
      return;
    }
    m_card->SetUin(uin);
    m_card->Refresh(TRUE);
    SetTimer(kCardPlaceTimer, kTimerPeriod);
    m_card->SetPending(true);
  }
  m_hoverPending = true;
  m_lastHoverUin = uin;
  m_lastHoverIndex = hit;
}

// Finds the row by uin because sorting may have moved it since the hover.
void CMemberList::PlaceCard() {
  const DWORD uin = m_card->GetUin();
  const auto found =
      std::find_if(m_items.begin(), m_items.end(), [uin](const MemberItem& item) { return item.uin == uin; });
  if (found == m_items.end()) return;
  KillTimer(kCardPlaceTimer);
  CRect anchor = RowOnScreen(int(found - m_items.begin()));
  CRect client;
  GetClientRect(&client);
  // The anchor reaches to the right edge of the client area, so the card is placed against the
  // list and not just the row.
  anchor.right = client.right;
  ClientToScreen(&anchor);
  m_card->ShowBeside(anchor.top, anchor);
}

// Stops a waiting card and schedules an open one to hide. With dropTarget the remembered member is
// forgotten too, so hovering the same row again can open its card.
void CMemberList::CancelHover(bool dropTarget) {
  if (CardWindowVisible()) {
    m_card->SetPending(false);
    SetTimer(kCardHideTimer, kTimerPeriod);
  }
  if (dropTarget) {
    m_lastHoverUin = DWORD(-1);
    m_lastHoverIndex = -1;
  }
  KillTimer(kCardPlaceTimer);
  m_hoverPending = false;
}

void CMemberList::OnMouseLeave() {
  m_hovering = FALSE;
  m_tracking = FALSE;
  if (m_hot >= 0 && m_hot < int(m_items.size())) {
    const CRect old = RowOnScreen(m_hot);
    InvalidateRect(&old, TRUE);
  }
  m_hot = -1;
  SetTimer(kCardKeepTimer, kTimerPeriod);
  CancelHover(true);
}

// Returns true only when the key is used up, which is Return on a selected row. Arrows move the
// selection within the list, do nothing without one, and still reach the base class.
bool CMemberList::OnKey(UINT key) {
  if (key == VK_UP || key == VK_DOWN) {
    if (key == VK_UP && m_selected > 0) --m_selected;
    if (key == VK_DOWN && m_selected >= 0 && m_selected + 1 < int(m_items.size())) ++m_selected;
    Invalidate(TRUE);
    return false;
  }
  if (key != VK_RETURN || m_selected < 0 || m_selected >= int(m_items.size())) return false;
  const DWORD uin = m_items[m_selected].uin;
  if (uin != SelfUin()) OpenChat(uin);
  return true;
}

BOOL CMemberList::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  // The tooltip learns of mouse movement through relayed messages, and only group lists show role
  // tips.
  if (m_groupMode && m_toolTip->GetSafeHwnd()) m_toolTip->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && OnKey(UINT(msg->wParam))) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

// The member list's window procedure, creation, layout, painting and scrolling.
namespace {

constexpr COLORREF kHotFrom = RGB(185, 220, 245);
constexpr COLORREF kHotTo = RGB(169, 207, 236);
constexpr COLORREF kSelectedFrom = RGB(96, 164, 214);
constexpr COLORREF kSelectedTo = RGB(80, 148, 198);
constexpr COLORREF kHighlightFrame = RGB(247, 249, 250);
constexpr int kFirstRowTop = 2;
constexpr int kRowLeft = 2;
constexpr int kHeadSize = 20;
constexpr int kScrollBarWidth = 14;

// The macros keep the sign, so points left of or above the client area stay negative.
POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The status overlay picture; none for offline, online and unknown statuses.
QString StatusOverlay(WORD status) {
  switch (status) {
    case 2:
      return u"Status\\busy-s.png"_s;
    case 3:
      return u"Status\\away-s.png"_s;
    case 5:
      return u"Status\\invisible.png"_s;
    default:
      return {};
  }
}

}  // namespace

// Cases that break also run the base class handling; cases that return end here.
LRESULT CMemberList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_PAINT:
      OnPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since OnPaint draws the full area from a bitmap and a
      // separate erase would flicker.
      return TRUE;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(PointOf(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(PointOf(lParam));
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      break;
    case WM_MOUSEHOVER:
      OnMouseHover(PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_MOUSEWHEEL:
      // One row per wheel message whatever the distance: -120 scrolls down, 120 scrolls up.
      OnVScroll(SHORT(HIWORD(DWORD(wParam))) <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return TRUE;
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == NM_COOLSB_CUSTOMDRAW)
        return HandleCustomDraw(0, reinterpret_cast<NMCSBCUSTOMDRAW*>(header));
      break;
    }
    case talkpane::kMsgShieldAllMembers:
      ShieldAll(wParam != 0);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CMemberList::OnCreate() {
  m_services->WatchStatus(m_sinks->Status());
  if (QWidget* w = Widget()) {
    m_bar = widgetry::CreateSkinBar(w);
    // The signal comes before the bar's value changes. The message is handled at once, so setting
    // the slider to m_offset afterwards makes the bar follow what the list accepted.
    QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int) {
      SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(SB_THUMBTRACK), WORD(m_bar->sliderPosition())), 0);
      m_bar->setSliderPosition(m_offset);
    });
    m_bar->hide();
  }
  return 0;
}

int CMemberList::ClientWidth() const { return lecture::ListClientWidth(*this, m_bar); }

int CMemberList::ClientHeight() const { return Widget() ? Widget()->height() : 0; }

void CMemberList::Layout() {
  const int client = ClientHeight();
  // Never less than the client height, so a short or empty list counts as fitting.
  m_contentHeight = std::max(client, int(m_items.size()) * m_rowHeight);
  const bool fits = m_contentHeight <= client;
  if (fits) {
    m_offset = 0;
  } else {
    m_offset = m_scrollPosition;
    // With 520 pixels of content and a client height of 300, a wanted position of 400 becomes 220.
    if (m_offset + client > m_contentHeight) m_offset = m_contentHeight - client;
  }
  if (m_bar) {
    const QSignalBlocker block(m_bar);
    m_bar->setVisible(!fits);
    if (!fits) {
      m_bar->setRange(0, m_contentHeight - client);
      m_bar->setPageStep(client);
      m_bar->setSingleStep(m_rowHeight);
      m_bar->setValue(m_offset);
      m_bar->setGeometry(Widget()->width() - kScrollBarWidth, 0, kScrollBarWidth, client);
    }
  }
  // Read after the bar has been shown or hidden, because that can change the width left for rows.
  const int width = ClientWidth();
  for (size_t i = 0; i < m_items.size(); ++i) {
    const int top = kFirstRowTop + m_rowHeight * int(i);
    m_items[i].rect = CRect(kRowLeft, top, width, top + m_rowHeight);
  }
}

void CMemberList::OnPaint(CDC* dc) {
  if (!dc) return;
  // Done on each paint, so the drawing and later hit tests use the same rectangles.
  Layout();
  // At least one pixel, so the bitmap can be created for an empty window.
  const int width = std::max(1, ClientWidth());
  const int height = std::max(1, ClientHeight());
  // Only the shown band of the content is drawn, shifted by the scroll offset.
  CBitmap frame;
  frame.CreateCompatibleBitmap(dc, width, height, lecture::kPeopleListBackground);
  {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&frame);
    memory.SelectObject(m_font.get());
    memory.SetViewportOrg(0, -m_offset);
    for (int i = 0; i < int(m_items.size()); ++i) {
      const CRect& row = m_items[i].rect;
      if (row.top < height + m_offset && row.bottom > m_offset) DrawRow(&memory, i);
    }
    // The memory context is finished with the bitmap before the bitmap is drawn to the window.
    memory.DeleteDC();
  }
  dc->DrawBitmap(CRect(0, 0, width, height), frame);
}

void CMemberList::DrawRow(CDC* dc, int index) {
  const MemberItem& item = m_items[index];
  const CRect& row = item.rect;
  const WORD status = m_services->Status(item.uin);
  talkpane::members::MemberRoles roles;
  bool shielded = false;
  if (m_groupMode && m_services->GroupExists(item.root)) {
    roles = m_services->Roles(item.root, item.uin);
    shielded = m_services->IsShielded(item.root, item.uin).value_or(false);
  }

  // Selection wins over hover, so one highlight is drawn at most.
  const bool hot = index == m_hot && index != m_selected;
  const bool selected = index == m_selected;
  if (hot) DrawGrid(kHotFrom, kHotTo, dc, row.left, row.top, row.Width(), row.Height());
  if (selected) DrawGrid(kSelectedFrom, kSelectedTo, dc, row.left, row.top, row.Width(), row.Height());
  if (hot || selected) {
    const CBrush frame(kHighlightFrame);
    dc->FrameRect(row, &frame);
  }

  int x0 = row.left + 5;
  if (m_groupMode) {
    if (roles.admin)
      DrawTransparentBmp(lookkit::SkinPath(u"Main\\admin.bmp"_s), dc, row.left + 1, row.top + 5, 16, 16);
    else if (roles.owner)
      DrawTransparentBmp(lookkit::SkinPath(u"Main\\creater.bmp"_s), dc, row.left, row.top + 5, 16, 16);
    x0 = row.left + 20;
  }
  const QString head = m_services->HeadFile(item.uin);
  if (status != 0)
    DrawPicture(head, dc, x0, row.top + 3, kHeadSize, kHeadSize);
  else
    DrawGlowPictureEx(head, dc, x0, row.top + 3, kHeadSize, kHeadSize);
  // The shield mark takes the place of the status overlay; the two are not shown together.
  if (shielded) {
    DrawPicture(lookkit::SkinPath(u"Status\\block.png"_s), dc, x0 + 10, row.bottom - 10, 10, 10);
  } else if (const QString overlay = StatusOverlay(status); !overlay.isEmpty()) {
    DrawPicture(lookkit::SkinPath(overlay), dc, x0 + 11, row.bottom - 12, 9, 9);
  }

  CRect text = row;
  // In a group the name starts after the 20 pixel role column, the 20 pixel head and a gap of 4.
  // Otherwise it is 5 + 20 + 5.
  text.OffsetRect(m_groupMode ? 44 : 30, 0);
  dc->SetBkMode(TRANSPARENT);
  const COLORREF previous = dc->SetTextColor(lecture::kPeopleListNameColour);
  (void)dc->DrawText(m_services->Name(item.uin), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc->SetTextColor(previous);
}

// Page and end codes move by one row, like the line codes.
void CMemberList::OnVScroll(UINT code, int position) {
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      if (m_offset > 0) {
        m_scrollPosition = std::max(0, m_scrollPosition - m_rowHeight);
        m_offset = std::max(0, m_offset - m_rowHeight);
        Invalidate(TRUE);
      }
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      if (ClientHeight() + m_offset < m_contentHeight) {
        // May step past the end by less than a row; the next Layout pulls m_offset back.
        m_scrollPosition += m_rowHeight;
        m_offset += m_rowHeight;
        Invalidate(TRUE);
      }
      break;
    case SB_THUMBTRACK:
      if (position < m_contentHeight) {
        m_offset = position;
        Invalidate(TRUE);
      }
      // Stored even when it is out of range, since Layout limits the offset derived from it.
      m_scrollPosition = position;
      break;
    default:
      break;
  }
}
