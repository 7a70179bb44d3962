// What the mouse does over a view's links: the hand cursor, the stock tip, clicks by kind.
#include <algorithm>

#include <QTextCursor>
#include <QTextEdit>

#include "interfaces/chat_session.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock_reference.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "links/address_ranges.h"
#include "links/link_actions.h"
#include "richedit/rich_text.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

namespace {

constexpr LONG kUserSettingsPage = 5;
constexpr int kStockTipWidth = 230;
constexpr int kStockTipHeight = 20;

// Empty when the link has no data, so callers need no check of their own.
QString keyOf(const tagRichLink& link) {
  QString key;
  if (link.data) (void)BaseData::GetStr(link.data.get(), u"key", key);
  return key;
}

// toUInt gives 0 for an empty or non-numeric key, so 0 stands for a link without a usable number.
DWORD keyNumberOf(const tagRichLink& link) { return keyOf(link).toUInt(); }

// The link must lie wholly inside the range: a link at 5 to 9 matches 5 to 9 or 0 to 20, but not 6
// to 9. The result points into the given vector and holds only while that vector is unchanged.
const tagRichLink* firstMatch(const std::vector<tagRichLink>& links, const CHARRANGE& range) {
  for (const tagRichLink& link : links)
    if (link.start >= range.cpMin && link.end <= range.cpMax) return &link;
  return nullptr;
}

}  // namespace

// A buddy session opens without a context, so a given root counts only for temporary chats. If the
// context record cannot be made, no temporary chat opens.
void OpenMemberChat(const ServiceSource& services, DWORD uin, std::optional<TempChatRoot> root) {
  if (uin == ContactUtil::GetSelfUin()) return;
  const ComPtr<IChatSessionMgr> sessions = FindService<IChatSessionMgr>(services);
  if (!sessions) return;
  ComPtr<IChatSession> session;
  if (ContactUtil::IsBuddy(uin)) {
    (void)sessions->OpenSession(uin, kChatSessionBuddy, nullptr, session.put());
    return;
  }
  ComPtr<IBaseData> context;
  if (!BaseData::CreateData(context.put()) || !context) return;
  (void)context->SetDword(u"dwToUin", uin);
  // Without a root the context carries just the member's number.
  if (root) {
    (void)context->SetByte(u"cSessionType", root->sessionType);
    (void)context->SetDword(u"dwRootUin", root->root);
  }
  (void)sessions->OpenSession(uin, kChatSessionTemp, context.get(), session.put());
}

// Hovering and right clicks are finished inside the switch. Only a left click breaks out of it and
// reaches the dispatch by link kind below.
void CLinkRichEdit::OnLinkNotify(const ENLINK& notify) {
  switch (notify.msg) {
    case WM_SETCURSOR:
      // The loop does not stop at the first hit, so if several stock links lie in the range, the
      // owner hears of each and the last one stays as the hovered link.
      for (const tagRichLink& link : m_links) {
        if (link.kind != kRichLinkStock || link.start < notify.chrg.cpMin || link.end > notify.chrg.cpMax) continue;
        // Key and ordinal are stored before the owner is told, because SendMessage returns only
        // after the owner has handled the message and may already have asked for the tip's place.
        // The key is kept as LONG and goes out through DWORD, so 3000000000, stored as
        // -1294967296, arrives as 3000000000 again.
        m_hoverKey = LONG(keyNumberOf(link));
        m_hoverOrdinal = link.ordinal;
        if (m_owner) (void)::SendMessage(m_owner, kRichEditOwnerNotify, kRichEditStockHover, LPARAM(DWORD(m_hoverKey)));
      }
      return;
    case WM_RBUTTONDOWN:
      if (const tagRichLink* link = firstMatch(m_links, notify.chrg); link && link->kind == kRichLinkMember)
        ShowMemberMenu(keyNumberOf(*link), DWORD(link->number));
      return;
    case WM_LBUTTONDOWN:
      break;
    default:
      return;
  }
  // The key's meaning depends on the kind: a number for group, member and stock links, an address
  // in the last branch. File links are read by OpenFileLink from their own fields.
  const tagRichLink* link = firstMatch(m_links, notify.chrg);
  if (!link) return;
  if (link->kind == kRichLinkGroup) {
    if (const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(m_services))
      (void)main->ShowGroupOption(0, keyNumberOf(*link), 0, {}, {}, 0);
  } else if (link->kind == kRichLinkMember) {
    OpenMemberChat(m_services, keyNumberOf(*link));
  } else if (link->kind == kRichLinkStock) {
    (void)Util::Web::GotoStockPage(keyNumberOf(*link));
  } else if (link->kind == kRichLinkFile) {
    OpenFileLink(m_services, *link);
  } else if (link->kind == kRichLinkSettings) {
    if (const ComPtr<IUserConfigMgr> config = FindService<IUserConfigMgr>(m_services))
      (void)config->ShowConfigDlg(kUserSettingsPage);
  } else {
    // Web addresses open only as http or https.
    const QString address = OpenableAddress(keyOf(*link));
    if (!address.isEmpty()) (void)Util::Web::GotoUrl(Util::Web::GetSafeLink(address));
  }
}

// Gives the tip's place in viewport coordinates, below the start of the hovered link. It needs the
// key and ordinal that OnLinkNotify stored, and returns FALSE when no stock link has both. The
// ordinal tells apart several links to the same stock.
BOOL CLinkRichEdit::GetStockTipRect(RECT* rect) {
  if (!rect || !textEdit()) return FALSE;
  for (const tagRichLink& link : m_links) {
    if (link.kind != kRichLinkStock || LONG(keyNumberOf(link)) != m_hoverKey || link.ordinal != m_hoverOrdinal)
      continue;
    QTextCursor cursor(textEdit()->document());
    // charFormat describes the character before the cursor, so the cursor stands at the link's end
    // to read the size of its last character. A format without a point size reports 0, and 10 is
    // used instead.
    cursor.setPosition(link.end);
    const double points = cursor.charFormat().fontPointSize() > 0 ? cursor.charFormat().fontPointSize() : 10.0;
    cursor.setPosition(link.start);
    const QRect start = textEdit()->cursorRect(cursor);
    // With a start at left 100, top 40 and a size of 12, the tip spans 100 to 330 across and 62 to
    // 82 down.
    const int top = start.top() + int(points) + 10;
    *rect = {start.left(), top, start.left() + kStockTipWidth, top + kStockTipHeight};
    return TRUE;
  }
  return FALSE;
}

// Tests the real mouse position against the link last hovered. The viewport check comes before the
// character lookup, so a mouse outside the visible text does not count as on the link.
bool CLinkRichEdit::OnHoveredStockLink(const POINT& screen) const {
  QTextEdit* area = textEdit();
  if (!area) return false;
  const QPoint point = area->viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
  if (!area->viewport()->rect().contains(point)) return false;
  const LONG position = richedit::CharAt(*this, point);
  return std::any_of(m_links.begin(), m_links.end(), [&](const tagRichLink& link) {
    // The same key and ordinal test as in GetStockTipRect, with the link's end exclusive.
    return link.kind == kRichLinkStock && LONG(keyNumberOf(link)) == m_hoverKey && link.ordinal == m_hoverOrdinal &&
           position >= link.start && position < link.end;
  });
}

// Turns a mouse message at a point into the EN_LINK notification of a rich edit control and hands
// it straight to OnLinkNotify. True means that a link lies under the point, not that anything was
// done for it.
bool CLinkRichEdit::linkEvent(UINT message, const QPoint& point) {
  const LONG position = richedit::CharAt(*this, point);
  if (position < 0) return false;
  for (const tagRichLink& link : m_links) {
    if (position < link.start || position >= link.end) continue;
    ENLINK notify{};
    notify.nmhdr.hwndFrom = m_hWnd;
    notify.nmhdr.idFrom = UINT_PTR(GetDlgCtrlID());
    notify.nmhdr.code = EN_LINK;
    notify.msg = message;
    // The range is exactly this link's, which lets firstMatch find it again.
    notify.chrg = {link.start, link.end};
    OnLinkNotify(notify);
    // Leaving right after the call means the walk over m_links does not go on once a handler has
    // run.
    return true;
  }
  return false;
}

// The WM_SETCURSOR pass both updates the hovered stock and tells whether to show the hand, which
// appears over links of every kind.
void CLinkRichEdit::mouseOverLinks(const QPoint& point) {
  if (!textEdit()) return;
  const bool overLink = linkEvent(WM_SETCURSOR, point);
  textEdit()->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

HRESULT LookupStockByKey(const ServiceSource& services, DWORD key, StockKeyRecord* record) {
  if (!record) return E_POINTER;
  const ComPtr<IStockReference> stocks = FindService<IStockReference>(services);
  if (!stocks) return E_FAIL;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put()) || !data) return E_FAIL;
  if (FAILED(stocks->GetStockKey(key, data.get()))) return E_FAIL;
  DWORD market = 0;
  // A record without a market type leaves the caller's value as it was, and the lookup still
  // succeeds.
  if (SUCCEEDED(data->GetDword(u"dwMarketType", &market))) record->marketType = market;
  (void)BaseData::GetStr(data.get(), u"strStockCode", record->code);
  return S_OK;
}
