/*
 * Shows a grid of popular groups as pictures and a hover card for the one under the pointer.
 * OnInitDialog asks for the group numbers; OnPopular stores them in m_ids, whose order fixes the
 * cells, and asks for the details, which Keep collects in m_groups. A cell is drawn and can be hit
 * only once its details are there. Mouse moves fill the card, and two timers delay showing and
 * hiding it.
 */
#include "find/group_grid_page.h"

#include "addbuddy/reply_sink.h"
#include "find/hot_info_dlg.h"
#include "interfaces/group_mgr.h"
#include "kernel/web/display_files.h"
#include "kernel/web/web_entry.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/misc_util.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {

constexpr int kColumns = 7;
constexpr COLORREF kSelectedTop = 0xC69450;
constexpr COLORREF kSelectedBottom = 0xD6A460;
constexpr COLORREF kHotTop = 0xECCFA9;
constexpr COLORREF kHotBottom = 0xF5DCB9;
constexpr COLORREF kLinkColour = 0xD0741C;
constexpr COLORREF kGridBackground = 0xF5F0EB;
constexpr UINT WM_MORE_GROUPS = 1129;

CPoint CursorPosition() {
  CPoint point;
  GetCursorPos(&point);
  return point;
}

// Cells run from left to right, seven to a row, in steps of 57 by 60. Index 9 is column 2 of row 1
// and moves by 114 and 60; the division must drop its remainder before the multiplication.
CRect CellOffset(CRect rect, int index) {
  rect.OffsetRect(index % kColumns * 57, index / kColumns * 60);
  return rect;
}

// Elements that cannot be read or are null are left out, so a position in the result may differ
// from that in the array.
std::vector<ComPtr<IBaseData>> Elements(IBaseArray* array) {
  std::vector<ComPtr<IBaseData>> elements;
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return elements;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (SUCCEEDED(array->GetData(i, element.Put())) && element) elements.push_back(element);
  }
  return elements;
}

}  // namespace

CRect GridPictureRect(int index) { return CellOffset(CRect(15, 25, 65, 75), index); }
// The hit area is exactly one step wide and high (67 - 10 = 57, 80 - 20 = 60), so neighbouring
// cells meet without gap or overlap. The picture lies inside it.
CRect GridHitRect(int index) { return CellOffset(CRect(10, 20, 67, 80), index); }

CRecommendGroupDlg::CRecommendGroupDlg(ServiceSource lookUp) : CRecommendGroupDlg(std::move(lookUp), nullptr) {}

CRecommendGroupDlg::CRecommendGroupDlg(ServiceSource lookUp, std::unique_ptr<CHotInfoDlg> card)
    : CFindPage(kRecommendGroupTemplate),
      m_lookUp(std::move(lookUp)),
      m_popularSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnPopular(code, reply); })),
      m_infoSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnInfo(code, reply); })),
      m_card(std::move(card)) {
  m_templateSize = {410, 170};
  // Uses the member, because the parameter has been moved from by now.
  if (!m_card) m_card = std::make_unique<CHotInfoDlg>(m_lookUp, PlatformRowActions(m_lookUp), CursorPosition);
}

CRecommendGroupDlg::~CRecommendGroupDlg() {
  // Both callbacks capture this, and a reply may still be outstanding when the page goes.
  m_popularSink->Detach();
  m_infoSink->Detach();
}

BOOL CRecommendGroupDlg::OnInitDialog() {
  CFindPage::OnInitDialog();
  m_crBk = kGridBackground;
  (void)m_moreGroups.Create(DOR::LoadStringW(u"MoreGroup"_s), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            CRect(15, 142, 75, 166), this, kIdMoreGroups);
  (void)m_moreLink.Attach(m_moreGroups.GetSafeHwnd(), 1);
  m_moreLink.SetCorlor(kLinkColour, kLinkColour, kGridBackground);
  m_moreLink.SetNotify(1, WM_MORE_GROUPS, 0);
  if (const auto groups = FindService<IGroupMgr>(m_lookUp))
    (void)groups->FetchPopularGroups(kMostActiveGroups, m_popularSink->Group());
  return TRUE;
}

void CRecommendGroupDlg::OnPopular(LONG code, IBaseData* reply) {
  if (code != CallbackResult::Success) {
    m_hot = -1;
    return;
  }
  ComPtr<IBaseArray> numbers;
  if (!reply || FAILED(reply->GetArray(u"arrGroupIDs", numbers.Put()))) return;
  // A short list ends the grid early rather than repeating its last group.
  m_ids = BaseData::DwordsOf(numbers.get());
  if (m_ids.size() > size_t(kGridGroups)) m_ids.resize(kGridGroups);
  // The details belong to the previous numbers; Keep fills the map again for the new ones.
  m_groups.clear();
  const auto groups = FindService<IGroupMgr>(m_lookUp);
  ComPtr<IBaseArray> known;
  if (!groups || m_ids.empty() || !BaseData::CreateArray(known.Put())) return;
  (void)groups->FetchGroupListInfo(BaseData::DwordArray(m_ids).get(), known.get(), DWORD(MiscUtil::MakeUniqueId()),
                                   m_infoSink->Group(), TRUE);
  // Records that the call has already put into known are shown at once; those that come later
  // arrive through OnInfo and take the same path.
  Keep(known.get());
}

void CRecommendGroupDlg::OnInfo(LONG code, IBaseData* reply) {
  ComPtr<IBaseArray> results;
  if (code != CallbackResult::Success || !reply || FAILED(reply->GetArray(u"arResults", results.Put()))) return;
  Keep(results.get());
}

void CRecommendGroupDlg::Keep(IBaseArray* records) {
  for (const ComPtr<IBaseData>& record : Elements(records)) {
    GridGroup group;
    group.id = ReadDword(record.get(), u"dwGroupId");
    // Drops groups that are not in the grid, including those from a late reply to an earlier list
    // of numbers.
    if (std::find(m_ids.begin(), m_ids.end(), group.id) == m_ids.end()) continue;
    group.name = ReadStr(record.get(), u"strGroupName");
    group.introduction = ReadStr(record.get(), u"strGroupJianjie");
    group.option = ReadDword(record.get(), u"dwGroupOption");
    group.owner = ReadDword(record.get(), u"dwGroupOwnerUin");
    m_groups[group.id] = group;
  }
  if (GetSafeHwnd()) Invalidate();
}

int CRecommendGroupDlg::CellAt(CPoint point) const {
  // Skipping cells without details is what lets PrepareCard look up the record of a cell found
  // here.
  for (int i = 0; i < int(m_ids.size()); ++i)
    if (m_groups.contains(m_ids[size_t(i)]) && GridHitRect(i).PtInRect(point)) return i;
  return -1;
}

void CRecommendGroupDlg::Paint(CDC* dc) {
  if (!dc) return;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0);
  dc->TextOut(10, 5, u"最活跃的群"_s);
  for (int i = 0; i < int(m_ids.size()); ++i) {
    if (!m_groups.contains(m_ids[size_t(i)])) continue;
    const CRect picture = GridPictureRect(i);
    // The selection wins over the hover mark when both fall on the same cell.
    if (i == m_selected)
      DrawGrid(kSelectedTop, kSelectedBottom, dc, picture.left, picture.top, picture.Width(), picture.Height());
    else if (i == m_hot)
      DrawGrid(kHotTop, kHotBottom, dc, picture.left, picture.top, picture.Width(), picture.Height());
    const QString head = ContactUtil::GetGroupHeadFile(m_lookUp, m_ids[size_t(i)]);
    if (head == ContactUtil::GetGroupHeadFile(m_lookUp, 0))
      DrawTransparentBmp(head, dc, picture.left, picture.top, 40, 40);
    else
      DrawPicture(head, dc, picture.left, picture.top, 40, 40);
  }
}

bool CRecommendGroupDlg::CardVisible() const { return m_card->GetSafeHwnd() && m_card->IsWindowVisible(); }

void CRecommendGroupDlg::PrepareCard(int cell) {
  if (!m_card->EnsureWindow()) return;
  // A card still showing the previous cell is hidden before it is refilled; the show timer brings
  // it back at the new place.
  if (m_card->IsWindowVisible()) (void)m_card->ShowWindow(SW_HIDE);
  // For an absent number operator[] would add an empty record, and the cell would then count as
  // known.
  m_card->Fill(m_groups[m_ids[size_t(cell)]], cell);
}

void CRecommendGroupDlg::OnMouse(UINT message, CPoint point) {
  if (message == WM_MOUSEMOVE) {
    // A request for WM_MOUSELEAVE is used up once the message is delivered, so each move asks
    // again.
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = GetSafeHwnd();
    (void)TrackMouseEvent(&track);
  }
  const int cell = CellAt(point);
  int& marked = message == WM_MOUSEMOVE ? m_hot : m_selected;
  const bool changed = cell != marked;
  if (changed || message == WM_LBUTTONDOWN) {
    // Moving off the cells clears the hover mark, while a click beside them keeps the selection.
    if (message == WM_MOUSEMOVE || cell >= 0) marked = cell;
    Invalidate();
  }
  // The card needs the pointer on the picture itself: the point (12, 22) marks cell 0 but opens no
  // card.
  if (message == WM_MOUSEMOVE && cell >= 0 && GridPictureRect(cell).PtInRect(point)) {
    PrepareCard(cell);
    // Setting a timer that is already running restarts it, so the card appears only after the
    // pointer has rested on the picture for kCardDelay.
    SetTimer(kShowCardTimer, kCardDelay);
    return;
  }
  if ((message == WM_MOUSEMOVE || changed) && CardVisible()) SetTimer(kHideCardTimer, kCardDelay);
}

void CRecommendGroupDlg::OnTimer(UINT_PTR id) {
  // Windows timers repeat, so each is stopped on its first tick to act just once.
  KillTimer(id);
  if (!m_card->GetSafeHwnd()) return;
  if (id == kHideCardTimer) {
    // The pointer may have moved onto the card during the delay; the card then stays open.
    if (!m_card->PointerInside()) (void)m_card->ShowWindow(SW_HIDE);
    return;
  }
  if (m_card->Index() < 0) return;
  // The picture's place is in page coordinates and is converted to screen coordinates to position
  // the card. The card is shown without being activated, so it does not take the focus.
  CRect picture = GridPictureRect(m_card->Index());
  ClientToScreen(&picture);
  (void)m_card->SetWindowPos(HWND_TOP, picture.left, picture.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CRecommendGroupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // The base call is an argument and so finishes before the grid is painted over its
      // background. wParam carries the drawing context, and Paint does nothing when it is null.
      return port::ui::AfterBase(CFindPage::WindowProc(message, wParam, lParam),
                                 [&] { Paint(reinterpret_cast<CDC*>(wParam)); });
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      OnMouse(message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_TIMER:
      // Other timer numbers go on to the base class.
      if (wParam != kShowCardTimer && wParam != kHideCardTimer) break;
      OnTimer(wParam);
      return 0;
    case WM_MOUSELEAVE:
      m_hot = -1;
      Invalidate();
      break;
    case WM_MORE_GROUPS:
      (void)Util::Web::GotoVorlGroup(m_lookUp);
      return 0;
    default:
      break;
  }
  return CFindPage::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs
