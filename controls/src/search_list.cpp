/*
 * Runs contact, group, discussion and stock searches, turns the hits into uniform rows and shows
 * them in a list that another window can steer by messages. Search and SearchContactInGroup clear
 * the rows, append one per hit, then let AfterSearch select the first, fit the height and lay the
 * rows out; SearchStock only appends. Row rectangles are in content coordinates, so painting and
 * hit testing both go through m_offset, which follows the scroll bar's value. Mouse and keys share
 * one selection. Picking a row hides the window and reports the choice to m_msgWnd.
 */
#include "widgetry/search_list.h"

#include <algorithm>
#include <utility>

#include <QScrollBar>
#include <QWidget>

#include "interfaces/contact_info.h"
#include "interfaces/contact_remark.h"
#include "interfaces/contact_searcher.h"
#include "interfaces/discuss.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "port/ui/scroll_action.h"
#include "search_rows.h"
#include "service_lookups.h"
#include "shared/base_data.h"
#include "widgetry/messages.h"
#include "widgetry/skin_bar.h"
#include "widgetry_service.h"

using namespace Qt::StringLiterals;
using namespace widgetry;
namespace nb = widgetry::lookups;

namespace {

constexpr COLORREF kBackground = RGB(249, 250, 251);
constexpr COLORREF kText = RGB(9, 22, 47);
constexpr COLORREF kFrame = RGB(155, 169, 180);
constexpr int kBarWidth = 14;
constexpr int kRowsWithoutBar = 6;

// Calls `visit` with every data object of the array.
template <typename Visit>
void ForEachData(IBaseArray* array, Visit visit) {
  // A null array or a failing count visits nothing, and an element that can't be read is skipped
  // without ending the walk. The loop gives up its reference after each visit, so a visitor that
  // wants to keep the object must take its own.
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(array->GetData(i, item.Put())) && item) visit(item.get());
  }
}

// The lookup's result code is dropped, so 0 stands unless a status was written. DrawItem paints a
// contact of status 0 with the glow variant of its picture.
WORD StatusOf(const ServiceSource& services, DWORD uin) {
  WORD status = 0;
  (void)ContactUtil::GetContactStatus(services, uin, status);
  return status;
}

using HitSearch = HRESULT (IContactSearcher::*)(BSTR, IBaseArray**);
using HitName = QString (*)(const ServiceSource&, DWORD);

// The rows of a group or discussion search: each hit's number from `idField`, its name as the
// lists show it.
std::vector<tagSearchItem> NamedHits(const ServiceSource& services, HitSearch search, const QString& text,
                                     const char16_t* idField, HitName name, int kind) {
  // A missing service, a failing search and a null result all give the empty vector, so callers
  // need no error path. The icons are left to AddRow.
  std::vector<tagSearchItem> rows;
  const auto searcher = FindService<IContactSearcher>(services);
  ComPtr<IBaseArray> hits;
  if (!searcher || FAILED((searcher.get()->*search)(BStr(text).get(), hits.Put())) || !hits) return rows;
  ForEachData(hits.get(), [&](IBaseData* hit) {
    tagSearchItem row;
    (void)hit->GetDword(idField, &row.id);
    row.text = name(services, row.id);
    row.kind = kind;
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace

CSearchList::CSearchList() : CSearchList(widgetry::PlatformService) {}

// Keeps the source, not the services: the methods call FindService at the moment of use, so a
// service that is absent now can still be found later.
CSearchList::CSearchList(ServiceSource services) : m_services(std::move(services)) {
  (void)m_font.CreateFont(12, 0, 0, 90, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 7, 0, 1, 0x30, u"宋体"_s);
}

// The window goes while the object is still a CSearchList, so messages sent during its destruction
// reach this class's WindowProc with the members alive. In the base destructor the virtual call
// would no longer arrive here.
CSearchList::~CSearchList() {
  if (m_hWnd) DestroyWindow();
}

// Creates the window hidden even when WS_VISIBLE is asked for, because a list that is not a child
// must get its no-activation attribute before it is shown. The focus then stays in the window
// where the user types, which can pass keys on with kMsgSearchKey.
BOOL CSearchList::CreateEx(DWORD exStyle, const QString& className, const QString& text, DWORD style, const RECT& rect,
                           CWnd* parent, UINT id) {
  const bool child = (style & WS_CHILD) != 0;
  if (!child) exStyle |= WS_EX_TOOLWINDOW;
  if (!CWnd::CreateEx(exStyle, className, text, style & ~WS_VISIBLE, rect, parent, id)) return FALSE;
  if (!child) Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  if (style & WS_VISIBLE) ShowWindow(SW_SHOWNOACTIVATE);
  return TRUE;
}

LRESULT CSearchList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      int index = -1;
      // Adding m_offset turns the window point into the content coordinates of the row rectangles:
      // with the view scrolled by 40, a pointer at y 10 is tested at 50. Leaving the rows keeps
      // the last selection, so Return still has a row to act on.
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + m_offset};
      if (HitTest(point, index) && index != m_selected) {
        m_selected = index;
        Invalidate(FALSE);
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
    // Claims the erase as done: OnPaint copies a complete bitmap over the rows' area, and erasing
    // it first would only flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_LBUTTONDOWN: {
      int index = -1;
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + m_offset};
      if (HitTest(point, index)) SelectItem(index);
      return CWnd::WindowProc(message, wParam, lParam);
    }
    case kMsgSearchKey:
      return OnMyKeyDown(wParam, lParam);
    case kMsgSearchWheel:
      return OnMyMouseWheel(wParam, lParam);
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(SHORT(HIWORD(DWORD(wParam))));
      return 1;
    case WM_CREATE:
      // The base call is an argument, so it has finished before AfterBase starts. Raising the flag
      // again lets _HookCoolSB make a bar for the new window.
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        m_scrollBarNotHooked = TRUE;
        if (m_hookScrollBar) _HookCoolSB();
      });
    case WM_SIZE:
      CalcItemRect();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (OnCustomScrollDraw(reinterpret_cast<NMHDR*>(lParam), &result)) return result;
      return CWnd::WindowProc(message, wParam, lParam);
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// The flag admits one bar per creation: WM_CREATE raises it and the last line here lowers it, so a
// repeated call does nothing.
void CSearchList::_HookCoolSB() {
  if (!m_scrollBarNotHooked || !Widget()) return;
  m_bar = CreateSkinBar(Widget());
  m_bar->setSingleStep(kRowHeight);
  // Qt emits actionTriggered before the new value is committed, so a drag is read from
  // sliderPosition; the other codes are plain steps and carry 0. With m_bar as the context object,
  // the connection ends when the bar is deleted.
  QObject::connect(m_bar, &QScrollBar::actionTriggered, m_bar, [this](int action) {
    if (const std::optional<UINT> code = port::ui::ScrollCodeOf(action))
      OnVScroll(*code, *code == SB_THUMBTRACK ? m_bar->sliderPosition() : 0);
  });
  m_scrollBarNotHooked = FALSE;
}

LRESULT CSearchList::OnCustomScrollDraw(NMHDR* header, LRESULT* result) {
  return ForwardScrollCustomDraw(header, result) ? TRUE : FALSE;
}

void CSearchList::ClientArea(CRect* rect) const {
  GetClientRect(rect);
  // The bar lies over the right edge of the window, so its width is taken off here. The maximum
  // keeps the width from going negative: a window 10 wide gives a right edge of 0, not -4.
  if (m_barShown) rect->right = std::max(rect->left, rect->right - kBarWidth);
}

int CSearchList::ScrollPos() const { return m_bar ? m_bar->value() : 0; }

// The bar clamps the value to its range, so ScrollPos can afterwards differ from the position
// asked for. Signals are blocked so that a move made from code isn't announced as a change.
void CSearchList::SetScrollPos(int position) {
  if (!m_bar) return;
  const QSignalBlocker block(m_bar);
  m_bar->setValue(position);
  m_bar->update();
}

// m_selected keeps its old value until AfterSearch sets it, which is why SelectItem and
// KeepSelectionVisible check it against the row count.
void CSearchList::ClearRows() {
  m_rows.clear();
  m_layoutDirty = true;
  SetScrollPos(0);
}

// Chooses the icon by kind and appends the row without a rectangle; the dirty flag makes the next
// paint lay it out if nothing did so earlier. Without the contact info service a contact row keeps
// the icon it came with, and an unreadable head index counts as 0.
void CSearchList::AddRow(tagSearchItem row) {
  switch (row.kind) {
    case tagSearchItem::Buddy:
    case tagSearchItem::Member: {
      const auto info = FindService<IContactInfoCore>(m_services);
      if (!info) break;
      ComPtr<IBaseData> data;
      WORD headIndex = 0;
      if (SUCCEEDED(info->GetContactInfo(row.id, 1, data.Put())) && data &&
          FAILED(data->GetWord(u"wHeadIndex", &headIndex)))
        headIndex = 0;
      row.icon = nb::HeadFile(m_services, row.id, headIndex);
      break;
    }
    case tagSearchItem::Group:
      row.icon = nb::GroupHeadFile(m_services, row.id);
      break;
    case tagSearchItem::Stock:
      row.icon = lookkit::SkinPath(u"Main\\stock.bmp"_s);
      break;
    default:
      row.icon = lookkit::SkinPath(u"Main\\discuss.bmp"_s);
      break;
  }
  m_rows.push_back(std::move(row));
  m_layoutDirty = true;
}

// The order matters: the three fill methods only append, so the old rows must go first, and
// AfterSearch needs the final row count. A kind that is neither contacts nor groups searches the
// discussions.
void CSearchList::Search(const QString& text, int kind) {
  ClearRows();
  if (kind == kSearchContacts)
    SearchContact(text);
  else if (kind == kSearchGroups)
    SearchGroup(text);
  else
    SearchDiscuss(text);
  AfterSearch();
}

void CSearchList::AfterSearch() {
  m_selected = m_rows.empty() ? -1 : 0;
  // Up to five rows shrink the window to fit, with an empty result counted as one row to leave
  // space for its message; six or more keep the present height. The resize comes before
  // CalcItemRect, which measures the client area.
  if (m_rows.size() < std::size_t(kRowsWithoutBar) && m_hWnd) {
    CRect window;
    GetWindowRect(&window);
    const int height = int(std::max<std::size_t>(m_rows.size(), 1)) * kRowHeight;
    SetWindowPos(static_cast<CWnd*>(nullptr), 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CalcItemRect();
  if (m_hWnd) Invalidate();
}

void CSearchList::SearchContact(const QString& text) {
  const auto searcher = FindService<IContactSearcher>(m_services);
  ComPtr<IBaseArray> hits;
  if (!searcher || FAILED(searcher->SearchContacts(BStr(text).get(), hits.Put())) || !hits) return;
  ForEachData(hits.get(), [this](IBaseData* hit) {
    tagSearchItem row;
    (void)hit->GetDword(u"dwUin", &row.id);
    QString name;
    (void)BaseData::GetStr(hit, u"strResultNickname", name);
    INT nameHit = 1;
    // A hit that doesn't say what matched counts as a name hit, so SortBuddyRows puts it in the
    // first part.
    if (FAILED(hit->GetInt(u"nHitContent", &nameHit))) nameHit = 1;
    row.text = name + GetRemark(row.id);
    row.kind = tagSearchItem::Buddy;
    row.status = StatusOf(m_services, row.id);
    row.hit = nameHit;
    AddRow(std::move(row));
  });
  // Sorting has to happen before AfterSearch, since the layout gives out positions in vector
  // order.
  SortBuddyRows(m_rows);
}

// Returns the remark ready to append to a nickname: "Ann" with the remark "Boss" is listed as
// "Ann(Boss)". A missing or empty remark adds nothing, not even brackets.
QString CSearchList::GetRemark(DWORD uin) const {
  const auto remarks = FindService<IContactRemarkMgr>(m_services);
  ComPtr<IBaseData> record;
  QString remark;
  if (remarks && SUCCEEDED(remarks->GetRemarkInfo(uin, record.Put())) && record)
    (void)BaseData::GetStr(record.get(), u"strRemark", remark);
  return remark.isEmpty() ? QString() : u"("_s + remark + u")"_s;
}

void CSearchList::SearchGroup(const QString& text) {
  // The temporary vector lives until the loop ends, so its rows can be moved out.
  for (tagSearchItem& row :
       NamedHits(m_services, &IContactSearcher::SearchGroups, text, u"dwGroupId", nb::GroupName, tagSearchItem::Group))
    AddRow(std::move(row));
}

void CSearchList::SearchDiscuss(const QString& text) {
  for (tagSearchItem& row : NamedHits(m_services, &IContactSearcher::SearchDiscussions, text, u"dwDiscussId",
                                      nb::DiscussName, tagSearchItem::Discussion))
    AddRow(std::move(row));
}

// Appends to the present rows and neither clears, selects nor lays out; the caller has to surround
// it with those steps. m_stockHits is emptied even when the search fails, so it holds no hits of
// an earlier search.
void CSearchList::SearchStock(const QString& text) {
  const auto searcher = FindService<ISelfStockSearcher>(m_services);
  ComPtr<IBaseArray> hits;
  const bool found = searcher && SUCCEEDED(searcher->SearchSelfStock(BStr(text).get(), hits.Put())) && hits;
  m_stockHits.clear();
  if (!found) return;
  m_stockHits = UniqueStockHits(hits.get());
  for (std::size_t i = 0; i < m_stockHits.size(); ++i) {
    const auto ref = nb::StockRefData(m_stockHits[i].get());
    if (!ref) continue;
    QString code;
    QString name;
    (void)BaseData::GetStr(ref.get(), u"strStockCode", code);
    (void)BaseData::GetStr(ref.get(), u"strStockName", name);
    tagSearchItem row;
    row.text = code + u" "_s + name;
    row.kind = tagSearchItem::Stock;
    // The id is the index in m_stockHits, not the row's position, because hits without stock data
    // get no row: if the second of three lacks it, the rows carry the ids 0 and 2. SelectItem uses
    // the id to find the hit again.
    row.id = DWORD(i);
    AddRow(std::move(row));
  }
}

// With `all` set, the text is ignored and the whole member list is taken, without the user's own
// number; otherwise the searcher filters by the text. `group` tells whether the id names a group
// or a discussion.
void CSearchList::SearchContactInGroup(DWORD id, const QString& text, BOOL all, BOOL group) {
  ClearRows();
  ComPtr<IBaseArray> members;
  if (all) {
    const DWORD self = ContactUtil::GetSelfUin(m_services);
    ComPtr<IBaseArray> source;
    LPCWSTR key = u"dwUin";
    if (group) {
      const auto groups = FindService<IGroupMgr>(m_services);
      ComPtr<IGroup> object;
      if (!groups || FAILED(groups->GetGroup(id, object.Put())) || !object) return;
      (void)object->FetchAllMembersInfo(nullptr);
      if (FAILED(object->GetMemberList(source.Put()))) return;
    } else {
      const auto discussions = FindService<IDiscussMgr>(m_services);
      ComPtr<IDiscuss> object;
      if (!discussions || FAILED(discussions->GetDiscuss(id, object.Put())) || !object) return;
      if (FAILED(object->GetMemberList(source.Put()))) return;
      key = u"dwMemUin";
    }
    if (!BaseData::CreateArray(members.Put())) return;
    // Groups and discussions store the member's number under different fields. Copying it to dwUin
    // in a new array lets the loop below read both sources, and the searcher's hits, in the same
    // way.
    ForEachData(source.get(), [&](IBaseData* member) {
      DWORD uin = 0;
      if (FAILED(member->GetDword(key, &uin)) || uin == self) return;
      ComPtr<IBaseData> entry;
      if (SUCCEEDED(members->CreateData(entry.Put())) && entry) (void)entry->SetDword(u"dwUin", uin);
    });
  } else {
    const auto searcher = FindService<IContactSearcher>(m_services);
    if (!searcher) return;
    (void)searcher->SearchMembers(id, BStr(text).get(), members.Put(), group);
  }
  ForEachData(members.get(), [this](IBaseData* member) {
    tagSearchItem row;
    (void)member->GetDword(u"dwUin", &row.id);
    // The Uin is an unsigned number.
    row.text = u"%1 (%2)"_s.arg(nb::ContactName(m_services, row.id), QString::number(row.id));
    row.kind = tagSearchItem::Member;
    row.status = StatusOf(m_services, row.id);
    AddRow(std::move(row));
  });
  AfterSearch();
}

// Stacks the rows from the top margin, then decides on the bar, its range and the offset. Without
// a window it stops after the rectangles and leaves the dirty flag up, so the first paint does the
// rest.
void CSearchList::CalcItemRect() {
  CRect client;
  ClientArea(&client);
  int y = kTopMargin;
  for (tagSearchItem& row : m_rows) {
    row.rect = CRect(kLeftMargin, y, client.right - 1 - client.left, y + kRowHeight);
    y += kRowHeight;
  }
  const int bottom = m_rows.empty() ? 0 : int(m_rows.back().rect.bottom);
  if (!m_hWnd) return;
  m_layoutDirty = false;
  CRect full;
  GetClientRect(&full);
  const int hiddenBarHeight = full.Height();
  // Needs at least seven rows. The last test leaves the bar out when the content is exactly one
  // pixel too tall: a height of 100 and a bottom of 101 compare 100 with 100.
  const bool showBar =
      m_bar && m_rows.size() > std::size_t(kRowsWithoutBar) && hiddenBarHeight != std::max(bottom, hiddenBarHeight) - 1;
  m_contentHeight = std::max(bottom, int(full.Height()));
  if (m_bar) {
    if (showBar != m_barShown) {
      m_barShown = showBar;
      m_bar->setVisible(showBar);
      // The rows' width follows the client area.
      ClientArea(&client);
      for (tagSearchItem& row : m_rows) row.rect.right = client.right - 1 - client.left;
    }
    if (showBar) {
      m_bar->setGeometry(full.right - kBarWidth, 0, kBarWidth, full.Height());
      const QSignalBlocker block(m_bar);
      m_bar->setRange(0, std::max(0, m_contentHeight - int(full.Height())));
      m_bar->setPageStep(full.Height());
    }
  }
  // Comes last because a new range can clamp the bar's value, and the offset must follow it.
  SyncOffset();
}

void CSearchList::SyncOffset() {
  CRect full;
  GetClientRect(&full);
  // Content no taller than the window is shown from its top, whatever value the bar still holds.
  m_offset = full.Height() < m_contentHeight ? ScrollPos() : 0;
}

void CSearchList::OnPaint(CDC* dc) {
  if (!dc) return;
  // The rows move only when they or the window's size change; the bar may have moved.
  if (m_layoutDirty)
    CalcItemRect();
  else
    SyncOffset();
  CRect client;
  ClientArea(&client);
  const int width = std::max(1, int(client.Width()));
  const int height = std::max(1, m_contentHeight);
  // The bitmap is as tall as the whole content, so rows are drawn at their own rectangles and
  // scrolling is only a matter of which part is copied. Both sizes are at least 1 because a bitmap
  // can't be empty. It is declared before the memory DC and so outlives it.
  CBitmap bitmap;
  (void)bitmap.CreateCompatibleBitmap(dc, width, height, kBackground);
  CDC memory;
  (void)memory.CreateCompatibleDC(dc);
  memory.SelectObject(&bitmap);
  memory.SelectObject(&m_font);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    tagSearchItem& row = m_rows[i];
    // Draws only rows that overlap the visible band. With an offset of 40, a row ending at 40 is
    // skipped and one ending at 41 is drawn.
    if (row.rect.top < m_offset + client.Height() && row.rect.bottom > m_offset)
      DrawItem(&memory, &row, int(i) == m_selected);
  }
  if (m_rows.empty()) {
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(kText);
    CRect text(client.left + 5, client.top + 3, client.right, client.bottom);
    memory.DrawText(u"无搜索结果"_s, &text, DT_CENTER | DT_SINGLELINE);
  }
  // The copy starts at m_offset in the bitmap. The frame is drawn afterwards and straight to the
  // window, so it stays in place while the rows scroll beneath it.
  dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, m_offset);
  CBrush frame(kFrame);
  dc->FrameRect(client, &frame);
}

void CSearchList::DrawItem(CDC* dc, tagSearchItem* item, int selected) {
  // A row without an icon is left out of the picture but keeps its place in the layout.
  if (!dc || !item || !item->icon) return;
  const QString& icon = *item->icon;
  const CRect& r = item->rect;
  dc->SetBkMode(TRANSPARENT);
  if (selected) {
    DrawGrid(RGB(96, 164, 214), RGB(80, 148, 198), dc, r.left, r.top, r.Width(), r.Height());
    dc->SetTextColor(RGB(255, 255, 255));
  } else {
    dc->FillSolidRect(r, kBackground);
    dc->SetTextColor(kText);
  }
  if (item->status != 0)
    DrawPicture(icon, dc, r.left + 2, r.top + 1, kIconSize, kIconSize);
  else
    DrawGlowPictureEx(icon, dc, r.left + 2, r.top + 1, kIconSize, kIconSize);
  CRect text(r.left + kIconSize + 6, r.top + 3, r.right, r.bottom);
  dc->DrawText(item->text, &text, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// Expects content coordinates. The right and bottom edges lie outside a rectangle, so a point on
// the border of two rows belongs to the lower one alone. Outside the rows the index becomes -1.
bool CSearchList::HitTest(const POINT& point, int& index) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].rect.PtInRect(point)) {
      index = int(i);
      return true;
    }
  }
  index = -1;
  return false;
}

void CSearchList::SelectItem(int index) {
  if (index < 0 || index >= int(m_rows.size())) return;
  // Works on a copy: SendMessage runs the receiver before it returns, and a new search started
  // there would replace m_rows. The text pointer sent along points into this copy, so a receiver
  // that wants to keep the text must copy it.
  const tagSearchItem row = m_rows[std::size_t(index)];
  ShowWindow(SW_HIDE);
  const auto text = reinterpret_cast<WPARAM>(row.text.utf16());
  switch (row.kind) {
    case tagSearchItem::Buddy:
      // A contact who is no longer a buddy closes the list but is neither reported nor opened.
      if (!ContactUtil::IsBuddy(m_services, row.id)) return;
      ::SendMessage(m_msgWnd, kMsgPickBuddy, text, LPARAM(row.id));
      nb::OpenChatSession(m_services, row.id, kChatSessionBuddy);
      return;
    case tagSearchItem::Group:
      ::SendMessage(m_msgWnd, kMsgPickGroup, text, LPARAM(row.id));
      PickGroup(row);
      return;
    case tagSearchItem::Stock: {
      if (row.id >= m_stockHits.size()) return;
      IBaseData* hit = m_stockHits[row.id].get();
      DWORD folder = 0;
      DWORD index = 0;
      (void)hit->GetDword(u"dwFolderID", &folder);
      (void)hit->GetDword(u"dwStockIndex", &index);
      ::SendMessage(m_msgWnd, kMsgPickStock, WPARAM(folder), LPARAM(index));
      return;
    }
    case tagSearchItem::Member:
      ::SendMessage(m_msgWnd, kMsgPickMember, text, LPARAM(row.id));
      return;
    default:
      ::SendMessage(m_msgWnd, kMsgPickDiscussion, text, LPARAM(row.id));
      nb::OpenChatSession(m_services, row.id, kChatSessionDiscussion);
      return;
  }
}

// Looks the number up in the group list first and does nothing if it isn't there. The walk ends
// when GetDword fails, which marks the end of the list.
void CSearchList::PickGroup(const tagSearchItem& row) {
  const auto groups = FindService<IGroupMgr>(m_services);
  ComPtr<IBaseArray> list;
  if (!groups || FAILED(groups->GetGroupList(list.Put())) || !list) return;
  DWORD number = 0;
  for (UINT i = 0; SUCCEEDED(list->GetDword(i, &number)); ++i) {
    if (number != row.id) continue;
    ComPtr<IGroup> group;
    ComPtr<IBaseData> info;
    if (FAILED(groups->GetGroup(number, group.Put())) || !group || FAILED(group->GetInfo(info.Put())) || !info) return;
    BYTE member = 0;
    DWORD permission = 0;
    (void)info->GetByte(u"btGroupMemberFlg", &member);
    (void)info->GetDword(u"dwPermissionFlg", &permission);
    // Membership is tested before the permission, so a member gets the chat session whatever the
    // permission says. Otherwise 1 and 2 lead to the add-group dialog, 3 to a refusal message, and
    // other values to nothing.
    if (member == 1) {
      nb::OpenChatSession(m_services, row.id, kChatSessionGroup);
    } else if (permission == 1 || permission == 2) {
      if (const auto misc = FindService<IMiscApp>(m_services))
        (void)misc->ShowAddGroupDlg(row.id, BStr(row.text).get());
    } else if (permission == 3) {
      if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
        (void)homedeck->ShowMessageBox(u"提示"_s, u"群 %1 拒绝加入!"_s.arg(row.text), 1, nullptr);
    }
    return;
  }
}

// Up and Down stop at the ends and don't wrap round; with an empty result m_selected is -1 and all
// three keys leave it alone.
LRESULT CSearchList::OnMyKeyDown(WPARAM key, LPARAM) {
  const int count = int(m_rows.size());
  if (key == VK_RETURN) {
    if (m_selected >= 0) SelectItem(m_selected);
  } else if (key == VK_UP) {
    if (m_selected > 0) {
      --m_selected;
      Invalidate(FALSE);
    }
  } else if (key == VK_DOWN) {
    if (m_selected >= 0 && m_selected < count - 1) {
      ++m_selected;
      Invalidate(FALSE);
    }
  }
  KeepSelectionVisible();
  return 0;
}

// Scrolls by one row at most, which is enough after an arrow key. With two rows scrolled away, the
// row at index 1 ends at kTopMargin plus two row heights, exactly the limit, and so pulls the view
// up. Downwards, a row must lie wholly below the view.
void CSearchList::KeepSelectionVisible() {
  if (m_selected < 0 || m_selected >= int(m_rows.size())) return;
  CRect client;
  ClientArea(&client);
  const CRect& r = m_rows[std::size_t(m_selected)].rect;
  if (r.top >= m_offset + client.Height()) {
    m_offset += kRowHeight;
    SetScrollPos(ScrollPos() + kRowHeight);
  } else if (r.bottom <= m_offset + kTopMargin) {
    m_offset -= kRowHeight;
    SetScrollPos(ScrollPos() - kRowHeight);
  }
}

// This message carries the delta in the low word, where WM_MOUSEWHEEL has it in the high word. The
// cast restores the sign: 0xFF88 becomes -120.
LRESULT CSearchList::OnMyMouseWheel(WPARAM delta, LPARAM) {
  OnMouseWheel(SHORT(WORD(delta)));
  return 1;
}

// Only the sign of the delta counts, so 120 and 240 both move one row.
void CSearchList::OnMouseWheel(int delta) { OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0); }

// Page, top and bottom codes move a single row, just as the line codes do. The bar is moved along
// with m_offset because the next paint reads the offset back from the bar.
void CSearchList::OnVScroll(UINT code, int position) {
  CRect client;
  ClientArea(&client);
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      if (m_offset > 0) {
        SetScrollPos(ScrollPos() - kRowHeight);
        m_offset = std::max(0, m_offset - kRowHeight);
        Invalidate(FALSE);
      }
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      // Stops when the view's lower edge reaches the end of the content: a height of 120 at offset
      // 80 with 200 of content stays put, since 200 < 200 is false.
      if (client.Height() + m_offset < m_contentHeight) {
        SetScrollPos(ScrollPos() + kRowHeight);
        m_offset += kRowHeight;
        Invalidate(FALSE);
      }
      break;
    case SB_THUMBTRACK:
      if (position < m_contentHeight) {
        m_offset = position;
        Invalidate(FALSE);
      }
      SetScrollPos(position);
      break;
    default:
      break;
  }
}
